/*
 * Wraps one libcurl transfer: the constructor makes the handle with its shared settings, the Apply
 * methods add TLS, client certificate and time-outs, and Perform runs it. Options go through Set,
 * which turns a refused one into an exception, while Perform turns a failed transfer into a
 * message and a failure kind. The error buffer is a member that libcurl writes into, so the object
 * has to stay in place while the handle lives. The two static helpers build URL parts and need no
 * handle.
 */
#include "platform/net/CurlHandle.h"

#include "platform/net/NetError.h"

#include <cctype>
#include <iostream>
#include <mutex>

namespace net {
namespace {

// libcurl's global set-up must not run twice at once, so the first handle made, on whichever
// thread, does it and the others wait.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only s is lowered, so the suffix must be given in lower case: "LOJA.PFX" matches ".pfx". The
// cast is needed because tolower is undefined for negative values.
bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
  return true;
}

// A certificate held in memory is taken as PKCS#12 whatever File says; one on disk goes by its
// extension, and the rest count as PEM.
bool IsPfx(const TClientCertificate& c) {
  return !c.Data.empty() || EndsWithNoCase(c.File, ".pfx") || EndsWithNoCase(c.File, ".p12");
}

// The failures a user meets on a network, in words; empty for the rest,
// whose transport text stands.
const char* MotivoEmPalavras(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return "o nome do servidor não foi encontrado (confira o endereço e a rede)";
    case CURLE_COULDNT_CONNECT:
      return "o servidor não aceitou a conexão (desligado, endereço ou porta errados, ou bloqueado na rede)";
    case CURLE_OPERATION_TIMEDOUT: return "o servidor não respondeu dentro do tempo de espera";
    case CURLE_GOT_NOTHING: return "o servidor fechou a conexão sem responder";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return "a conexão com o servidor caiu durante a troca de dados";
    case CURLE_SSL_CONNECT_ERROR: return "a conexão segura (TLS) com o servidor não pôde ser estabelecida";
    default: return "";
  }
}

}  // namespace

TCurlHandle::TCurlHandle(const char* protocolos) {
  GlobalInit();
  curl_ = curl_easy_init();
  if (!curl_) throw ENetError("Não foi possível iniciar a biblioteca de rede");
  Set(CURLOPT_ERRORBUFFER, erro_);
  // Keeps libcurl from using signals for time-outs, which would disturb a program with several
  // threads.
  Set(CURLOPT_NOSIGNAL, 1L);
  Set(CURLOPT_PROTOCOLS_STR, protocolos);
  // Redirects start with the same protocol list; a caller can narrow it afterwards, as the HTTP
  // client does.
  Set(CURLOPT_REDIR_PROTOCOLS_STR, protocolos);
}

TCurlHandle::~TCurlHandle() { curl_easy_cleanup(curl_); }

void TCurlHandle::Check(CURLcode code, const char* onde) {
  if (code != CURLE_OK) throw ENetError(std::string("Erro de ") + onde + " da conexão: " + curl_easy_strerror(code));
}

void TCurlHandle::ApplyTls(const TTlsOptions& tls) {
  Set(CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to name the host asked for, besides being signed by a
  // known authority.
  Set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!tls.CaFile.empty()) Set(CURLOPT_CAINFO, tls.CaFile.c_str());
  if (!tls.CaPem.empty()) {
    // Copied by libcurl; the system's authority folder stays in use beside it.
    curl_blob blob{const_cast<char*>(tls.CaPem.data()), tls.CaPem.size(), CURL_BLOB_COPY};
    Set(CURLOPT_CAINFO_BLOB, &blob);
  }
  if (!tls.CaPath.empty()) {
    Set(CURLOPT_CAPATH, tls.CaPath.c_str());
    // A folder alone is the whole trust: the system bundle, which may not be
    // installed, is not asked for.
    if (tls.CaFile.empty()) Set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  }
  const long versao = tls.MinVersion == TTlsVersion::Tls13 ? CURL_SSLVERSION_TLSv1_3 : CURL_SSLVERSION_TLSv1_2;
  // The upper limit sits in separate bits, so it can be or-ed in; it leaves the highest version to
  // the library.
  Set(CURLOPT_SSLVERSION, versao | CURL_SSLVERSION_MAX_DEFAULT);
}

