/*
 * Registers a handler that stores each message request and answers it from the front of a queue,
 * while the query methods search the stored requests.
 */
#include "tests/MessageRecorder.h"

#include <algorithm>

namespace testing_ui {

// The handler captures this and uses messages_ and answers_; scope_ is declared after them, so it
// is built last and destroyed first.
MessageRecorder::MessageRecorder()
    : scope_([this](const ui::MessageRequest& request) {
        messages_.push_back(request);
        if (answers_.empty()) return 0;
        int answer = answers_.front();
        answers_.pop_front();
        return answer;
      }) {}

void MessageRecorder::Script(std::vector<int> answers) {
  // Replaces any answers still waiting instead of adding to them.
  answers_.assign(answers.begin(), answers.end());
}

std::vector<std::string> MessageRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const auto& m : messages_) texts.push_back(m.text);
  return texts;
}

bool MessageRecorder::Saw(const std::string& text) const {
  return std::any_of(messages_.begin(), messages_.end(),
                     [&](const ui::MessageRequest& m) { return m.text == text; });
}

int MessageRecorder::KindOf(const std::string& text) const {
  const auto found = std::find_if(messages_.begin(), messages_.end(),
                                  [&](const ui::MessageRequest& m) { return m.text == text; });
  return found == messages_.end() ? -1 : found->kind;
}

}  // namespace testing_ui
