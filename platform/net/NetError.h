#pragma once
// A network operation that did not complete: the message says what was tried
// and why it failed (the transport's own reason text). Never carries secrets.
// The kind tells the failures a user can mend apart from the rest.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace net {

enum class TNetFailure : std::uint8_t {
  Other,
  ServerCertificate,  // the server's certificate did not verify against the trusted authorities
  TrustFile           // the trusted authorities given could not be read
};

class ENetError : public std::runtime_error {
public:
  explicit ENetError(const std::string& mensagem, TNetFailure kind = TNetFailure::Other)
      : std::runtime_error(mensagem), kind_(kind) {}
  TNetFailure Kind() const { return kind_; }

private:
  TNetFailure kind_;
};

}  // namespace net
