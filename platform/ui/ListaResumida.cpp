/*
 * Paints a closed combo box with its text shortened to the room the style leaves for it. Painting
 * and tooltip both take their text from TextoMostrado, so the tooltip appears when what is drawn
 * differs from the full choice.
 */
#include "platform/ui/ListaResumida.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

namespace ui {

QString TListaResumida::TextoMostrado() const {
  QStyleOptionComboBox opcao;
  initStyleOption(&opcao);
  return TextoMostrado(opcao);
}

QString TListaResumida::TextoMostrado(const QStyleOptionComboBox& opcao) const {
  const QString texto = currentIndex() < 0 && !placeholderText().isEmpty() ? placeholderText() : opcao.currentText;
  QRect area = style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, this);
  // The icon and a 4-pixel gap come off the left: a 100-pixel area with a 16-pixel icon leaves 80,
  // and 78 for the text.
  if (!opcao.currentIcon.isNull()) area.setLeft(area.left() + opcao.iconSize.width() + 4);
  // The label is drawn a pixel inside the text area on each side.
  return fontMetrics().elidedText(texto, Qt::ElideRight, area.width() - 2);
}

void TListaResumida::paintEvent(QPaintEvent*) {
  // As the box paints itself, with the text elided to what fits.
  QStylePainter pintor(this);
  pintor.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opcao;
  initStyleOption(&opcao);
  pintor.drawComplexControl(QStyle::CC_ComboBox, opcao);
  // The frame is already drawn, so the placeholder's colour reaches the label alone.
  if (currentIndex() < 0 && !placeholderText().isEmpty())
    opcao.palette.setBrush(QPalette::ButtonText, opcao.palette.placeholderText());
  opcao.currentText = TextoMostrado(opcao);
  pintor.drawControl(QStyle::CE_ComboBoxLabel, opcao);
}

bool TListaResumida::event(QEvent* evento) {
  if (evento->type() == QEvent::ToolTip && currentIndex() >= 0 && TextoMostrado() != currentText()) {
    QToolTip::showText(static_cast<QHelpEvent*>(evento)->globalPos(), currentText(), this);
    return true;
  }
  return QComboBox::event(evento);
}

}  // namespace ui
