#pragma once
// The program's message box as a request, and the replaceable handler that
// tests answer it with. Plain C++: the modules ask through it without a
// widget; the box itself is a screen's (core::TExec::ShowMess shows it).

#include <functional>
#include <string>
#include <vector>

namespace ui {

// What the program's message box was asked to show. `kind` is the caller's
// message kind (core::TipoMensagem as an integer).
struct MessageRequest {
  std::string text;
  std::string title;
  std::vector<std::string> buttons;
  int kind = 0;
};

// Answers a message box with the index of the pressed button (99: closed
// without a button).
using MessageHandler = std::function<int(const MessageRequest&)>;

// An empty handler restores the real message box. Production code never
// sets one.
void SetMessageHandler(MessageHandler handler);
const MessageHandler& CurrentMessageHandler();

// Installs a handler for the lifetime of the object, then puts back the one
// that was there before.
class ScopedMessageHandler {
public:
  explicit ScopedMessageHandler(MessageHandler handler);
  ~ScopedMessageHandler();
  ScopedMessageHandler(const ScopedMessageHandler&) = delete;
  ScopedMessageHandler& operator=(const ScopedMessageHandler&) = delete;

private:
  MessageHandler previous_;
};

}  // namespace ui
