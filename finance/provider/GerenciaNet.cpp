/*
 * Calls a payment provider's HTTP interface for charges and hands back each reply as JSON text
 * with a "code". ConfigureService has to come first, as it loads the base address, the accepted
 * hosts and the credentials; until it succeeds, requests throw. A request turns an operation name
 * into a method and path, obtains a token if the stored one is missing or expired, sends, and
 * normalises the answer. The token and its expiry are kept in the object and shared by successive
 * requests. EnderecoDoProvedor works apart from that flow, testing a URL against the configured
 * hosts.
 */
#include "finance/provider/GerenciaNet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/crypto/CryptoSupport.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace finance {

namespace {

using nlohmann::json;

// The provider's published addresses, used when the settings file names none.
const std::map<std::string, std::string> kUrlsPadrao = {{"api", "https://api.gerencianet.com.br"},
                                                        {"sandbox", "https://sandbox.gerencianet.com.br"}};
// Each entry stands for the host itself and its subdomains, as EnderecoDoProvedor compares them.
const std::vector<std::string> kHostsBoletoPadrao = {"gerencianet.com.br"};

// A token is renewed this long before the provider's own expiry.
constexpr std::chrono::seconds kFolgaToken{30};

struct TRota {
  const char* Metodo;
  const char* Caminho;  // ":id" stands for the charge
};

// The keys are the operation names GerenciaNetRequest accepts; a name that is not in the table is
// refused. The table is built on the first call and then reused.
const std::map<std::string, TRota>& Rotas() {
  static const std::map<std::string, TRota> rotas = {
      {"payOneStep", {"POST", "/v1/charge/one-step"}},
      {"detailCharge", {"GET", "/v1/charge/:id"}},
      {"cancelCharge", {"PUT", "/v1/charge/:id/cancel"}},
      {"settleCharge", {"PUT", "/v1/charge/:id/settle"}},
      {"resendBillet", {"POST", "/v1/charge/:id/billet/resend"}},
      {"updateBillet", {"PUT", "/v1/charge/:id/billet"}},
  };
  return rotas;
}

bool Https(const std::string& url) { return rtl::StartsText("https://", url); }

// Percent-encodes all but letters, digits and "-._~", so a value stays inside one path segment.
// "/" is 0x2F: the high half gives 2 and the low half 15, hence "%2F".
std::string CodificarSegmento(const std::string& valor) {
  static const char* kHex = "0123456789ABCDEF";
  std::string saida;
  // The bytes are taken as unsigned because isalnum is undefined for negative values and the shift
  // below must give an index from 0 to 15.
  for (unsigned char c : valor) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      saida += static_cast<char>(c);
    } else {
      saida += '%';
      saida += kHex[c >> 4];
      saida += kHex[c & 15];
    }
  }
  return saida;
}

// "id=123\r\n" lines into the route's ":name" segments.
std::string Caminho(const std::string& rota, const std::string& parametros) {
  std::string caminho = rota;
  // With "id=123" the route "/v1/charge/:id/cancel" becomes "/v1/charge/123/cancel". Lines without
  // "=" are skipped, the empty one after a final line break included, and a segment with no
  // matching line stays in the path as written.
  for (const std::string& linha : rtl::Split(rtl::ReplaceAll(parametros, "\r\n", "\n"), '\n')) {
    const std::size_t igual = linha.find('=');
    if (igual == std::string::npos) continue;
    caminho = rtl::ReplaceAll(caminho, ":" + linha.substr(0, igual), CodificarSegmento(linha.substr(igual + 1)));
  }
  return caminho;
}

// Every reply is a JSON object with a "code": the provider's own replies
// carry one; an answer without one (an OAuth error, a proxy's page) gets the
// HTTP status as its code, so that no failure reads as a success.
std::string Normalizar(const net::THttpResponse& resposta) {
  // With exceptions off, an unreadable body gives a discarded value that is not an object, so it
  // follows the same way as an HTML page.
  json corpo = json::parse(resposta.Body, nullptr, false);
  if (corpo.is_object() && corpo.contains("code")) return resposta.Body;
  // A page sent with status 502 becomes an object with error "http_error", description "HTTP 502"
  // and code 502. An object that merely lacks a code keeps its own fields and gains the status.
  if (!corpo.is_object()) {
    corpo = json{{"error", "http_error"}, {"error_description", "HTTP " + std::to_string(resposta.Status)}};
  }
  corpo["code"] = resposta.Status;
  return corpo.dump();
}

}  // namespace

