#include "platform/ui/EditorData.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/seams/Messages.h"
#include "platform/ui/InputQuery.h"

namespace ui {

namespace {

constexpr const char* kFormato = "dd/MM/yyyy";

bool Separador(const QKeyEvent& tecla) {
  const QString texto = tecla.text();
  return texto == QLatin1String("/") || texto == QLatin1String(".") || texto == QLatin1String("-");
}

bool Digito(const QKeyEvent& tecla) { return tecla.text().size() == 1 && tecla.text().at(0).isDigit(); }

// The focus left for another control of the program (not for a message box
// or a menu that opened over it).
bool SaiuParaOutroCampo(const QFocusEvent& evento) {
  return evento.reason() != Qt::ActiveWindowFocusReason && evento.reason() != Qt::PopupFocusReason;
}

bool TemDigitos(const QString& texto) { return texto.contains(QRegularExpression(QStringLiteral("[0-9]"))); }

}  // namespace

// The focus goes back to the editor once the event that moved it is over.
void RecusarData(QWidget* editor, const QString& texto) {
  ui::MessageRequest pedido;
  pedido.text = "Data inválida: " + texto.trimmed().toStdString();
  pedido.title = "Aviso";
  pedido.buttons = {"OK"};
  if (const ui::MessageHandler& handler = ui::CurrentMessageHandler()) handler(pedido);
  else QMessageBox::warning(editor, QString::fromStdString(pedido.title), QString::fromStdString(pedido.text));
  if (editor) QTimer::singleShot(0, editor, [editor] { editor->setFocus(Qt::OtherFocusReason); });
}

// ---------------------------------------------------------------- calendar editor

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(parent) { Preparar(); }

TDateEdit::TDateEdit(QDate date, QWidget* parent) : QDateEdit(date, parent) { Preparar(); }

void TDateEdit::Preparar() {
  setDisplayFormat(QString::fromLatin1(kFormato));
  // The click that enters the editor reaches its text field, not the editor.
  lineEdit()->installEventFilter(this);
}

void TDateEdit::IrParaOInicio() {
  setSelectedSection(sectionAt(0));
  digitos_.clear();
}

bool TDateEdit::TextoEhData() const {
  return QDate::fromString(lineEdit()->text(), QString::fromLatin1(kFormato)).isValid();
}

void TDateEdit::focusOutEvent(QFocusEvent* event) {
  // Left to itself the editor would put back a date it held before: a text
  // that is no date stays as typed, for the user to correct.
  if (TextoEhData()) return QDateEdit::focusOutEvent(event);
  if (SaiuParaOutroCampo(*event)) RecusarData(this, lineEdit()->text());
}

void TDateEdit::focusInEvent(QFocusEvent* event) {
  QDateEdit::focusInEvent(event);
  avancou_ = false;
  digitos_.clear();
  entrouPeloMouse_ = event->reason() == Qt::MouseFocusReason;
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
      event->reason() == Qt::ShortcutFocusReason || event->reason() == Qt::OtherFocusReason)
    IrParaOInicio();
}

bool TDateEdit::eventFilter(QObject* watched, QEvent* event) {
  // The click that gave the focus has placed the cursor where it fell; the
  // date is typed from the day on all the same, unless text was dragged over.
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && entrouPeloMouse_) {
    entrouPeloMouse_ = false;
    if (!lineEdit()->hasSelectedText()) IrParaOInicio();
  }
  return QDateEdit::eventFilter(watched, event);
}

void TDateEdit::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !TextoEhData()) {
    event->accept();
    return RecusarData(this, lineEdit()->text());
  }
  if (Separador(*event) && avancou_) {
    avancou_ = false;
    event->accept();
    return;
  }
  const Section antes = currentSection();
  if (Digito(*event)) {
    if (digitos_.isEmpty()) antesDeDigitar_ = date();
    if (digitos_.isEmpty() && antes != DaySection) digitos_ = QStringLiteral("-");  // not typed from the day
    digitos_ += event->text();
  } else if (!Separador(*event)) {
    digitos_.clear();
  }
  if (Separador(*event) && event->text() != QLatin1String("/")) {
    // "1.11.2026" and "1-11-2026" are typed as the slashes they stand for.
    QKeyEvent barra(QEvent::KeyPress, Qt::Key_Slash, event->modifiers(), QStringLiteral("/"));
    QDateEdit::keyPressEvent(&barra);
  } else {
    QDateEdit::keyPressEvent(event);
  }
  avancou_ = Digito(*event) && currentSection() != antes;
  if (digitos_.size() == 8) {
    const QDate digitada = QDate::fromString(digitos_, QStringLiteral("ddMMyyyy"));
    if (digitada.isValid()) return setDate(digitada);
    // The editor, part by part, cut the day to the month ("28/02/2027") and
    // cannot hold the date as typed: it is refused by name, and the editor
    // holds the date it had before, its day ready to be typed again.
    const QString digitado = digitos_.left(2) + '/' + digitos_.mid(2, 2) + '/' + digitos_.mid(4);
    setDate(antesDeDigitar_);
    IrParaOInicio();
    RecusarData(this, digitado);
  }
}

// ---------------------------------------------------------------- masked editor

TMaskedDateEdit::TMaskedDateEdit(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("99/99/9999;_"));
}

void TMaskedDateEdit::IrParaOInicio() {
  // An empty editor is typed from its start; one holding a date is replaced.
  if (TemDigitos(displayText()))
    selectAll();
  else
    setCursorPosition(0);
}

void TMaskedDateEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  entrouPeloMouse_ = event->reason() == Qt::MouseFocusReason;
  if (!entrouPeloMouse_ && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
    IrParaOInicio();
}

void TMaskedDateEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Empty is no date and allowed; digits that make no date are refused.
  rtl::TDateTime data;
  if (!SaiuParaOutroCampo(*event) || !TemDigitos(displayText()) || LerData(*this, data)) return;
  RecusarData(this, displayText());
}

void TMaskedDateEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (!entrouPeloMouse_) return;
  entrouPeloMouse_ = false;
  IrParaOInicio();
}

bool LerData(const QLineEdit& editor, rtl::TDateTime& data) { return LerDataDigitada(editor.text().toStdString(), data); }

bool DataParaAcao(QLineEdit& editor, std::optional<rtl::TDateTime>& data) {
  data.reset();
  if (!TemDigitos(editor.displayText())) return true;
  rtl::TDateTime lida;
  if (!LerData(editor, lida)) {
    RecusarData(&editor, editor.displayText());
    return false;
  }
  data = lida;
  return true;
}

std::optional<rtl::TDateTime> PerguntarData(QWidget* pai, const QString& titulo, const QString& rotulo,
                                            const QString& proposta) {
  QString texto = proposta;
  for (;;) {
    if (!InputQuery(titulo, rotulo, texto, pai)) return std::nullopt;
    rtl::TDateTime data;
    if (LerDataDigitada(texto.toStdString(), data)) return data;
    RecusarData(nullptr, texto);
  }
}

bool LerDataDigitada(const std::string& texto, rtl::TDateTime& data) {
  std::string t = rtl::Trim(texto);
  if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    t = t.substr(0, 2) + '/' + t.substr(2, 2) + '/' + t.substr(4);
  return rtl::TryStrToDate(t, data);
}

void MostrarData(QLineEdit& editor, rtl::TDateTime data) {
  editor.setText(data.IsZero() ? QString() : QString::fromStdString(rtl::DateToStr(data)));
}

}  // namespace ui
