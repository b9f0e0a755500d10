#pragma once
// Replaceable handlers through which the screens ask the user something, so
// that tests can answer without a person. Production code never sets them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;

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

// An empty handler restores the real message box.
void SetMessageHandler(MessageHandler handler);
const MessageHandler& CurrentMessageHandler();

// Answers the modal showing of a dialog with its result, or std::nullopt to
// let the dialog run its own modal loop.
using ModalHandler = std::function<std::optional<int>(QDialog&)>;

void SetModalHandler(ModalHandler handler);
const ModalHandler& CurrentModalHandler();

// Shows the dialog modally and returns its result: the test handler's answer
// when one is set and answers, otherwise dialog.exec().
int ShowModal(QDialog& dialog);

// Hands an address to the system's handler of its kind (the browser for an
// https address); false when none took it. Tests replace the handler.
using UrlHandler = std::function<bool(const std::string& url)>;
void SetUrlHandler(UrlHandler handler);
bool OpenUrl(const std::string& url);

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

class ScopedModalHandler {
public:
  explicit ScopedModalHandler(ModalHandler handler);
  ~ScopedModalHandler();
  ScopedModalHandler(const ScopedModalHandler&) = delete;
  ScopedModalHandler& operator=(const ScopedModalHandler&) = delete;

private:
  ModalHandler previous_;
};

class ScopedUrlHandler {
public:
  explicit ScopedUrlHandler(UrlHandler handler);
  ~ScopedUrlHandler();
  ScopedUrlHandler(const ScopedUrlHandler&) = delete;
  ScopedUrlHandler& operator=(const ScopedUrlHandler&) = delete;

private:
  UrlHandler previous_;
};

}  // namespace ui
