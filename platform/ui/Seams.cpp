/*
 * Sends modal dialogs and addresses through two process-wide handler slots, falling back to Qt
 * when a slot is empty. The scoped classes save the slot's handler and put it back, so they must
 * be destroyed in the reverse order of their creation.
 */
#include "platform/ui/Seams.h"

#include <QDesktopServices>
#include <QDialog>
#include <QUrl>

namespace ui {

namespace {
// The static is built on first use, so it exists however early a handler is set.
ModalHandler& ModalSlot() {
  static ModalHandler handler;
  return handler;
}
UrlHandler& UrlSlot() {
  static UrlHandler handler;
  return handler;
}
}  // namespace

void SetModalHandler(ModalHandler handler) { ModalSlot() = std::move(handler); }
const ModalHandler& CurrentModalHandler() { return ModalSlot(); }

int ShowModal(QDialog& dialog) {
  if (const ModalHandler& handler = ModalSlot()) {
    if (std::optional<int> answer = handler(dialog)) return *answer;
  }
  return dialog.exec();
}

void SetUrlHandler(UrlHandler handler) { UrlSlot() = std::move(handler); }

bool OpenUrl(const std::string& url) {
  // A handler's false is final: Qt is not tried after it.
  if (const UrlHandler& handler = UrlSlot()) return handler(url);
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

ScopedModalHandler::ScopedModalHandler(ModalHandler handler) : previous_(ModalSlot()) {
  ModalSlot() = std::move(handler);
}
ScopedModalHandler::~ScopedModalHandler() { ModalSlot() = std::move(previous_); }

ScopedUrlHandler::ScopedUrlHandler(UrlHandler handler) : previous_(UrlSlot()) { UrlSlot() = std::move(handler); }
ScopedUrlHandler::~ScopedUrlHandler() { UrlSlot() = std::move(previous_); }

}  // namespace ui
