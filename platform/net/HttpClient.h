#pragma once
// HTTP(S) requests: GET, POST and PUT with headers and a body, the server's
// certificate verified, an optional client certificate (mutual TLS, as the
// tax-authority services require), a proxy and time-outs. Any answer the
// server gives, also 4xx and 5xx (SOAP faults come as 500), is returned;
// only a request that got no answer throws ENetError with the reason.

#include "platform/net/TlsOptions.h"

#include <string>
#include <utility>
#include <vector>

namespace net {

using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct THttpOptions {
  TTlsOptions Tls;
  TClientCertificate Certificate;
  std::string Proxy;  // "host:port"; empty: no proxy (the environment's is not used)
  std::string ProxyUser;
  std::string ProxyPassword;
  long ConnectTimeoutMs = 10000;
  long TimeoutMs = 30000;  // the whole request
  // Redirects are followed (to https:// addresses only) when set; the
  // response then tells the address it came from.
  bool FollowRedirects = false;
  // A file that keeps the session's cookies between requests (read before
  // and written after each); empty: no cookies.
  std::string CookieFile;
};

struct THttpRequest {
  std::string Method = "GET";  // "GET", "POST" or "PUT"
  std::string Url;             // http:// or https:// only
  THttpHeaders Headers;
  std::string Body;
  // The address or the body holds a secret of the service's own protocol (an
  // access key as a query parameter): like Authorization, https:// only.
  bool CarriesSecret = false;
};

struct THttpResponse {
  long Status = 0;
  std::string Body;
  std::string ContentType;
  std::string EffectiveUrl;  // the address that answered (after redirects)
};

class THttpClient {
public:
  explicit THttpClient(THttpOptions options = {}) : options_(std::move(options)) {}

  THttpResponse Get(const std::string& url, const THttpHeaders& headers = {}) const;
  THttpResponse Post(const std::string& url, const std::string& body, const std::string& contentType,
                     const THttpHeaders& headers = {}) const;
  THttpResponse Send(const THttpRequest& request) const;

  const THttpOptions& Options() const { return options_; }

private:
  THttpOptions options_;
};

}  // namespace net
