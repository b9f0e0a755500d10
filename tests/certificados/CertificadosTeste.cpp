/*
 * Makes keys and X.509 certificates with OpenSSL and hands them out both in memory and as files.
 * Each public function keeps one chain in a local static, so it is built on the first call and the
 * same object is returned afterwards. Cadeia does the work: it makes a key, has NovoCertificado
 * sign a certificate with the CA's key, packs the PFX and PEM forms and writes them to the folder
 * of the process. Two CAs, also built on first use, are shared by the chains, which is what makes
 * some of them trust the same root and others not.
 */
#include "tests/certificados/CertificadosTeste.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

#include "platform/rtl/FreeWith.h"
#include "tests/TestSupport.h"

namespace testing_support {

namespace {

using Chave = rtl::TOwnedBy<EVP_PKEY, EVP_PKEY_free>;
using Certificado = rtl::TOwnedBy<X509, X509_free>;

// Turns a failed OpenSSL step into an exception that names the step.
void Exigir(bool ok, const char* passo) {
  if (!ok) throw std::runtime_error(std::string("certificado de teste: ") + passo);
}

Chave NovaChave() {
  Chave k(EVP_RSA_gen(2048));
  Exigir(k != nullptr, "chave RSA");
  return k;
}

void Extensao(X509* cert, X509* emissor, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context tells OpenSSL which certificates are issuer and subject, for values computed from
  // them, such as the "hash" key identifier.
  X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  Exigir(ext != nullptr && X509_add_ext(cert, ext, -1) == 1, "extensão");
  // X509_add_ext stores a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// A certificate for `nome`, signed by `chaveEmissor` (itself when no issuer is given).
Certificado NovoCertificado(const std::string& nome, EVP_PKEY* chave, X509* emissor, EVP_PKEY* chaveEmissor,
                            long serie, long diasInicio, long diasFim, bool ca, const char* nomesServidor = nullptr) {
  Certificado cert(X509_new());
  X509* c = cert.get();
  // The encoded version counts from zero: 2 means X.509 v3, the version that allows extensions.
  Exigir(X509_set_version(c, 2) == 1, "versão");
  ASN1_INTEGER_set(X509_get_serialNumber(c), serie);
  // Days are offsets from now, turned into seconds: -1 gives -86400, so the certificate is already
  // valid since yesterday.
  X509_gmtime_adj(X509_getm_notBefore(c), diasInicio * 86400);
  X509_gmtime_adj(X509_getm_notAfter(c), diasFim * 86400);
  X509_set_pubkey(c, chave);
  X509_NAME* sujeito = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(sujeito, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(sujeito, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("ICP-Teste"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(nome.c_str()), -1,
                             -1, 0);
  // Without an issuer the certificate names itself. The subject must be complete by now, because
  // its name is copied here.
  X509_set_issuer_name(c, emissor ? X509_get_subject_name(emissor) : sujeito);
  X509* de = emissor ? emissor : c;
  // Three profiles: a CA that may sign certificates, a server with its host names, and otherwise a
  // client certificate. With ca set, nomesServidor is ignored.
  if (ca) {
    Extensao(c, de, NID_basic_constraints, "critical,CA:TRUE");
    Extensao(c, de, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else if (nomesServidor) {
    Extensao(c, de, NID_basic_constraints, "critical,CA:FALSE");
    Extensao(c, de, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    Extensao(c, de, NID_ext_key_usage, "serverAuth");
    Extensao(c, de, NID_subject_alt_name, nomesServidor);
  } else {
    Extensao(c, de, NID_basic_constraints, "critical,CA:FALSE");
    Extensao(c, de, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment");
    Extensao(c, de, NID_ext_key_usage, "clientAuth,emailProtection");
  }
  // The identifier is a hash of the public key, so the key must already be set.
  Extensao(c, de, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers all the fields and extensions set above.
  Exigir(X509_sign(c, chaveEmissor, EVP_sha256()) > 0, "assinatura");
  return cert;
}

std::string Pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* dados = nullptr;
  // The memory still belongs to the BIO, so the text is copied out before BIO_free.
  const long n = BIO_get_mem_data(bio, &dados);
  std::string texto(dados, static_cast<std::size_t>(n));
  BIO_free(bio);
  return texto;
}

std::string Pem(EVP_PKEY* chave) {
  BIO* bio = BIO_new(BIO_s_mem());
  // With no cipher given, the key is written unencrypted and can be loaded without a password.
  PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio, &dados);
  std::string texto(dados, static_cast<std::size_t>(n));
  BIO_free(bio);
  return texto;
}

std::string Pfx(X509* cert, EVP_PKEY* chave, X509* ca, const std::string& senha) {
  STACK_OF(X509)* cadeia = sk_X509_new_null();
  sk_X509_push(cadeia, ca);
  PKCS12* p12 = PKCS12_create(senha.c_str(), "certificado", chave, cert, cadeia, 0, 0, 0, 0, 0);
  // Frees only the list; the CA certificate in it stays with the caller.
  sk_X509_free(cadeia);
  Exigir(p12 != nullptr, "PFX");
  unsigned char* der = nullptr;
  // Given a null pointer, i2d_PKCS12 allocates the buffer itself, hence the OPENSSL_free below.
  const int n = i2d_PKCS12(p12, &der);
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(n));
  OPENSSL_free(der);
  PKCS12_free(p12);
  return bytes;
}

// The folder of the run's certificate files, removed when the process ends.
const TempDir& Pasta() {
  static const TempDir pasta;
  return pasta;
}

struct TCa {
  Chave chave;
  Certificado cert;
};

TCa NovaCa(const std::string& nome) {
  TCa ca{NovaChave(), nullptr};
  // Self-signed: no issuer is passed and the CA's own key signs. It is valid from yesterday for
  // 3650 days ahead, longer than the chains below it.
  ca.cert = NovoCertificado(nome, ca.chave.get(), nullptr, ca.chave.get(), 1, -1, 3650, true);
  return ca;
}

TCadeiaTeste Cadeia(const TCa& ca, const std::string& prefixo, const std::string& cnpj, long inicio, long fim,
                    const char* nomesServidor = nullptr) {
  TCadeiaTeste r;
  r.CNPJ = cnpj;
  r.Senha = "senha-de-teste-" + prefixo;
  Chave chave = NovaChave();
  // Server names decide the kind of certificate here and again in NovoCertificado; the subject
  // carries the CNPJ only for a company.
  const std::string nome = nomesServidor ? "servidor de teste" : "EMPRESA TESTE LTDA:" + cnpj;
  Certificado cert = NovoCertificado(nome, chave.get(), ca.cert.get(), ca.chave.get(),
                                     0x5A17 + static_cast<long>(prefixo.size()), inicio, fim, false, nomesServidor);
  r.Pfx = Pfx(cert.get(), chave.get(), ca.cert.get(), r.Senha);
  r.CertPem = Pem(cert.get());
  r.KeyPem = Pem(chave.get());
  r.CaPem = Pem(ca.cert.get());
  r.PastaArquivos = Pasta().Path().string();
  // File names come from the prefix, so each chain needs its own or it would overwrite another's
  // files.
  r.ArquivoPfx = Pasta().File(prefixo + ".pfx");
  r.ArquivoCertPem = Pasta().File(prefixo + "-cert.pem");
  r.ArquivoKeyPem = Pasta().File(prefixo + "-key.pem");
  r.ArquivoCaPem = Pasta().File(prefixo + "-ca.pem");
  WriteFile(r.ArquivoPfx, r.Pfx);
  WriteFile(r.ArquivoCertPem, r.CertPem);
  WriteFile(r.ArquivoKeyPem, r.KeyPem);
  WriteFile(r.ArquivoCaPem, r.CaPem);
  return r;
}

const TCa& CaPadrao() {
  static const TCa ca = NovaCa("AC TESTE RAIZ");
  return ca;
}

const TCa& CaOutra() {
  static const TCa ca = NovaCa("AC TESTE OUTRA");
  return ca;
}

}  // namespace

const TCadeiaTeste& CadeiaTeste() {
  static const TCadeiaTeste c = Cadeia(CaPadrao(), "empresa", "11222333000181", -1, 365);
  return c;
}

const TCadeiaTeste& OutraCadeiaTeste() {
  static const TCadeiaTeste c = Cadeia(CaOutra(), "outra", "11444777000161", -1, 365);
  return c;
}

const TCadeiaTeste& CadeiaVencida() {
  // Valid from 400 days ago until 35 days ago, so only the dates set it apart from a usable
  // company certificate.
  static const TCadeiaTeste c = Cadeia(CaPadrao(), "vencida", "11222333000181", -400, -35);
  return c;
}

const TCadeiaTeste& ServidorTeste() {
  static const TCadeiaTeste c = Cadeia(CaPadrao(), "servidor", "", -1, 365, "IP:127.0.0.1,DNS:localhost");
  return c;
}

const TCadeiaTeste& ServidorNaoConfiavel() {
  // Same names and dates as ServidorTeste, so a client that trusts the default CA has just the
  // issuer to refuse.
  static const TCadeiaTeste c = Cadeia(CaOutra(), "servidor-outra-ac", "", -1, 365, "IP:127.0.0.1,DNS:localhost");
  return c;
}

const TCadeiaTeste& ServidorOutroNome() {
  // Trusted CA and valid dates: only the host name check can fail against localhost.
  static const TCadeiaTeste c = Cadeia(CaPadrao(), "servidor-outro-nome", "", -1, 365, "DNS:sefaz.invalid");
  return c;
}

}  // namespace testing_support
