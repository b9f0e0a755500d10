/*
 * Carries the station key from one terminal to another through a file encrypted under a password
 * typed by the user. The export takes the key from the shared InstallationSettings and writes the
 * encrypted text; the import decodes such a file and stores its key in the same settings. Prompts
 * and messages go to the error output, and exceptions are caught and turned into exit code 1.
 */
#include "app/StationKey.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <optional>

#include "app/TerminalInput.h"
#include "core/ChaveEstacao.h"
#include "core/InstallationSettings.h"
#include "platform/rtl/FileReplace.h"

int ExportStationKeyFromTerminal(const std::string& arquivo) {
  try {
    const core::InstallationSettings& settings = core::InstallationSettings::Current();
    // Tested before the password is asked, so a terminal that has no key to export stops without a
    // useless question.
    if (!settings.StationKey()) {
      std::cerr << "Este terminal ainda não tem a chave da estação. Ela é criada quando o terminal prepara a base "
                   "do servidor (--init-server) ou grava o primeiro segredo da empresa; exporte-a de um terminal "
                   "que a tem.\n";
      return 1;
    }
    std::cerr << "O arquivo leva a chave que decifra os segredos da empresa (senha do certificado, do e-mail, "
                 "do PIX). Escolha uma senha para ele (pedida duas vezes); ela é pedida ao importar o arquivo.\n";
    const std::optional<std::string> senha = AskNewPassword("senha do arquivo");
    // AskNewPassword has already told the user why it returned nothing.
    if (!senha) return 1;
    rtl::ReplaceFile(arquivo, core::ExportarChaveEstacao(*settings.StationKey(), *senha), rtl::TFileMode::OwnerOnly);
    std::cerr << "Chave da estação gravada em " << arquivo
              << ". Importe-a no outro terminal com --import-station-key e apague o arquivo.\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Não foi possível exportar a chave da estação: " << e.what() << "\n";
    return 1;
  }
}

int ImportStationKeyFromTerminal(const std::string& arquivo) {
  try {
    // A missing path or a directory ends here, before the password is asked.
    if (!std::filesystem::is_regular_file(arquivo)) {
      std::cerr << "O arquivo " << arquivo << " não existe; nada foi alterado.\n";
      return 1;
    }
    std::ifstream entrada(arquivo, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << entrada.rdbuf();
    const std::optional<std::string> senha = AskSecret("Senha do arquivo: ");
    if (!senha) {
      std::cerr << "Nenhuma senha foi lida; nada foi alterado.\n";
      return 1;
    }
    // Decoded before the settings are touched: an exception here goes to the handler with the
    // stored key still in place.
    const core::SecretCipher::Key chave = core::ImportarChaveEstacao(conteudo.str(), *senha);
    core::InstallationSettings& settings = core::InstallationSettings::Current();
    // Compared before SetStationKey overwrites the old key. Importing the same key again, or a
    // first key, gives false and no warning.
    const bool substitui = settings.StationKey() && *settings.StationKey() != chave;
    settings.SetStationKey(chave);
    std::cerr << "Chave da estação gravada em " << settings.FileName() << ".\n";
    if (substitui)
      std::cerr << "Ela substitui a que este terminal tinha: segredos gravados só com a anterior são informados "
                   "de novo.\n";
    std::cerr << "Apague o arquivo " << arquivo << ".\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Não foi possível importar a chave da estação: " << e.what() << "; nada foi alterado.\n";
    return 1;
  }
}
