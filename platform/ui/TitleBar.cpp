/*
 * Draws a fixed-height bar with the window's caption and buttons, and moves the window when it is
 * dragged. The caption is refreshed by an event filter on the window and again whenever the bar is
 * shown. A press records where the window was grabbed, and the moves that follow use that offset.
 */
#include "platform/ui/TitleBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace ui {

TitleBar::TitleBar(QWidget* parent) : QWidget(parent) {
  setObjectName("TitleBar");
  setFixedHeight(32);
  // A QWidget subclass paints a style sheet background only with this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  // A style sheet, so that the window's own sheet cannot turn the text dark.
  setStyleSheet("#TitleBar { background: #202020; }"
                "#TitleBar QLabel, #TitleBar QToolButton { color: white; font-weight: bold; }"
                "#TitleBar QToolButton:hover { background: #404040; }");

  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(10, 0, 4, 0);
  layout_->setSpacing(2);
  caption_ = new QLabel(this);
  caption_->setObjectName("LabelCaption");
  QFont font = caption_->font();
  font.setBold(true);
  caption_->setFont(font);
  // The stretch of 1 gives the caption all spare width, which pushes the buttons to the right end.
  layout_->addWidget(caption_, 1);
  if (parent) {
    caption_->setText(parent->window()->windowTitle());
    parent->window()->installEventFilter(this);
  }
}

void TitleBar::SetCaption(const QString& caption) { caption_->setText(caption); }
QString TitleBar::Caption() const { return caption_->text(); }

QToolButton* TitleBar::AddButton(const QString& text, const QString& objectName,
                                 const QString& hint) {
  auto* button = new QToolButton(this);
  button->setObjectName(objectName);
  button->setText(text);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(30, 26);
  layout_->addWidget(button);
  return button;
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
  // The test against window() ignores title changes of a window the bar has since left.
  if (event->type() == QEvent::WindowTitleChange && watched == window())
    caption_->setText(window()->windowTitle());
  return QWidget::eventFilter(watched, event);
}

void TitleBar::showEvent(QShowEvent* event) {
  // This replaces a text given to SetCaption with the window's title.
  caption_->setText(window()->windowTitle());
  QWidget::showEvent(event);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = true;
    // Grabbed at (500, 300) with the frame at (400, 280), the offset is (100, 20); a move to (510,
    // 305) then puts the window at (410, 285).
    dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
  }
  QWidget::mousePressEvent(event);
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
  // A drag ends here, at the first move without the left button, as no release handler clears the
  // flag.
  if (dragging_ && (event->buttons() & Qt::LeftButton))
    window()->move(event->globalPosition().toPoint() - dragOffset_);
  else
    dragging_ = false;
  QWidget::mouseMoveEvent(event);
}

}  // namespace ui
