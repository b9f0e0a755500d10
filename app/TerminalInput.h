#pragma once
// Secrets typed on the terminal, without echo.

#include <optional>
#include <string>

// Asks twice for a new password ("Nova <what>: ", "Repita a <what>: ");
// nothing when none was read, it was empty or the two differ (the reason is
// written to the error output). Without a terminal the lines are read from
// the standard input.
std::optional<std::string> AskNewPassword(const std::string& what);
