#pragma once
// The program update and the IBPT table download of the start-up (gauges 45
// and 90). The update server answers over HTTPS, with basic authentication:
//
//   GET <url>/FTP              {"ENDERECO":"host[:port]","USUARIO":"...","SENHA":"..."}
//   GET <url>/VERSOES/<APP>    {"APP":"TrumoADM","VERSAO":"1.0.10.0","SHA256":"<hex>"}
//                              (404: nothing published for that APP)
//
// The files come from that FTP account over FTPS: "atualizacao/TrumoADM.rar"
// and "atualizacao/ibpt/TabelaIBPTax<UF>.csv". A download counts only when its
// SHA-256 matches the one published beside the version (always required for
// the program, checked for the IBPT table when published); only then is
// anything recorded in the station's VERSOES rows.
//
// The downloaded archive, once verified, is installed over the program's
// folder (TrocaPrograma.h) and the program started again with the arguments
// it was given; this one then ends after its start-up.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/StartupServices.h"
#include "platform/net/FtpClient.h"
#include "platform/net/TlsOptions.h"

namespace core {

class InstallationSettings;

// Negative, zero or positive as `a` is older than, equal to or newer than `b`,
// compared number by number ("1.0.10.0" is newer than "1.0.9.0"); a missing
// number counts as 0 and a part that is not a number as 0.
int CompararVersoes(const std::string& a, const std::string& b);

struct TVersaoPublicada {
  std::string App, Versao, Sha256;
};

// The client of the update server's tables.
class TServidorAtualizacao {
public:
  struct TConfig {
    std::string Url, Usuario, Senha;
    net::TTlsOptions Tls;
  };
  explicit TServidorAtualizacao(TConfig config) : config_(std::move(config)) {}

  // The FTP account (FTPS, the same trusted authorities). Raises
  // net::ENetError when the server cannot be reached and std::runtime_error
  // for an answer that is not the account.
  net::TFtpOptions ContaFtp() const;
  // The published version of an APP; nothing when none is published.
  std::optional<TVersaoPublicada> Versao(const std::string& app) const;

private:
  std::string Ler(const std::string& caminho, bool& encontrado) const;
  TConfig config_;
};

class TAtualizacaoPrograma : public IProgramUpdate {
public:
  static constexpr const char* kAppIBPT = "TABELAIBPT";

  struct TConfig {
    TServidorAtualizacao::TConfig Servidor;
    std::string PastaPrograma;  // where the archive goes (the executable's folder)
    std::string PastaDados;     // the terminal's data folder, which the archive never touches
    std::string App = "TrumoADM";
    // The running program (its path) and the arguments it was started with.
    std::string Executavel;
    std::vector<std::string> Argumentos;
    // Starts the program anew, detached; false when it could not be started.
    std::function<bool(const std::string& programa, const std::vector<std::string>& argumentos)> Reiniciar;
  };
  explicit TAtualizacaoPrograma(TConfig config);

  // The update of the installation's settings; none when no server is set.
  static std::unique_ptr<IProgramUpdate> DaInstalacao(const InstallationSettings& settings);

  bool PrecisaBaseDados() const override { return true; }
  void VerificarAtualizacao(Tdm& dm) override;
  void VerificarTabelaIBPT(Tdm& dm) override;

  // The station's installed version of an APP; a first look records "1.0.0.0".
  // An empty text when that row cannot be written (after its message).
  static std::string VersaoLocal(Tdm& dm, const std::string& app);

private:
  // Logs in to the FTP account; false, with the reason, when that fails.
  // Raises what reading the account from the update server raises.
  bool ConectarFtp(std::string& motivo);
  std::string VersaoOnline(const std::string& app);
  // Downloads into `destino` (replacing it only when complete) with the
  // splash's progress; false after the download error's message.
  bool Baixar(Tdm& dm, const std::string& remoto, const std::string& destino);
  static bool Confere(const std::string& arquivo, const std::string& sha256);
  // Installs the verified archive and starts the new program; false after
  // the message that says why the old one stays.
  bool Trocar(Tdm& dm, const std::string& arquivo);
  void Finalizar(Tdm& dm, const std::string& versao);
  static void Registrar(Tdm& dm, const std::string& app, const std::string& versao);

  TConfig config_;
  TServidorAtualizacao servidor_;
  net::TFtpOptions ftp_;
  std::optional<TVersaoPublicada> publicada_;  // of the last VersaoOnline
};

// The splash's download text: "Baixando 1.500 KBs - 50%".
std::string TextoProgresso(std::uint64_t recebidos, std::uint64_t total);

}  // namespace core
