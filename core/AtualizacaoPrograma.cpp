/*
 * Brings the program and the IBPT table up to their published versions during the start-up. Both
 * checks read the FTP account from the update server and log in, then download, compare the
 * SHA-256 and replace what is installed. Two members carry results between the steps: ftp_, filled
 * by ConectarFtp, must be set before Baixar, and publicada_ holds the hash that belongs to the
 * version last asked for. The program's check turns its failures into messages and lets the
 * start-up go on, while the table's check may raise to its caller.
 */
#include "core/AtualizacaoPrograma.h"

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/crypto/CryptoSupport.h"
#include "core/Dialogos.h"
#include "core/Exec.h"
#include "core/InstallationSettings.h"
#include "core/TrocaPrograma.h"
#include "core/dm.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/Url.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace core {

namespace {

constexpr const char* kArquivoPrograma = "atualizacao/TrumoADM.rar";
constexpr const char* kPastaIBPT = "atualizacao/ibpt/";
constexpr const char* kVersaoInicial = "1.0.0.0";

// Text that is not a number, or a negative one, gives 0, so a malformed version part never stops a
// comparison.
long long Numero(const std::string& parte) {
  long long n = 0;
  return rtl::TryStrToInt(rtl::Trim(parte), n) && n >= 0 ? n : 0;
}

// A missing member and one that is not a string both give an empty text, so a VERSAO sent as a
// JSON number reads as absent.
std::string Texto(const nlohmann::json& objeto, const char* nome) {
  const auto campo = objeto.find(nome);
  return campo != objeto.end() && campo->is_string() ? campo->get<std::string>() : std::string();
}

void Erro(const std::string& mensagem) { TExec::ShowMess(mensagem, "Erro", {"OK"}, MessError); }

std::string ArquivoIBPT(Tdm& dm, const std::string& uf) {
  return rtl::PathJoin(dm.vCaminho, "IBPT/TabelaIBPTax" + uf + ".csv");
}

// The company's state as part of a file name: two letters or nothing.
std::string UfEmpresa(Tdm& dm) {
  if (!dm.Contribuinte.Active()) dm.Contribuinte.Open();
  const std::string uf =
      rtl::UpperCase(rtl::Trim(dm.Contribuinte.IsEmpty() ? "" : dm.Contribuinte.FieldByName("UF").AsString()));
  // Anything but two letters gives an empty text, which makes VerificarTabelaIBPT stop; the value
  // becomes part of a local and a remote path, so no other character may pass.
  const bool letras = uf.size() == 2 && std::isalpha(static_cast<unsigned char>(uf[0])) &&
                      std::isalpha(static_cast<unsigned char>(uf[1]));
  return letras ? uf : std::string();
}

// The new process is detached because it has to outlive this one, which ends soon after starting
// it.
bool IniciarDestacado(const std::string& programa, const std::vector<std::string>& argumentos) {
  QStringList lista;
  for (const std::string& a : argumentos) lista << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(programa), lista);
}

}  // namespace

int CompararVersoes(const std::string& a, const std::string& b) {
  const std::vector<std::string> pa = rtl::Split(a, '.');
  const std::vector<std::string> pb = rtl::Split(b, '.');
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const long long na = i < pa.size() ? Numero(pa[i]) : 0;
    const long long nb = i < pb.size() ? Numero(pb[i]) : 0;
    if (na != nb) return na < nb ? -1 : 1;
  }
  return 0;
}

std::string TextoProgresso(std::uint64_t recebidos, std::uint64_t total) {
  // A total of 0 shows "0%" instead of dividing by zero; 1572864 of 3145728 bytes shows "50%".
  const std::string percentual =
      total == 0 ? "0%" : rtl::FormatFloat("0", static_cast<double>(recebidos) * 100 / static_cast<double>(total)) + "%";
  return "Baixando " + rtl::FormatFloat("0.000", static_cast<double>(recebidos) / 1048576) + " KBs - " + percentual;
}

// ---------------------------------------------------------------- update server

