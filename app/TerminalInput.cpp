/*
 * Reads answers line by line from standard input, with the prompts on the error output.
 * AskNewPassword and AskSecret go through ReadSecretLine, which switches the terminal's echo off
 * around the read; AskLine reads with the echo as it is.
 */
#include "app/TerminalInput.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace {

// One line from standard input; the echo is off while a terminal reads it.
bool ReadSecretLine(const std::string& prompt, std::string& line) {
  std::cerr << prompt << std::flush;
  termios saved{};
  // False for a pipe or a redirected file; the terminal calls below are then skipped.
  const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  // The result is kept instead of returned at once, so the echo comes back even when the read
  // fails.
  const bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the line is ended here.
    std::cerr << "\n";
  }
  return ok;
}

}  // namespace

std::optional<std::string> AskNewPassword(const std::string& what) {
  std::string first, second;
  if (!ReadSecretLine("Nova " + what + ": ", first) ||
      !ReadSecretLine("Repita a " + what + ": ", second)) {
    std::cerr << "Nenhuma senha foi lida; nada foi alterado.\n";
    return std::nullopt;
  }
  if (first.empty()) {
    std::cerr << "A " << what << " não pode ser vazia; nada foi alterado.\n";
    return std::nullopt;
  }
  if (first != second) {
    std::cerr << "As senhas não conferem; nada foi alterado.\n";
    return std::nullopt;
  }
  return first;
}

std::optional<std::string> AskLine(const std::string& prompt) {
  std::cerr << prompt << std::flush;
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  return line;
}

std::optional<std::string> AskSecret(const std::string& prompt) {
  std::string line;
  // An empty line is still an answer: only a failed read gives nullopt.
  if (!ReadSecretLine(prompt, line)) return std::nullopt;
  return line;
}
