#pragma once
// "Informar o turno": the date, shift and attendants of a shift, asked by the
// shift worksheet and the cashier-opening picker. Created once at start-up
// and reused: each showing proposes today (or the date its caller proposes)
// and the shift of the current time;
// the attendants keep what the previous use left.

#include <QDateTime>
#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace core {

class TFormEscolha : public QDialog {
  Q_OBJECT
public:
  explicit TFormEscolha(QWidget* parent = nullptr);

  QLabel* LabelTitulo;
  QToolButton* btnFechar;  // "X"
  QDateEdit* Data;
  QComboBox* cbxTurno;  // a listed shift or any text
  QLineEdit* EditFrentistas;
  QPushButton* btnGravar;
  QPushButton* btnSair;  // "Fechar"

  // The date the next showing proposes; empty: today.
  QDate DataProposta;
  // The workstation's clock (replaceable for tests).
  std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };

  void FormShow();

  // "MANHÃ" before noon, "TARDE" until six, "NOITE" from six on.
  static QString TurnoDaHora(const QTime& hora);

protected:
  void showEvent(QShowEvent* event) override;
};

// The one instance, created at start-up.
extern TFormEscolha* FormEscolha;

}  // namespace core