std::string TServidorAtualizacao::Ler(const std::string& caminho, bool& encontrado) const {
  net::THttpOptions opcoes;
  opcoes.Tls = config_.Tls;
  // These requests hold up the start-up, so the waits are kept short.
  opcoes.ConnectTimeoutMs = 3000;
  opcoes.TimeoutMs = 10000;
  const std::string credenciais = config_.Usuario + ":" + config_.Senha;
  const net::THttpHeaders cabecalhos = {
      {"Authorization", "Basic " + crypto::Base64Encode(crypto::Bytes(credenciais.begin(), credenciais.end()))},
      {"Accept", "application/json"}};
  const net::THttpResponse resposta = net::THttpClient(opcoes).Get(config_.Url + caminho, cabecalhos);
  // A 404 is an answer, not an error: the caller gets encontrado false and an empty text. Any
  // other status but 200 raises.
  encontrado = resposta.Status != 404;
  if (!encontrado) return {};
  if (resposta.Status != 200)
    throw std::runtime_error("o servidor de atualização respondeu " + std::to_string(resposta.Status));
  return resposta.Body;
}

net::TFtpOptions TServidorAtualizacao::ContaFtp() const {
  bool encontrado = false;
  // Parsing with exceptions off turns an empty or malformed body into a value that is not an
  // object, so it ends in the same error as an account without ENDERECO.
  const nlohmann::json conta = nlohmann::json::parse(Ler("/FTP", encontrado), nullptr, false);
  if (!encontrado || !conta.is_object() || Texto(conta, "ENDERECO").empty())
    throw std::runtime_error("o servidor de atualização não informou a conta de FTP");
  net::TFtpOptions ftp;
  const std::string endereco = Texto(conta, "ENDERECO");
  const std::size_t doisPontos = endereco.rfind(':');
  long long porta = 0;
  // "host:2121" gives the host and port 2121. With no colon, or no number after the last one, the
  // whole text is the host and Port keeps its default.
  if (doisPontos != std::string::npos && rtl::TryStrToInt(endereco.substr(doisPontos + 1), porta)) {
    ftp.Host = endereco.substr(0, doisPontos);
    ftp.Port = static_cast<int>(porta);
  } else {
    ftp.Host = endereco;
  }
  ftp.User = Texto(conta, "USUARIO");
  ftp.Password = Texto(conta, "SENHA");
  ftp.Security = net::TFtpSecurity::Tls;
  ftp.Tls = config_.Tls;
  ftp.ConnectTimeoutMs = 3000;
  return ftp;
}

std::optional<TVersaoPublicada> TServidorAtualizacao::Versao(const std::string& app) const {
  bool encontrado = false;
  const std::string corpo = Ler("/VERSOES/" + net::UrlEncode(app), encontrado);
  if (!encontrado) return std::nullopt;
  const nlohmann::json versao = nlohmann::json::parse(corpo, nullptr, false);
  // An unreadable answer or an empty VERSAO is treated like a 404: nothing is published.
  if (!versao.is_object() || Texto(versao, "VERSAO").empty()) return std::nullopt;
  // The hash is put in lower case here because Confere compares the two texts exactly.
  return TVersaoPublicada{Texto(versao, "APP"), Texto(versao, "VERSAO"), rtl::LowerCase(Texto(versao, "SHA256"))};
}

// ---------------------------------------------------------------- the start-up's steps

TAtualizacaoPrograma::TAtualizacaoPrograma(TConfig config)
    : config_(std::move(config)), servidor_(config_.Servidor) {}

std::unique_ptr<IProgramUpdate> TAtualizacaoPrograma::DaInstalacao(const InstallationSettings& settings) {
  // Without a server address the caller still gets an object, so it need not test for a null
  // pointer.
  if (settings.UpdateServerUrl().empty()) return std::make_unique<TSemServidorAtualizacao>();
  TConfig config;
  config.Servidor.Url = settings.UpdateServerUrl();
  config.Servidor.Usuario = settings.UpdateServerUser();
  config.Servidor.Senha = settings.UpdateServerPassword();
  config.PastaPrograma = rtl::ExecutableFolder();
  config.PastaDados = rtl::DataFolder();
  // Taken now: once the file is replaced the running image has no name.
  if (QCoreApplication::instance()) {
    config.Executavel = QCoreApplication::applicationFilePath().toStdString();
    const QStringList argumentos = QCoreApplication::arguments();
    // Argument 0 is the program itself, which Executavel already holds.
    for (qsizetype i = 1; i < argumentos.size(); ++i) config.Argumentos.push_back(argumentos[i].toStdString());
  }
  config.Reiniciar = IniciarDestacado;
  return std::make_unique<TAtualizacaoPrograma>(std::move(config));
}

