// The entry routine: the terminal steps of a fresh installation, or the
// program's run.

#include <QString>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Programa.h"
#include "app/StationKey.h"
#include "app/SupportPassword.h"
#include "app/TerminalInput.h"
#include "core/DadosReferencia.h"
#include "core/EmbeddedSetup.h"
#include "platform/db/MigrationRunner.h"

namespace {

// The administrator's password, asked twice after saying whose it is.
std::optional<std::string> AskAdministratorPassword() {
  const std::string administrador = core::EmbeddedSetup::kAdministrador;
  std::cerr << "O primeiro acesso ao programa é feito com o usuário " << administrador
            << " (administrador).\nEscolha a senha dele (pedida duas vezes, para conferir).\n";
  // The name becomes part of both prompts: for ADMIN the first reads "Nova senha do usuário ADMIN:
  // ".
  return AskNewPassword("senha do usuário " + administrador);
}

// Finds the schema folder, asks the administrator's password and only then creates the
// installation, so a refused password leaves no database behind. Returns 0 on success and 1 on
// failure.
int InitEmbedded() {
  try {
    const std::string schema = db::DefaultSchemaFolder();
    if (schema.empty()) {
      std::cerr << "A pasta schema/ não foi encontrada.\n";
      return 1;
    }
    // The administrator logs in with a password of the installation's own.
    const std::string administrador = core::EmbeddedSetup::kAdministrador;
    const std::optional<std::string> senha = AskAdministratorPassword();
    if (!senha) return 1;
    const core::EmbeddedSetup setup = core::EmbeddedSetup::Create(schema, senha);
    std::cerr << "Base criada: " << setup.Database << "\n"
              << "Base de auditoria: " << setup.AuditDatabase << "\n"
              << "Tabelas oficiais: " << core::DescreverTabelas() << "\n";
    // The login hint names the password just chosen, so it is left out when this run did not
    // create the administrator.
    if (setup.AdministratorCreated)
      std::cerr << "Entre no programa com o usuário " << administrador << " e a senha escolhida.\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Não foi possível criar a instalação: " << e.what() << "\n";
    return 1;
  }
}

// A terminal's profile for a database on a PostgreSQL server: the first
// terminal sets the database up, the next ones find it ready.
int InitServer(const std::string& servidor, const std::string& base, const std::string& caServidor) {
  try {
    const std::string schema = db::DefaultSchemaFolder();
    if (schema.empty()) {
      std::cerr << "A pasta schema/ não foi encontrada.\n";
      return 1;
    }
    core::ServerProfile perfil;
    perfil.Servidor = servidor;
    // Without a base name the profile keeps the value it was constructed with.
    if (!base.empty()) perfil.Base = base;
    // Kept in the profile as a full path: the program may start elsewhere.
    if (!caServidor.empty()) perfil.CAServidor = std::filesystem::absolute(caServidor).string();
    const std::optional<std::string> usuario = AskLine("Usuário do PostgreSQL: ");
    const std::optional<std::string> senha =
        usuario ? AskSecret("Senha do usuário no PostgreSQL (vazia se o servidor não pedir): ") : std::nullopt;
    // One test covers both questions: when no user name was read, the password is not asked and
    // senha is empty too. Past this point both optionals hold a value. An empty password is
    // accepted.
    if (!senha) {
      std::cerr << "Nada foi lido; nada foi alterado.\n";
      return 1;
    }
    perfil.Usuario = *usuario;
    perfil.Senha = *senha;
    // The question is passed as a function, not asked beforehand as in InitEmbedded, so it is put
    // to the user only if Create calls it.
    const core::ServerSetup setup = core::ServerSetup::Create(schema, perfil, AskAdministratorPassword);
    std::cerr << "Base: " << setup.Database << "\n"
              << "Base de auditoria: " << setup.AuditDatabase << "\n"
              << "Tabelas oficiais: " << core::DescreverTabelas() << "\n"
              << (setup.ProfileAdded ? "Perfil criado neste terminal: " : "Perfil atualizado neste terminal: ")
              << setup.Empresa << "\n";
    if (setup.AdministratorCreated)
      std::cerr << "Entre no programa com o usuário " << core::EmbeddedSetup::kAdministrador
                << " e a senha escolhida.\n";
    else
      std::cerr << "A base já estava preparada: entre com um usuário dela.\n";
    // A text here is shown as a warning; the exit code stays 0.
    if (!setup.ChaveEstacao.empty()) std::cerr << "Atenção: " << setup.ChaveEstacao << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Não foi possível preparar a base do servidor: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

// Scans the arguments from left to right. The first terminal step found runs and its exit code
// ends the process, so later arguments are not looked at as further steps. When none is found, the
// program itself starts. Exit code 2 means wrong usage, apart from the 1 of a step that failed.
int main(int argc, char** argv) {
  QString screenshot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--init-embedded") == 0) return InitEmbedded();
    if (std::strcmp(argv[i], "--init-server") == 0) {
      std::vector<std::string> posicionais;
      std::string caServidor;
      bool valido = true;
      // Everything after --init-server belongs to it. For "--init-server srv:5432 loja --server-ca
      // ca.pem", posicionais gets "srv:5432" and "loja", and caServidor gets "ca.pem". The
      // --server-ca pair may also stand before or between the names.
      for (int j = i + 1; j < argc && valido; ++j) {
        if (std::strcmp(argv[j], "--server-ca") == 0) {
          // As the last argument, --server-ca has no file after it: valido turns false, the loop
          // ends and the usage is shown.
          valido = j + 1 < argc;
          if (valido) caServidor = argv[++j];
        } else {
          posicionais.push_back(argv[j]);
        }
      }
      if (!valido || posicionais.empty() || posicionais.size() > 2) {
        std::cerr << "Uso: trumoadm --init-server <servidor[:porta]> [<base>] [--server-ca <arquivo da autoridade "
                     "certificadora do servidor>]\n";
        return 2;
      }
      // An empty string stands for the base name not given, which InitServer tests for.
      return InitServer(posicionais[0], posicionais.size() > 1 ? posicionais[1] : "", caServidor);
    }
    // Both commands take one file name and return an exit code, so one loop serves the two options
    // with the same argument check.
    for (const auto& [opcao, comando] :
         {std::pair{"--export-station-key", &ExportStationKeyFromTerminal},
          std::pair{"--import-station-key", &ImportStationKeyFromTerminal}}) {
      if (std::strcmp(argv[i], opcao) != 0) continue;
      if (i + 1 >= argc) {
        std::cerr << "Uso: trumoadm " << opcao << " <arquivo>\n";
        return 2;
      }
      return comando(argv[i + 1]);
    }
    if (std::strcmp(argv[i], "--set-support-password") == 0) return SetSupportPasswordFromTerminal();
    // The increment steps over the file name, so it is not examined as an option. If the option is
    // repeated, the last file wins; with no file after it, the option is passed over here.
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
  }
  // The arguments are handed on whole, including those this loop did not recognise; screenshot is
  // a null QString unless the option was given.
  return app::Executar(argc, argv, screenshot);
}