TGerenciaNet::TGerenciaNet(net::THttpOptions opcoes, std::string pastaDados, TRelogio relogio)
    : opcoes_(std::move(opcoes)), pastaDados_(std::move(pastaDados)), relogio_(std::move(relogio)) {}

// The object counts as configured only after the settings were read: if LerConfiguracao throws,
// requests stay blocked. The old token goes first, since it belongs to the previous credentials
// and environment.
void TGerenciaNet::ConfigureService(const std::string& clientId, const std::string& clientSecret,
                                    const std::string& ambiente, const std::string& arquivoConfiguracao) {
  configurado_ = false;
  token_.clear();
  LerConfiguracao(arquivoConfiguracao, ambiente);
  clientId_ = clientId;
  clientSecret_ = clientSecret;
  configurado_ = true;
}

void TGerenciaNet::LerConfiguracao(const std::string& arquivo, const std::string& ambiente) {
  if (!kUrlsPadrao.count(ambiente)) throw std::invalid_argument("Ambiente do provedor desconhecido: " + ambiente);
  // Only a plain file name is accepted, so that joining it to the data folder cannot lead outside
  // that folder.
  if (arquivo.find_first_of("/\\") != std::string::npos || arquivo == "..")
    throw std::invalid_argument("O arquivo de configuração do provedor deve estar na pasta de dados");
  // The defaults are set before the file is looked at, so no file, or one without these entries,
  // leaves them in force.
  urlBase_ = kUrlsPadrao.at(ambiente);
  hostsBoleto_ = kHostsBoletoPadrao;
  const std::string pasta = pastaDados_.empty() ? rtl::DataFolder() : pastaDados_;
  const std::filesystem::path caminho = std::filesystem::path(pasta) / arquivo;
  // The empty name needs its own test: joined to the folder it gives the folder itself, which
  // exists.
  if (arquivo.empty() || !std::filesystem::exists(caminho)) return;

  std::ifstream entrada(caminho);
  std::stringstream texto;
  texto << entrada.rdbuf();
  const json configuracao = json::parse(texto.str(), nullptr, false);
  if (!configuracao.is_object()) throw std::runtime_error("O arquivo " + arquivo + " não é um JSON válido");
  if (configuracao.contains("url") && configuracao["url"].contains(ambiente)) {
    const json& url = configuracao["url"][ambiente];
    // The credentials and the token travel to this address, so plain HTTP is refused.
    if (!url.is_string() || !Https(url.get<std::string>()))
      throw std::runtime_error("O endereço do provedor em " + arquivo + " deve começar por https://");
    // The routes begin with "/", so the slashes at the end are dropped to avoid a double one.
    urlBase_ = url.get<std::string>();
    while (!urlBase_.empty() && urlBase_.back() == '/') urlBase_.pop_back();
  }
  if (configuracao.contains("boleto_hosts") && configuracao["boleto_hosts"].is_array()) {
    // The list in the file replaces the default one instead of adding to it; an empty list makes
    // EnderecoDoProvedor refuse every URL. Entries are stored in lower case because the host is
    // lowered before the comparison.
    hostsBoleto_.clear();
    for (const json& host : configuracao["boleto_hosts"])
      if (host.is_string()) hostsBoleto_.push_back(rtl::LowerCase(host.get<std::string>()));
  }
}

bool TGerenciaNet::GerenciaNetTokenExpired() const { return token_.empty() || relogio_() >= validade_; }

net::THttpResponse TGerenciaNet::Enviar(const std::string& metodo, const std::string& caminho,
                                        const std::string& corpo) const {
  net::THttpRequest pedido{metodo, urlBase_ + caminho, {{"Accept", "application/json"}}, corpo};
  // After a failed authorization there is no token, and the request goes out without this header.
  if (!token_.empty()) pedido.Headers.emplace_back("Authorization", "Bearer " + token_);
  if (!corpo.empty()) pedido.Headers.emplace_back("Content-Type", "application/json");
  return net::THttpClient(opcoes_).Send(pedido);
}