bool TAtualizacaoPrograma::ConectarFtp(std::string& motivo) {
  // Stays outside the try: a failure to read the account goes to the caller, and only a failed
  // login becomes false with its reason. The account is kept in ftp_ for Baixar, which logs in
  // again with a client of its own.
  ftp_ = servidor_.ContaFtp();
  try {
    net::TFtpClient(ftp_).Connect();
    return true;
  } catch (const net::ENetError& e) {
    motivo = e.what();
    return false;
  }
}

std::string TAtualizacaoPrograma::VersaoLocal(Tdm& dm, const std::string& app) {
  db::TQuery& q = dm.sqltemp3;
  // Used before and after the insert, so the version returned is the one the database holds.
  // Whether a row was found is noted apart from its text, since a row may exist with an empty
  // VERSAO.
  auto ler = [&] {
    q.Close();
    q.SetSQL("SELECT VERSAO FROM VERSOES WHERE APP = :APP AND ESTACAO = :ESTACAO");
    q.ParamByName("APP").SetAsString(app);
    q.ParamByName("ESTACAO").SetAsString(dm.vNomeEstacao);
    q.Open();
    std::string versao = q.IsEmpty() ? std::string() : q.FieldByName("VERSAO").AsString();
    const bool achou = !q.IsEmpty();
    q.Close();
    return std::make_pair(achou, versao);
  };
  auto [achou, versao] = ler();
  if (achou) return versao;
  try {
    q.SetSQL(
        "INSERT INTO VERSOES (APP, VERSAO, DATA_VERSAO, DATA_ATUALIZACAO, ESTACAO) "
        "VALUES (:APP, :VERSAO, :DATA, :DATA2, :ESTACAO)");
    q.ParamByName("APP").SetAsString(app);
    q.ParamByName("VERSAO").SetAsString(kVersaoInicial);
    q.ParamByName("DATA").SetAsDate(rtl::TDateTime::Today());
    q.ParamByName("DATA2").SetAsDate(rtl::TDateTime::Today());
    q.ParamByName("ESTACAO").SetAsString(dm.vNomeEstacao);
    q.ExecSQL();
  } catch (const std::exception&) {
    dm.SetStatus("ERRO");
    Erro("Erro ao Inserir Versão");
    // Both callers take an empty version as a reason to stop, so nothing is downloaded after this
    // failure.
    return {};
  }
  return ler().second;
}

std::string TAtualizacaoPrograma::VersaoOnline(const std::string& app) {
  // The whole answer is kept, not just the version, so that the hash checked after the download
  // comes from the same publication.
  publicada_ = servidor_.Versao(app);
  if (!publicada_) {
    Erro("Sem versão online para esta aplicação");
    return {};
  }
  return publicada_->Versao;
}

bool TAtualizacaoPrograma::Baixar(Tdm& dm, const std::string& remoto, const std::string& destino) {
  // There may be no splash; progress then goes to the status text alone.
  ITelaInicio* barra = dm.Splash();
  if (barra) barra->BarraDownload(true);
  try {
    // A missing file is no error here, but one that cannot be deleted raises and is reported below
    // as a failed download.
    std::filesystem::remove(destino);
    net::TFtpClient(ftp_).Download(remoto, destino, [&](std::uint64_t recebidos, std::uint64_t total) {
      if (barra) barra->Download(recebidos, total);
      dm.SetStatus(TextoProgresso(recebidos, total));
    });
  } catch (const std::exception& e) {
    if (barra) barra->BarraDownload(false);
    // A partial file is of no use and would stay in the program's folder.
    std::error_code ignorado;
    // The error_code form does not raise, so a failed clean-up cannot hide the download error
    // about to be shown.
    std::filesystem::remove(destino, ignorado);
    dm.SetStatus("Erro ao Atualizar...");
    Erro(std::string("Erro ao baixar a atualização: ") + e.what());
    return false;
  }
  if (barra) barra->BarraDownload(false);
  dm.SetStatus("Finalizado o Download...");
  return true;
}

