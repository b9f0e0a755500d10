#pragma once
// One libcurl easy handle with the settings every client of this folder shares:
// no signals, the allowed protocols, TLS verification, time-outs, and the reason
// text of a failure.

#include "platform/net/TlsOptions.h"

#include <curl/curl.h>
#include <string>

namespace net {

class TCurlHandle {
public:
  explicit TCurlHandle(const char* protocolos);
  ~TCurlHandle();
  TCurlHandle(const TCurlHandle&) = delete;
  TCurlHandle& operator=(const TCurlHandle&) = delete;

  CURL* get() const { return curl_; }

  template <typename T>
  void Set(CURLoption option, T value) {
    Check(curl_easy_setopt(curl_, option, value), "configuração");
  }

  void ApplyTls(const TTlsOptions& tls);
  void ApplyClientCertificate(const TClientCertificate& certificado);
  void ApplyTimeouts(long connectMs, long totalMs);

  // Runs the transfer; throws ENetError "<context>: <reason>" on failure.
  void Perform(const std::string& contexto);

  // "host" as a URL authority part (IPv6 addresses in brackets); throws on
  // names that could change the URL's meaning.
  static std::string UrlHost(const std::string& host);
  // Each segment percent-encoded, the slashes kept.
  static std::string EscapePath(const std::string& caminho);

private:
  void Check(CURLcode code, const char* onde);

  CURL* curl_;
  char erro_[CURL_ERROR_SIZE] = {};
};

}  // namespace net
