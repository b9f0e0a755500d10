#pragma once
// Certificates made by the tests with OpenSSL: self-signed, for the loopback
// servers and for the client side of mutual TLS.

#include <filesystem>
#include <string>

namespace net::testing {

struct TTestCertificate {
  std::string CertPem;
  std::string KeyPem;
  std::filesystem::path CertFile;
  std::filesystem::path KeyFile;
};

// A self-signed certificate for `commonName` whose subject names are `altNames`
// ("DNS:localhost,IP:127.0.0.1"), written as <prefix>.crt and <prefix>.key in `dir`.
TTestCertificate MakeSelfSigned(const std::filesystem::path& dir, const std::string& prefix,
                                const std::string& commonName, const std::string& altNames);

// The certificate and key as a PFX (PKCS#12) file's bytes.
std::string MakePfx(const TTestCertificate& certificate, const std::string& password);

// The file name under which a CA folder holds the certificate ("<hash>.0").
std::string HashedName(const TTestCertificate& certificate);

}  // namespace net::testing
