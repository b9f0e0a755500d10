/*
 * Builds throwaway certificates with OpenSSL for the TLS tests. MakeSelfSigned creates a key and a
 * signed certificate, and returns them both as PEM text and as files. MakePfx and HashedName start
 * from that PEM text, parse it again and derive a PFX or a CA folder file name. OpenSSL objects
 * are held by owning pointers, except for two short-lived ones freed by hand.
 */
#include "platform/net/tests/TestCertificates.h"

#include "platform/rtl/FreeWith.h"
#include "tests/TestSupport.h"

#include <cstdio>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace net::testing {
namespace {

using TKey = rtl::TOwnedBy<EVP_PKEY, EVP_PKEY_free>;
using TCert = rtl::TOwnedBy<X509, X509_free>;
using TBio = rtl::TOwnedBy<BIO, BIO_free_all>;

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The certificate is passed as both issuer and subject, as fits a self-signed one. X509_add_ext
// stores a copy, so the extension is freed here.
void AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Require(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// The pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO goes.
// Using the length keeps zero bytes, which a PFX may contain.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(n));
}

TKey ReadKey(const std::string& pem) {
  TBio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return TKey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

TCert ReadCert(const std::string& pem) {
  TBio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return TCert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

}  // namespace

TTestCertificate MakeSelfSigned(const std::filesystem::path& dir, const std::string& prefix,
                                const std::string& commonName, const std::string& altNames) {
  TKey key(EVP_EC_gen("P-256"));
  Require(key != nullptr, "key");
  TCert cert(X509_new());
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  static long serial = 1000;
  // The counter is shared by the calls in one process, so the first certificate gets 1001 and the
  // next 1002.
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
  // Valid from an hour ago until a day from now, which leaves room for small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                             -1, -1, 0);
  // The issuer name is copied from the subject, so the common name must already be in place.
  X509_set_issuer_name(cert.get(), name);
  X509_set_pubkey(cert.get(), key.get());
  // CA:TRUE lets the certificate act as the trusted root for itself.
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(cert.get(), NID_ext_key_usage, "serverAuth,clientAuth");
  if (!altNames.empty()) AddExtension(cert.get(), NID_subject_alt_name, altNames);
  // Signing comes last because the signature covers everything set above. X509_sign returns the
  // signature's size, or 0 on failure.
  Require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");

  TTestCertificate out;
  TBio certBio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(certBio.get(), cert.get());
  out.CertPem = BioText(certBio.get());
  TBio keyBio(BIO_new(BIO_s_mem()));
  // No cipher is given, so the key is written unencrypted and can be read without a password.
  PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  out.KeyPem = BioText(keyBio.get());
  out.CertFile = dir / (prefix + ".crt");
  out.KeyFile = dir / (prefix + ".key");
  testing_support::WriteFile(out.CertFile, out.CertPem);
  testing_support::WriteFile(out.KeyFile, out.KeyPem);
  return out;
}

std::string MakePfx(const TTestCertificate& certificate, const std::string& password) {
  TKey key = ReadKey(certificate.KeyPem);
  TCert cert = ReadCert(certificate.CertPem);
  // The zeros leave the algorithms and iteration counts to the library's defaults.
  PKCS12* p12 = PKCS12_create(password.c_str(), "cliente", key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0);
  Require(p12 != nullptr, "pkcs12");
  TBio bio(BIO_new(BIO_s_mem()));
  i2d_PKCS12_bio(bio.get(), p12);
  PKCS12_free(p12);
  return BioText(bio.get());
}

std::string HashedName(const TTestCertificate& certificate) {
  TCert cert = ReadCert(certificate.CertPem);
  char name[32];
  // OpenSSL finds a certificate in a CA folder by its subject's hash, in eight hex digits; ".0"
  // marks the first one with that hash.
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert.get()));
  return name;
}

}  // namespace net::testing
