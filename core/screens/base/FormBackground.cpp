/*
 * Filters the events of the whole application to notice modal windows being shown and hidden, and
 * keeps a black translucent window up while modais_ holds at least one. The first modal window
 * places and shows it, the last one to go hides it. The filter only observes: it returns false, so
 * events go on to their targets.
 */
#include "core/screens/base/FormBackground.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>

namespace core {

TFormBackground::TFormBackground(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("FormBackground");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  QPalette fundo = palette();
  fundo.setColor(QPalette::Window, Qt::black);
  setPalette(fundo);
  setWindowOpacity(kOpacidade / 255.0);
  qApp->installEventFilter(this);
}

bool TFormBackground::eventFilter(QObject* watched, QEvent* event) {
  // The background's own events must not count, and the cast below is valid only for widgets.
  if (watched == this || !watched->isWidgetType()) return false;
  auto* janela = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::Show && janela->isWindow() && janela->isModal() &&
      !modais_.contains(janela)) {
    if (modais_.isEmpty()) {
      if (QScreen* tela = janela->screen()) setGeometry(tela->geometry());
      show();
      // The modal screen goes on top once its window exists.
      QPointer<QWidget> modal = janela;
      QMetaObject::invokeMethod(
          this, [modal] { if (modal) modal->raise(); }, Qt::QueuedConnection);
    }
    modais_.insert(janela);
    // Covers a window destroyed before its Hide was seen; the unique connection keeps repeated
    // showings from piling up calls.
    connect(janela, &QObject::destroyed, this, &TFormBackground::Fechou, Qt::UniqueConnection);
  } else if (event->type() == QEvent::Hide && modais_.contains(janela)) {
    Fechou(janela);
  }
  return false;
}

// May run twice for one window, on Hide and on destruction; the second removal does nothing. The
// pointer serves only as a key, as the widget may already be half destroyed.
void TFormBackground::Fechou(QObject* janela) {
  modais_.remove(janela);
  if (modais_.isEmpty()) hide();
}

}  // namespace core
