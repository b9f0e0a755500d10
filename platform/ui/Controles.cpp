/*
 * Adjusts Qt widgets in place: what may be typed, their shape, their least width and whether they
 * are locked. The typing rules stay active through an event filter or a signal connection that
 * lives as long as the edit. The other functions act once, on the widget as it is at the call, so
 * a later change of size, font or items needs another call.
 */
#include "platform/ui/Controles.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegion>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QTextEdit>

#include "platform/ui/Tag.h"

namespace ui {

namespace {

// Applies ApenasNumeros to the keys typed into an edit box.
class FiltroApenasNumeros : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Shortcuts (copy, paste, select all), navigation keys and control keys
    // (Tab, Enter, Escape, Backspace) are not typed text: they must reach the edit.
    if (key->text().isEmpty() || !key->text().front().isPrint() ||
        (key->modifiers() & Qt::ControlModifier))
      return false;
    QChar c = key->text().front();
    ApenasNumeros(watched, c);
    // True swallows the key, so the edit never sees it.
    return c.isNull();
  }
};

}  // namespace

void ApenasNumeros(QObject* /*Sender*/, QChar& Key) {
  const bool digito = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
  // 0x08 is backspace.
  if (!digito && Key != QChar(0x08)) Key = QChar();
}

void ApenasNumeros(QWidget* edit) {
  // The edit owns the filter and deletes it with itself.
  if (edit) edit->installEventFilter(new FiltroApenasNumeros(edit));
}

void DigitarMaiusculas(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& digitado) {
    const QString maiusculo = digitado.toUpper();
    // setText below emits textChanged again; that second pass finds the text already in upper case
    // and stops here, which ends the recursion.
    if (maiusculo == digitado) return;
    // Read before setText, which moves the cursor to the end.
    const int cursor = edit->cursorPosition();
    edit->setText(maiusculo);
    edit->setCursorPosition(cursor);
  });
}

void ArredondaComponentes(QWidget* Control) {
  if (!Control) return;
  QPainterPath path;
  path.addRoundedRect(QRectF(Control->rect()), 10, 10);
  // The mask clips both painting and mouse clicks to the rounded shape. It is cut from the present
  // size and does not follow a resize.
  Control->setMask(QRegion(path.toFillPolygon().toPolygon()));
  if (auto* edit = qobject_cast<QLineEdit*>(Control)) edit->setTextMargins(5, 5, 5, 5);
  Control->update();
}

void SomenteLeitura(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
  // The application's face colour: the forms paint their own background white.
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
  edit->setPalette(pal);
}

void LarguraDosItens(QComboBox* lista, int maximo) {
  const QFontMetrics metricas = lista->fontMetrics();
  int texto = 0;
  for (int i = 0; i < lista->count(); ++i) texto = std::max(texto, metricas.horizontalAdvance(lista->itemText(i)));
  QStyleOptionComboBox opcao;
  opcao.initFrom(lista);
  opcao.editable = lista->isEditable();
  // The style adds its frame and arrow to the text's size, so the width suits whichever style is
  // in use.
  const QSize caixa =
      lista->style()->sizeFromContents(QStyle::CT_ComboBox, &opcao, QSize(texto + 4, metricas.height()), lista);
  lista->setMinimumWidth(std::min(caixa.width(), maximo));
  // The open list is sized apart from the box and is not held to the maximum.
  lista->view()->setMinimumWidth(lista->view()->sizeHintForColumn(0) + 24);
}

void LarguraDoTexto(QLineEdit* caixa, const QString& maior) {
  // Inside its frame a line box keeps two pixels on each side and room for the cursor.
  constexpr int kMargemInterna = 2 * 2 + 1;
  const QMargins margens = caixa->textMargins();
  const QFontMetrics metricas = caixa->fontMetrics();
  QStyleOptionFrame opcao;
  opcao.initFrom(caixa);
  // initFrom does not fill in the line width; a box without a frame must count none.
  opcao.lineWidth = caixa->hasFrame() ? caixa->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, caixa) : 0;
  const QSize texto(metricas.horizontalAdvance(maior) + kMargemInterna + margens.left() + margens.right(),
                    metricas.height());
  caixa->setMinimumWidth(caixa->style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, texto, caixa).width());
}

void Controle(bool value, QWidget* Formulario, int Tag, const QColor& cor) {
  if (!Formulario) return;
  // The search goes through all levels, so controls inside panels and tabs are found too.
  for (QWidget* w : Formulario->findChildren<QWidget*>()) {
    // Every widget with the tag is painted below, even one of a kind that has nothing to lock.
    if (TagOf(w) != Tag) continue;
    // A combo box has no read-only mode, so it is disabled instead.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(value);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setReadOnly(value);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setReadOnly(value);
    else if (auto* d = qobject_cast<QAbstractSpinBox*>(w)) d->setReadOnly(value);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEnabled(!value);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    // Text boxes fill their background from Base and plain widgets from Window, so both are set.
    pal.setColor(QPalette::Base, cor);
    pal.setColor(QPalette::Window, cor);
    w->setPalette(pal);
  }
}

}  // namespace ui