void TCurlHandle::ApplyClientCertificate(const TClientCertificate& c) {
  if (c.Empty()) return;
  Set(CURLOPT_SSLCERTTYPE, IsPfx(c) ? "P12" : "PEM");
  // Data wins when both it and a file are given. The blob is copied, so the caller's certificate
  // need not outlive this call.
  if (!c.Data.empty()) {
    curl_blob blob{const_cast<char*>(c.Data.data()), c.Data.size(), CURL_BLOB_COPY};
    Set(CURLOPT_SSLCERT_BLOB, &blob);
  } else {
    Set(CURLOPT_SSLCERT, c.File.c_str());
  }
  if (!c.KeyFile.empty()) {
    Set(CURLOPT_SSLKEY, c.KeyFile.c_str());
    Set(CURLOPT_SSLKEYTYPE, "PEM");
  }
  if (!c.Password.empty()) Set(CURLOPT_KEYPASSWD, c.Password.c_str());
}

// Zero or less sets nothing, which leaves libcurl's defaults: its own connection limit, and no
// limit on the whole transfer.
void TCurlHandle::ApplyTimeouts(long connectMs, long totalMs) {
  if (connectMs > 0) Set(CURLOPT_CONNECTTIMEOUT_MS, connectMs);
  if (totalMs > 0) Set(CURLOPT_TIMEOUT_MS, totalMs);
}

void TCurlHandle::Perform(const std::string& contexto) {
  // The handle may be used again, and an old message must not be reported for a new failure.
  erro_[0] = '\0';
  const CURLcode code = curl_easy_perform(curl_);
  if (code == CURLE_OK) return;
  // libcurl doesn't fill the buffer for every error; the general text of the code then takes its
  // place.
  std::string motivo = erro_[0] ? erro_ : curl_easy_strerror(code);
  while (!motivo.empty() && (motivo.back() == '\n' || motivo.back() == '\r')) motivo.pop_back();
  // A rejected server certificate and an unreadable authority file get their own kinds, so a
  // caller can tell them apart without reading the message.
  const TNetFailure tipo = code == CURLE_PEER_FAILED_VERIFICATION ? TNetFailure::ServerCertificate
                           : code == CURLE_SSL_CACERT_BADFILE     ? TNetFailure::TrustFile
                                                                  : TNetFailure::Other;
  // The transport's own text goes to the log; the user reads it in words.
  if (const std::string palavras = MotivoEmPalavras(code); !palavras.empty()) {
    std::cerr << "Rede (código " << static_cast<int>(code) << "): " << contexto << ": " << motivo << '\n';
    motivo = palavras;
  }
  throw ENetError(contexto + ": " + motivo, tipo);
}

std::string TCurlHandle::UrlHost(const std::string& host) {
  if (host.empty()) throw ENetError("Servidor não informado");
  // A colon marks an IPv6 address: "::1" becomes "[::1]". Without one, ':' and '%' are refused
  // like '/' or '@', which would end or shift the host part.
  const bool ipv6 = host.find(':') != std::string::npos;
  for (char c : host) {
    const auto u = static_cast<unsigned char>(c);
    const bool ok = std::isalnum(u) || c == '.' || c == '-' || c == '_' || (ipv6 && (c == ':' || c == '%'));
    if (!ok) throw ENetError("Nome de servidor inválido: " + host);
  }
  return ipv6 ? "[" + host + "]" : host;
}

std::string TCurlHandle::EscapePath(const std::string& caminho) {
  std::string saida;
  std::size_t inicio = 0;
  // The bound includes the size itself, so an empty last segment still gets its turn: "a/" keeps
  // its slash and an empty path gives an empty result. "a b/c" becomes "a%20b/c".
  while (inicio <= caminho.size()) {
    std::size_t barra = caminho.find('/', inicio);
    if (barra == std::string::npos) barra = caminho.size();
    const std::string segmento = caminho.substr(inicio, barra - inicio);
    // Encoding alone wouldn't hold these back: the path is decoded again for an FTP command, where
    // a line break would end the command.
    for (char c : segmento)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) throw ENetError("Caminho remoto inválido");
    if (char* esc = curl_easy_escape(nullptr, segmento.c_str(), static_cast<int>(segmento.size()))) {
      saida += esc;
      // The escaped text belongs to libcurl's allocator and has to be returned to it.
      curl_free(esc);
    }
    if (barra < caminho.size()) saida += '/';
    inicio = barra + 1;
  }
  return saida;
}

}  // namespace net
