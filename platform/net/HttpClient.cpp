#include "platform/net/HttpClient.h"

#include "platform/net/CurlHandle.h"
#include "platform/net/NetError.h"
#include "platform/net/Url.h"

#include <cctype>
#include <memory>

namespace net {
namespace {

// An answer larger than this is not a web-service reply; it is cut off as an error.
constexpr std::size_t kMaxResposta = 128u << 20;

struct TCorpo {
  std::string* destino;
  bool excedeu = false;
};

std::size_t Receber(char* dados, std::size_t tamanho, std::size_t n, void* user) {
  auto* corpo = static_cast<TCorpo*>(user);
  const std::size_t total = tamanho * n;
  if (corpo->destino->size() + total > kMaxResposta) {
    corpo->excedeu = true;
    return 0;
  }
  corpo->destino->append(dados, total);
  return total;
}

// Header names are tokens and values carry no line breaks, so no request can
// be made to carry headers or a body of someone else's choosing.
void CheckHeader(const std::string& nome, const std::string& valor) {
  bool ok = !nome.empty();
  for (char c : nome)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') ok = false;
  for (char c : valor)
    if (c == '\r' || c == '\n' || c == '\0') ok = false;
  if (!ok) throw ENetError("Cabeçalho HTTP inválido: " + nome);
}

// The address as shown in messages: no user part and no query, where tokens travel.
std::string EnderecoVisivel(const std::string& url) {
  std::string visivel = url.substr(0, url.find_first_of("?#"));
  const std::size_t esquema = visivel.find("://");
  const std::size_t inicio = esquema == std::string::npos ? 0 : esquema + 3;
  const std::size_t arroba = visivel.find('@', inicio);
  if (arroba != std::string::npos && arroba < visivel.find('/', inicio)) visivel.erase(inicio, arroba + 1 - inicio);
  return visivel;
}

// Credentials the request carries by itself (an Authorization header, a user
// in the address, a client certificate, a secret its caller marks), which
// plain http:// would show to anyone on the way: such a request goes to
// https:// addresses only.
bool HasOwnCredentials(const THttpRequest& request, const THttpOptions& options) {
  if (request.CarriesSecret || !options.Certificate.Empty()) return true;
  for (const auto& [nome, valor] : request.Headers) {
    std::string minusculo = nome;
    for (char& c : minusculo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (minusculo == "authorization") return true;
  }
  const std::size_t esquema = request.Url.find("://");
  const std::size_t inicio = esquema == std::string::npos ? 0 : esquema + 3;
  const std::size_t arroba = request.Url.find('@', inicio);
  return arroba != std::string::npos && arroba < request.Url.find_first_of("/?#", inicio);
}

struct TSlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

THttpResponse THttpClient::Get(const std::string& url, const THttpHeaders& headers) const {
  return Send({"GET", url, headers, {}});
}

THttpResponse THttpClient::Post(const std::string& url, const std::string& body, const std::string& contentType,
                                const THttpHeaders& headers) const {
  THttpRequest request{"POST", url, headers, body};
  request.Headers.emplace_back("Content-Type", contentType);
  return Send(request);
}

THttpResponse THttpClient::Send(const THttpRequest& request) const {
  if (request.Method != "GET" && request.Method != "POST" && request.Method != "PUT")
    throw ENetError("Método HTTP não suportado: " + request.Method);
  if (request.Url.empty()) throw ENetError("Endereço HTTP não informado");
  if (!IsHttpsUrl(request.Url) && HasOwnCredentials(request, options_))
    throw ENetError("Endereço recusado: " + EnderecoVisivel(request.Url) +
                    " não é https://, e credenciais só são enviadas por HTTPS");

  TCurlHandle curl("http,https");
  curl.Set(CURLOPT_URL, request.Url.c_str());
  curl.ApplyTls(options_.Tls);
  curl.ApplyClientCertificate(options_.Certificate);
  curl.ApplyTimeouts(options_.ConnectTimeoutMs, options_.TimeoutMs);
  curl.Set(CURLOPT_PROXY, options_.Proxy.c_str());
  if (!options_.Proxy.empty() && !options_.ProxyUser.empty()) {
    curl.Set(CURLOPT_PROXYUSERNAME, options_.ProxyUser.c_str());
    curl.Set(CURLOPT_PROXYPASSWORD, options_.ProxyPassword.c_str());
  }
  curl.Set(CURLOPT_ACCEPT_ENCODING, "");  // whatever compression libcurl can undo
  if (options_.FollowRedirects) {
    curl.Set(CURLOPT_FOLLOWLOCATION, 1L);
    curl.Set(CURLOPT_MAXREDIRS, 10L);
    curl.Set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  }
  if (!options_.CookieFile.empty()) {
    curl.Set(CURLOPT_COOKIEFILE, options_.CookieFile.c_str());
    curl.Set(CURLOPT_COOKIEJAR, options_.CookieFile.c_str());
  }

  std::unique_ptr<curl_slist, TSlistDeleter> lista;
  for (const auto& [nome, valor] : request.Headers) {
    CheckHeader(nome, valor);
    const std::string linha = valor.empty() ? nome + ";" : nome + ": " + valor;
    curl_slist* nova = curl_slist_append(lista.get(), linha.c_str());
    if (!nova) throw ENetError("Memória insuficiente para o cabeçalho HTTP");
    lista.release();
    lista.reset(nova);
  }
  // libcurl would otherwise answer "100 Continue" waits on large SOAP posts.
  curl_slist* semExpect = curl_slist_append(lista.get(), "Expect:");
  if (!semExpect) throw ENetError("Memória insuficiente para o cabeçalho HTTP");
  lista.release();
  lista.reset(semExpect);
  curl.Set(CURLOPT_HTTPHEADER, lista.get());

  if (request.Method != "GET") {
    // A PUT goes out like a POST with its own method name, so its body is
    // sent from memory as well.
    curl.Set(CURLOPT_POST, 1L);
    curl.Set(CURLOPT_POSTFIELDS, request.Body.data());
    curl.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    if (request.Method == "PUT") curl.Set(CURLOPT_CUSTOMREQUEST, "PUT");
  }

  THttpResponse response;
  TCorpo corpo{&response.Body};
  curl.Set(CURLOPT_WRITEFUNCTION, &Receber);
  curl.Set(CURLOPT_WRITEDATA, &corpo);
  try {
    curl.Perform("Falha na requisição a " + EnderecoVisivel(request.Url));
  } catch (const ENetError&) {
    if (corpo.excedeu) throw ENetError("Resposta de " + EnderecoVisivel(request.Url) + " excede o tamanho aceito");
    throw;
  }
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.Status);
  const char* tipo = nullptr;
  if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo) response.ContentType = tipo;
  const char* endereco = nullptr;
  if (curl_easy_getinfo(curl.get(), CURLINFO_EFFECTIVE_URL, &endereco) == CURLE_OK && endereco)
    response.EffectiveUrl = endereco;
  return response;
}

}  // namespace net
