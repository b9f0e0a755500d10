// The entry routine: the terminal steps of a fresh installation, or the
// program's run.

#include <QString>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/Programa.h"
#include "app/SupportPassword.h"
#include "app/TerminalInput.h"
#include "core/DadosReferencia.h"
#include "core/EmbeddedSetup.h"
#include "platform/db/MigrationRunner.h"

namespace {

int InitEmbedded() {
  try {
    const std::string schema = db::DefaultSchemaFolder();
    if (schema.empty()) {
      std::cerr << "A pasta schema/ não foi encontrada.\n";
      return 1;
    }
    // The administrator logs in with a password of the installation's own.
    const std::string administrador = core::EmbeddedSetup::kAdministrador;
    std::cerr << "O primeiro acesso ao programa é feito com o usuário " << administrador
              << " (administrador).\nEscolha a senha dele (pedida duas vezes, para conferir).\n";
    const std::optional<std::string> senha = AskNewPassword("senha do usuário " + administrador);
    if (!senha) return 1;
    const core::EmbeddedSetup setup = core::EmbeddedSetup::Create(schema, senha);
    std::cerr << "Base criada: " << setup.Database << "\n"
              << "Base de auditoria: " << setup.AuditDatabase << "\n"
              << "Tabelas oficiais: " << core::DescreverTabelas() << "\n";
    if (setup.AdministratorCreated)
      std::cerr << "Entre no programa com o usuário " << administrador << " e a senha escolhida.\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Não foi possível criar a instalação: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QString screenshot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--init-embedded") == 0) return InitEmbedded();
    if (std::strcmp(argv[i], "--set-support-password") == 0) return SetSupportPasswordFromTerminal();
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
  }
  return app::Executar(argc, argv, screenshot);
}
