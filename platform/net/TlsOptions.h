#pragma once
// TLS settings shared by the HTTP, FTP and SMTP clients. Peer verification is
// always on (certificate chain and host name); there is no setting to turn it off.

#include <string>

namespace net {

enum class TTlsVersion { Tls12, Tls13 };  // the oldest version accepted

struct TTlsOptions {
  std::string CaFile;  // PEM bundle of trusted authorities, besides the system's
  std::string CaPath;  // folder of hashed PEM certificates (as made by c_rehash)
  std::string CaPem;   // PEM text of trusted authorities, besides the system's (see TrustStore.h)
  TTlsVersion MinVersion = TTlsVersion::Tls12;
};

// The client's certificate for mutual TLS: a PFX (PKCS#12) file or its bytes, or
// a PEM certificate with its PEM key. A file whose name ends in ".pfx" or ".p12"
// is read as PFX; `Data` always is.
struct TClientCertificate {
  std::string File;
  std::string Data;
  std::string KeyFile;   // PEM key, when not inside `File`
  std::string Password;  // of the PFX or of the key

  bool Empty() const { return File.empty() && Data.empty(); }
};

}  // namespace net
