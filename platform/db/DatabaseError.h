#pragma once
// The one error type of the data layer. Messages are meant for the user: a
// failure the user must act on (a full disk, a lost server) is told in
// Portuguese with what to do, and any other refusal of the engine carries the
// engine's own reason. The engine's text is kept for the log.

#include <stdexcept>
#include <string>

namespace db {

class EDatabaseError : public std::runtime_error {
public:
  explicit EDatabaseError(const std::string& message, std::string engineCode = {}, std::string engineText = {})
      : std::runtime_error(message), engineCode_(std::move(engineCode)), engineText_(std::move(engineText)) {}

  // SQLSTATE on PostgreSQL, the extended result code on SQLite; empty for
  // errors raised by the data layer itself.
  const std::string& EngineCode() const { return engineCode_; }
  // The engine's reason as it gave it; empty for errors of the data layer.
  const std::string& EngineText() const { return engineText_; }

private:
  std::string engineCode_;
  std::string engineText_;
};

}  // namespace db
