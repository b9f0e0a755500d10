#pragma once
// A recorder that answers the program's message box in a test, without a
// screen: modules' tests link it without Qt (screen tests get it through
// tests/ui/ScreenTest.h).

#include <deque>
#include <string>
#include <vector>

#include "platform/seams/Messages.h"

namespace testing_ui {

// Records every message box and answers each with the next scripted answer
// (0, the first button, once the script runs out).
class MessageRecorder {
public:
  MessageRecorder();

  void Script(std::vector<int> answers);
  const std::vector<ui::MessageRequest>& Messages() const { return messages_; }
  // The texts shown, in order.
  std::vector<std::string> Texts() const;
  bool Saw(const std::string& text) const;
  // The kind (core::TipoMensagem) the first message with that text was
  // shown with; -1 when none was.
  int KindOf(const std::string& text) const;

private:
  std::vector<ui::MessageRequest> messages_;
  std::deque<int> answers_;
  ui::ScopedMessageHandler scope_;
};

}  // namespace testing_ui
