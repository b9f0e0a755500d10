/*
 * Nested WaitWindow objects share one window through FormWait: whichever finds it null creates and
 * later destroys it, the others only change its text.
 */
#include "platform/ui/FormWait.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

TFormWait* FormWait = nullptr;

TFormWait::TFormWait(QWidget* parent) : QDialog(parent) {
  setObjectName("FormWait");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setModal(false);
  setFixedSize(360, 90);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  // Selects by the object name set above, so the label inside gets no border.
  setStyleSheet("#FormWait { border: 2px solid #202020; }");

  auto* layout = new QVBoxLayout(this);
  LabelMensagem = new QLabel(QStringLiteral("AGUARDE..."), this);
  LabelMensagem->setObjectName("LabelMensagem");
  LabelMensagem->setAlignment(Qt::AlignCenter);
  LabelMensagem->setWordWrap(true);
  QFont font = LabelMensagem->font();
  font.setPixelSize(16);
  font.setBold(true);
  LabelMensagem->setFont(font);
  layout->addWidget(LabelMensagem);
}

void TFormWait::SetMensagem(const QString& text) {
  LabelMensagem->setText(text);
  repaint();
  // Delivers pending clicks and timers too, so other slots can run in the middle of the caller's
  // work.
  QApplication::processEvents();
}

WaitWindow::WaitWindow(const QString& text) {
  if (!FormWait) {
    FormWait = new TFormWait();
    owner_ = true;
  }
  // Shown first, because repaint() does nothing on a hidden widget.
  FormWait->show();
  FormWait->SetMensagem(text);
}

WaitWindow::~WaitWindow() {
  // An inner object leaves the window up, still with the last text set.
  if (owner_ && FormWait) {
    FormWait->close();
    delete FormWait;
    FormWait = nullptr;
  }
}

void WaitWindow::SetText(const QString& text) {
  if (FormWait) FormWait->SetMensagem(text);
}

}  // namespace ui
