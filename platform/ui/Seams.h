#pragma once
// Replaceable handlers through which the screens ask the user something, so
// that tests can answer without a person. Production code never sets them.
// The message box's handler is widget-free (platform/seams/Messages.h).

#include <functional>
#include <optional>
#include <string>

#include "platform/seams/Messages.h"

class QDialog;

namespace ui {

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