bool TAtualizacaoPrograma::Confere(const std::string& arquivo, const std::string& sha256) {
  // With no published hash there is nothing to compare, so the answer is false and the program's
  // archive is discarded. The IBPT check tests for an empty hash itself before calling.
  if (sha256.empty()) return false;
  try {
    return crypto::FileSha256Hex(arquivo) == sha256;
  } catch (const std::runtime_error&) {
    // A file that cannot be read counts as one that does not match.
    return false;
  }
}

// Updates an existing row only, so it relies on VersaoLocal having run first for the same APP,
// which creates the row when it is missing.
void TAtualizacaoPrograma::Registrar(Tdm& dm, const std::string& app, const std::string& versao) {
  db::TQuery& q = dm.sqltemp3;
  q.Close();
  q.SetSQL("UPDATE VERSOES SET VERSAO = :VERSAO, DATA_ATUALIZACAO = :DATA WHERE APP = :APP AND ESTACAO = :ESTACAO");
  q.ParamByName("VERSAO").SetAsString(versao);
  q.ParamByName("DATA").SetAsDate(rtl::TDateTime::Today());
  q.ParamByName("APP").SetAsString(app);
  q.ParamByName("ESTACAO").SetAsString(dm.vNomeEstacao);
  q.ExecSQL();
}

void TAtualizacaoPrograma::VerificarAtualizacao(Tdm& dm) {
  try {
    std::string motivo;
    // False means the account was read but the FTP login failed; trouble with the update server
    // itself arrives as an exception and gets its own message below.
    if (!ConectarFtp(motivo)) {
      dm.SetStatus("Erro ao Atualizar...");
      Erro("Não foi possível verificar se há uma nova versão: o servidor de arquivos da atualização não respondeu (" +
           motivo + ").\r\rO programa continua na versão atual.");
      return;
    }
  } catch (const std::exception& e) {
    dm.SetStatus("ERRO");
    Erro(std::string("Não foi possivel conectar ao Servidor de Atualização: ") + e.what());
    return;
  }
  try {
    const std::string local = VersaoLocal(dm, config_.App);
    const std::string online = VersaoOnline(config_.App);
    if (local.empty() || online.empty() || CompararVersoes(local, online) >= 0) return;
    const int resposta = TExec::ShowMess(
        "Existe uma Nova versão do sistema disponível.\r\rÉ recomendado sempre realizar a atualização. \r\r"
        "Deseja Atualizar?",
        "Pergunta", {"SIM", "NÃO"}, MessPergunta);
    // Only answer 0, the first button, goes on; any other leaves everything as it was.
    if (resposta != 0) return;

    dm.SetStatus("Baixando Atualização...");
    const std::string arquivo = rtl::PathJoin(config_.PastaPrograma, "TrumoADM.rar");
    if (!Baixar(dm, kArquivoPrograma, arquivo)) return;
    // The check must come before Trocar, which installs whatever the archive holds over the
    // program's folder.
    if (!Confere(arquivo, publicada_->Sha256)) {
      std::filesystem::remove(arquivo);
      dm.SetStatus("ERRO");
      Erro("A atualização baixada não confere com a versão publicada e foi descartada.");
      return;
    }
    const bool instalada = Trocar(dm, arquivo);
    // Installed or not, the archive has served: it does not stay in the program's folder.
    std::error_code ignorado;
    std::filesystem::remove(arquivo, ignorado);
    if (!instalada) return;
    // The version is recorded before the restart, so the new process does not find the old number
    // and offer the same update again.
    Finalizar(dm, online);
    TExec::ShowMess("Atualização concluída com sucesso. A aplicação será reiniciada.", "Aviso", {"OK"}, MessAviso);
    // An unset Reiniciar counts as a failed start. The new files are already in place by now, so
    // the user is asked to reopen the program by hand.
    if (!config_.Reiniciar || !config_.Reiniciar(config_.Executavel, config_.Argumentos)) {
      Erro("A atualização foi instalada, mas a aplicação não pôde ser reiniciada: feche-a e abra-a novamente.");
      return;
    }
    // Reached only once the new process has started, so a failed restart leaves this one running.
    dm.RequestTermination();
  } catch (const std::exception& e) {
    dm.SetStatus("ERRO");
    Erro(std::string("Erro ao Atualizar: ") + e.what() + ".\r\rO programa continua na versão atual.");
  }
}

