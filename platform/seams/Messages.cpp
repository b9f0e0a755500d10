/*
 * Keeps one message handler for the whole process and lets a scoped object replace it for a while.
 */
#include "platform/seams/Messages.h"

namespace ui {

namespace {
// Built on first use, so static initialisers elsewhere can call it.
MessageHandler& MessageSlot() {
  static MessageHandler handler;
  return handler;
}
}  // namespace

void SetMessageHandler(MessageHandler handler) { MessageSlot() = std::move(handler); }
const MessageHandler& CurrentMessageHandler() { return MessageSlot(); }

ScopedMessageHandler::ScopedMessageHandler(MessageHandler handler) : previous_(MessageSlot()) {
  MessageSlot() = std::move(handler);
}
ScopedMessageHandler::~ScopedMessageHandler() { MessageSlot() = std::move(previous_); }

}  // namespace ui
