#pragma once
// Sends e-mail through an SMTP account. The message is built as MIME (the
// bodies as alternatives, the files as base64 attachments). A password is only
// ever sent over TLS: an account set to no encryption that has credentials
// upgrades with STARTTLS, and a server that cannot do it is refused.

#include "platform/net/MailMessage.h"
#include "platform/net/TlsOptions.h"

#include <string>

namespace net {

enum class TSmtpSecurity {
  None,         // plain SMTP (only without credentials)
  StartTls,     // plain connection upgraded with STARTTLS, required (port 587)
  ImplicitTls,  // TLS from the first byte (port 465)
};

struct TSmtpAccount {
  std::string Host;
  int Port = 587;
  bool Authenticate = true;
  std::string User;
  std::string Password;
  TSmtpSecurity Security = TSmtpSecurity::StartTls;
  TTlsOptions Tls;
  long ConnectTimeoutMs = 10000;
  long TimeoutMs = 120000;  // the whole sending, attachments included
};

class TSmtpClient {
public:
  explicit TSmtpClient(TSmtpAccount account) : account_(std::move(account)) {}

  // Throws ENetError with the reason on a bad message or a failed sending.
  void Send(const TMailMessage& message) const;

  // The header text of one address ("Name" <a@b>, the name encoded when not ASCII).
  static std::string FormatAddress(const TMailAddress& address);
  // A header value in RFC 2047 encoded words when it is not plain ASCII.
  static std::string EncodeHeaderText(const std::string& utf8);

private:
  TSmtpAccount account_;
};

}  // namespace net
