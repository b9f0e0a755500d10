/*
 * Connects the terminal's password question to the installation settings and turns the outcome
 * into an exit code: 0 when stored, 1 when no password was accepted or an exception was thrown.
 */
#include "app/SupportPassword.h"

#include <iostream>
#include <optional>
#include <string>

#include "app/TerminalInput.h"
#include "core/InstallationSettings.h"

int SetSupportPasswordFromTerminal() {
  try {
    core::InstallationSettings& settings = core::InstallationSettings::Current();
    const std::optional<std::string> password = AskNewPassword("senha de suporte");
    if (!password) return 1;
    settings.SetSupportPassword(*password);
    std::cerr << "Senha de suporte gravada em " << settings.FileName() << ".\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
