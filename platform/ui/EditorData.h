#pragma once
// The program's two date editors, both typed day/month/year: the calendar
// editor (always holds a date) and the masked text editor (may be empty).
// However the editor is entered (by mouse or keyboard), a date typed from
// its first digit fills it from the day on, with or without the slashes
// ("01/11/2026", "01112026"; the calendar editor also takes "1/11/2026" and
// dots or dashes for slashes); a second click places the cursor where it
// falls, to change one part only. A typed date that does not exist
// (31/02/2027) is refused with a message naming it, and the focus stays: the
// masked editor keeps the text as typed; the calendar editor, which holds
// only real dates, keeps the date it had, never one the typing made up.

#include <QDateEdit>
#include <QLineEdit>
#include <optional>
#include <string>

#include "platform/rtl/DateTime.h"

namespace ui {

class TDateEdit : public QDateEdit {
  Q_OBJECT
public:
  explicit TDateEdit(QWidget* parent = nullptr);
  TDateEdit(QDate date, QWidget* parent = nullptr);

protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Preparar();
  void IrParaOInicio();
  // The text shown is a date of the calendar.
  bool TextoEhData() const;

  bool entrouPeloMouse_ = false;
  // The last digit filled its part and moved on: a slash typed next only
  // confirms the move.
  bool avancou_ = false;
  // The digits typed from the day on: a whole date is taken as typed, even
  // where the editor, part by part, would have cut its day to the month
  // shown before ("31" over April).
  QString digitos_;
  QDate antesDeDigitar_;  // the date held when those digits began
};

class TMaskedDateEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TMaskedDateEdit(QWidget* parent = nullptr);

protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void IrParaOInicio();

  bool entrouPeloMouse_ = false;
};

// The date of a masked editor (or any line editor holding dd/mm/yyyy): false
// when it is empty or holds no real date.
bool LerData(const QLineEdit& editor, rtl::TDateTime& data);
// Shows `data` in the editor; a zero date empties it.
void MostrarData(QLineEdit& editor, rtl::TDateTime data);
// A date typed into a plain text box or a grid's cell, taken as the date
// editors take it: dd/mm/yyyy, or its eight digits ddmmyyyy without the
// slashes; false when the text holds no real date. Every date the user
// types is read here.
bool LerDataDigitada(const std::string& texto, rtl::TDateTime& data);

// The program's refusal of a typed date that does not exist: "Data
// inválida: <texto>" in the message box and, with an editor, the focus back
// on it.
void RecusarData(QWidget* editor, const QString& texto);

// The date of a masked editor (or a line editor holding dd/mm/yyyy) as an
// action reads it: nullopt when the editor is empty. Digits that make no
// real date are refused as on leaving the editor and the action stops
// (false): they are never read as no date.
bool DataParaAcao(QLineEdit& editor, std::optional<rtl::TDateTime>& data);

// The date typed into an input box (caption, label, the proposed text): a
// text that is no date is refused and asked again as typed; nullopt when
// the box is closed.
std::optional<rtl::TDateTime> PerguntarData(QWidget* pai, const QString& titulo, const QString& rotulo,
                                            const QString& proposta);

}  // namespace ui
