#pragma once
// Helpers for display-free screen tests: the application object, a recorder
// that answers the message box, and a handler that fills modal dialogs.

#include <QApplication>
#include <QDialog>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Seams.h"

namespace testing_ui {

// The one application object of the test process, the program's own (offscreen
// when no platform is set), in Portuguese as the program is
// (ui::UsarPortuguesDoBrasil): an exception that reaches the event loop is
// shown through the message seam, as the program shows it.
QApplication& App();

// Types `texto` into a date editor (calendar or masked) as a user does: a
// click at the end of its text, the keys, then the focus leaves it.
void DigitarData(QWidget* editor, const QString& texto);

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

// Answers modal dialogs by their class. A dialog no answer was registered for
// fails the test and is answered as rejected, so a test never waits for a person.
class ModalAnswerer {
public:
  ModalAnswerer();

  template <class Dialog>
  void On(std::function<int(Dialog&)> answer) {
    answers_.push_back([answer](QDialog& d) -> std::optional<int> {
      if (auto* typed = qobject_cast<Dialog*>(&d)) return answer(*typed);
      return std::nullopt;
    });
  }

  int Count() const { return count_; }

private:
  std::vector<std::function<std::optional<int>(QDialog&)>> answers_;
  int count_ = 0;
  ui::ScopedModalHandler scope_;
};

}  // namespace testing_ui
