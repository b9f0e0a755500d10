#pragma once
// FTP downloads in passive binary mode, with the progress of the transfer. The
// control and data connections are encrypted (explicit FTPS) unless the account
// is set to plain FTP; a server that cannot encrypt is then refused rather than
// sent the password in the clear.

#include "platform/net/TlsOptions.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace net {

enum class TFtpSecurity { Tls, None };

struct TFtpOptions {
  std::string Host;
  int Port = 21;
  std::string User;
  std::string Password;
  TFtpSecurity Security = TFtpSecurity::Tls;
  TTlsOptions Tls;
  long ConnectTimeoutMs = 10000;
  long StallTimeoutMs = 30000;  // a transfer with no byte for this long is given up
};

// Bytes received so far and the file's size (0 while the server has not said it).
using TFtpProgress = std::function<void(std::uint64_t received, std::uint64_t total)>;

class TFtpClient {
public:
  explicit TFtpClient(TFtpOptions options) : options_(std::move(options)) {}

  // Logs in and out: checks that the server and the account answer.
  void Connect() const;

  // Downloads `remotePath` (relative to the login folder) into `localFile`. The
  // file is written beside it under a temporary name and takes its place only
  // when complete, so a failed download leaves any previous file as it was.
  void Download(const std::string& remotePath, const std::filesystem::path& localFile,
                const TFtpProgress& progress = {}) const;

private:
  std::string Url(const std::string& remotePath) const;
  void Configure(class TCurlHandle& curl) const;

  TFtpOptions options_;
};

}  // namespace net
