#include "platform/ui/Seams.h"

#include <QDialog>

namespace ui {

namespace {
MessageHandler& MessageSlot() {
  static MessageHandler handler;
  return handler;
}
ModalHandler& ModalSlot() {
  static ModalHandler handler;
  return handler;
}
}  // namespace

void SetMessageHandler(MessageHandler handler) { MessageSlot() = std::move(handler); }
const MessageHandler& CurrentMessageHandler() { return MessageSlot(); }

void SetModalHandler(ModalHandler handler) { ModalSlot() = std::move(handler); }
const ModalHandler& CurrentModalHandler() { return ModalSlot(); }

int ShowModal(QDialog& dialog) {
  if (const ModalHandler& handler = ModalSlot()) {
    if (std::optional<int> answer = handler(dialog)) return *answer;
  }
  return dialog.exec();
}

ScopedMessageHandler::ScopedMessageHandler(MessageHandler handler) : previous_(MessageSlot()) {
  MessageSlot() = std::move(handler);
}
ScopedMessageHandler::~ScopedMessageHandler() { MessageSlot() = std::move(previous_); }

ScopedModalHandler::ScopedModalHandler(ModalHandler handler) : previous_(ModalSlot()) {
  ModalSlot() = std::move(handler);
}
ScopedModalHandler::~ScopedModalHandler() { ModalSlot() = std::move(previous_); }

}  // namespace ui
