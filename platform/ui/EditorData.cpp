#include "platform/ui/EditorData.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace ui {

namespace {

constexpr const char* kFormato = "dd/MM/yyyy";

bool Separador(const QKeyEvent& tecla) {
  const QString texto = tecla.text();
  return texto == QLatin1String("/") || texto == QLatin1String(".") || texto == QLatin1String("-");
}

bool Digito(const QKeyEvent& tecla) { return tecla.text().size() == 1 && tecla.text().at(0).isDigit(); }

}  // namespace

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
  if (Separador(*event) && avancou_) {
    avancou_ = false;
    event->accept();
    return;
  }
  const Section antes = currentSection();
  if (Digito(*event)) {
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
    if (digitada.isValid()) setDate(digitada);
  }
}

// ---------------------------------------------------------------- masked editor

TMaskedDateEdit::TMaskedDateEdit(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("99/99/9999;_"));
}

void TMaskedDateEdit::IrParaOInicio() {
  // An empty editor is typed from its start; one holding a date is replaced.
  if (displayText().contains(QRegularExpression(QStringLiteral("[0-9]"))))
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

void TMaskedDateEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (!entrouPeloMouse_) return;
  entrouPeloMouse_ = false;
  IrParaOInicio();
}

bool LerData(const QLineEdit& editor, rtl::TDateTime& data) {
  return rtl::TryStrToDate(rtl::Trim(editor.text().toStdString()), data);
}

void MostrarData(QLineEdit& editor, rtl::TDateTime data) {
  editor.setText(data.IsZero() ? QString() : QString::fromStdString(rtl::DateToStr(data)));
}

}  // namespace ui
