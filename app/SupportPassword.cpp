#include "app/SupportPassword.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "core/InstallationSettings.h"

namespace {

// One line from standard input; the echo is off while a terminal reads it.
bool ReadSecretLine(const char* prompt, std::string& line) {
  std::cerr << prompt << std::flush;
  termios saved{};
  const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool ok = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
  }
  return ok;
}

}  // namespace

int SetSupportPasswordFromTerminal() {
  try {
    core::InstallationSettings& settings = core::InstallationSettings::Current();
    std::string first, second;
    if (!ReadSecretLine("Nova senha de suporte: ", first) ||
        !ReadSecretLine("Repita a senha de suporte: ", second)) {
      std::cerr << "Nenhuma senha foi lida; nada foi alterado.\n";
      return 1;
    }
    if (first.empty()) {
      std::cerr << "A senha de suporte não pode ser vazia; nada foi alterado.\n";
      return 1;
    }
    if (first != second) {
      std::cerr << "As senhas não conferem; nada foi alterado.\n";
      return 1;
    }
    settings.SetSupportPassword(first);
    std::cerr << "Senha de suporte gravada em " << settings.FileName() << ".\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
