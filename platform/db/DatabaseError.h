#pragma once
// The one error type of the data layer. Messages are meant for the user; when
// the engine refused something its own reason text is part of the message.

#include <stdexcept>
#include <string>

namespace db {

class EDatabaseError : public std::runtime_error {
public:
  explicit EDatabaseError(const std::string& message, std::string engineCode = {})
      : std::runtime_error(message), engineCode_(std::move(engineCode)) {}

  // SQLSTATE on PostgreSQL, the extended result code on SQLite; empty for
  // errors raised by the data layer itself.
  const std::string& EngineCode() const { return engineCode_; }

private:
  std::string engineCode_;
};

}  // namespace db