// Exchanges the credentials for a token. The old one is cleared at the start, so any failure
// leaves none and GerenciaNetTokenExpired returns true. A network error counts as a refusal and
// returns false.
bool TGerenciaNet::Autorizar() {
  token_.clear();
  const std::string credenciais = clientId_ + ":" + clientSecret_;
  const std::string basico =
      core::crypto::Base64Encode(core::crypto::Bytes(credenciais.begin(), credenciais.end()));
  net::THttpRequest pedido{"POST",
                           urlBase_ + "/v1/authorize",
                           {{"Authorization", "Basic " + basico}, {"Content-Type", "application/json"}},
                           R"({"grant_type":"client_credentials"})"};
  net::THttpResponse resposta;
  try {
    resposta = net::THttpClient(opcoes_).Send(pedido);
  } catch (const net::ENetError&) {
    return false;
  }
  const json corpo = json::parse(resposta.Body, nullptr, false);
  // The order matters: each test makes the next one valid, as reading a missing key of a constant
  // JSON object is undefined.
  if (resposta.Status != 200 || !corpo.is_object() || !corpo.contains("access_token") ||
      !corpo["access_token"].is_string() || corpo["access_token"].get<std::string>().empty())
    return false;
  // A missing or non-integer lifetime counts as 0: the token serves the request that asked for it,
  // and the next request authorizes again.
  const long long segundos =
      corpo.contains("expires_in") && corpo["expires_in"].is_number_integer() ? corpo["expires_in"].get<long long>() : 0;
  token_ = corpo["access_token"];
  // A lifetime of 600 seconds is used for 570; one of 20 would give -10 and is raised to 0.
  validade_ = relogio_() + std::max(std::chrono::seconds(segundos) - kFolgaToken, std::chrono::seconds(0));
  return true;
}

std::string TGerenciaNet::GerenciaNetAuthorize() {
  if (!configurado_) return "Fail to connect";
  return Autorizar() ? "Connected" : "Fail to connect";
}

std::string TGerenciaNet::GerenciaNetRequest(const std::string& endpoint, const std::string& parametros,
                                             const std::string& corpo) {
  if (!configurado_) throw core::EProvedorNaoConfigurado();
  const auto rota = Rotas().find(endpoint);
  if (rota == Rotas().end()) throw std::invalid_argument("Operação do provedor desconhecida: " + endpoint);
  const std::string caminho = Caminho(rota->second.Caminho, parametros);
  // The result is not checked here: without a token the request is still sent, and the provider's
  // refusal comes back to the caller as a normal reply.
  if (GerenciaNetTokenExpired()) Autorizar();
  // Unlike in Autorizar, a network error is not caught here and reaches the caller as an
  // exception.
  net::THttpResponse resposta = Enviar(rota->second.Metodo, caminho, corpo);
  // A token the provider dropped before its time: one new token, one retry.
  if (resposta.Status == 401 && Autorizar()) resposta = Enviar(rota->second.Metodo, caminho, corpo);
  return Normalizar(resposta);
}

// Tells whether an https URL points to a configured host or one of its subdomains. The port is cut
// off and plays no part in the comparison.
bool TGerenciaNet::EnderecoDoProvedor(const std::string& url) const {
  const std::string esquema = "https://";
  if (!rtl::StartsText(esquema, url)) return false;
  const std::string resto = url.substr(esquema.size());
  const std::string autoridade = rtl::LowerCase(resto.substr(0, resto.find_first_of("/?#\\")));
  // Text before "@" is user information and the real host comes after it, so such an address is
  // refused rather than interpreted.
  if (autoridade.empty() || autoridade.find('@') != std::string::npos) return false;
  const std::string host = autoridade.substr(0, autoridade.find(':'));
  if (host.empty() || host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-") != std::string::npos)
    return false;
  // A longer host must end with the entry and have a dot just before it. For "gerencianet.com.br",
  // 18 characters, "api.gerencianet.com.br" has 22 and position 3 is a dot, so it passes;
  // "xgerencianet.com.br" has "x" at position 0 and does not. The size test comes first to keep
  // the subtractions from wrapping around.
  return std::any_of(hostsBoleto_.begin(), hostsBoleto_.end(), [&host](const std::string& permitido) {
    return host == permitido ||
           (host.size() > permitido.size() && host.compare(host.size() - permitido.size(), permitido.size(), permitido) == 0 &&
            host[host.size() - permitido.size() - 1] == '.');
  });
}

}  // namespace finance