bool TAtualizacaoPrograma::Trocar(Tdm& dm, const std::string& arquivo) {
  dm.SetStatus("Trocando Executável...");
  try {
    // Errors are caught here rather than in VerificarAtualizacao so that the message can say the
    // download was discarded, and so that false still lets the caller delete the archive.
    InstalarAtualizacao(arquivo, config_.PastaPrograma, std::filesystem::path(config_.Executavel).filename().string(),
                        config_.PastaDados);
  } catch (const std::exception& e) {
    dm.SetStatus("ERRO");
    Erro(std::string("A atualização não pôde ser instalada: ") + e.what() +
         ".\r\rO programa continua na versão atual; o arquivo baixado foi descartado.");
    return false;
  }
  return true;
}

// Called only after Trocar succeeded: the version must not be recorded for files that were not
// installed.
void TAtualizacaoPrograma::Finalizar(Tdm& dm, const std::string& versao) {
  Registrar(dm, config_.App, versao);
  for (const char* antigo : {"TrumoADMFTP.ini", "TrumoADMLocal.ini"}) {
    const std::string ini = rtl::PathJoin(config_.PastaPrograma, antigo);
    if (!std::filesystem::exists(ini)) continue;
    dm.SetStatus("Apagando antigo ini...");
    std::filesystem::remove(ini);
  }
  dm.SetStatus("Atualização Finalizada...");
}

void TAtualizacaoPrograma::VerificarTabelaIBPT(Tdm& dm) {
  dm.SetStatus("Verificando Tabela IBPT...");
  // Reading the account may raise: the start-up then reports it.
  std::string motivo;
  if (!ConectarFtp(motivo)) {
    // Unlike the program's check, a failed login here shows only a status text, and the reason is
    // not used.
    dm.SetStatus("Erro ao Atualizar IBPT...");
    return;
  }
  const std::string uf = UfEmpresa(dm);
  if (uf.empty()) return;
  const std::string arquivo = ArquivoIBPT(dm, uf);
  const std::string remoto = kPastaIBPT + std::string("TabelaIBPTax") + uf + ".csv";
  const bool existe = std::filesystem::exists(arquivo);
  std::string online;
  // With a table in place the versions decide whether to download. Without one the file is fetched
  // whatever the station's row says.
  if (existe) {
    const std::string local = VersaoLocal(dm, kAppIBPT);
    online = VersaoOnline(kAppIBPT);
    if (local.empty() || online.empty() || CompararVersoes(local, online) >= 0) return;
    dm.SetStatus("Atualizando Tabela IBPT...");
  } else {
    dm.SetStatus("Criando Tabela IBPT...");
    // Asks the server directly instead of through VersaoOnline, which would show a message when
    // nothing is published; only the hash is wanted here, and it may be absent.
    publicada_ = servidor_.Versao(kAppIBPT);
  }

  // Downloaded beside the table, which is replaced only once the copy checks out.
  dm.SetStatus("Baixando Tabela IBPT...");
  const std::string baixado = arquivo + ".download";
  // Baixar has already shown the error, so EAbort only stops the caller's sequence.
  if (!Baixar(dm, remoto, baixado)) throw EAbort();
  const std::string sha256 = publicada_ ? publicada_->Sha256 : std::string();
  if (!sha256.empty() && !Confere(baixado, sha256)) {
    std::filesystem::remove(baixado);
    Erro("A tabela IBPT baixada não confere com a versão publicada e foi descartada.");
    throw EAbort();
  }
  // The rename replaces the old table in one step; until then the old table is untouched, whatever
  // happens to the download.
  std::filesystem::rename(baixado, arquivo);
  // Only this path has called VersaoLocal and filled online, so only here are there a row to
  // update and a version to write.
  if (existe) {
    Registrar(dm, kAppIBPT, online);
    dm.SetStatus("Atualização IBPT Finalizada...");
  }
}

}  // namespace core
