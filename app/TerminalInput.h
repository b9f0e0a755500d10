#pragma once
// Secrets typed on the terminal, without echo.

#include <optional>
#include <string>

// Asks twice for a new password ("Nova <what>: ", "Repita a <what>: ");
// nothing when none was read, it was empty or the two differ (the reason is
// written to the error output). Without a terminal the lines are read from
// the standard input.
std::optional<std::string> AskNewPassword(const std::string& what);

// One line typed on the terminal after the prompt (echoed, as a user name);
// nothing when no line was read.
std::optional<std::string> AskLine(const std::string& prompt);
// One secret typed after the prompt, not echoed; nothing when no line was read.
std::optional<std::string> AskSecret(const std::string& prompt);
