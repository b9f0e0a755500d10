/*
 * Loads the digital certificate, signs and verifies fiscal XML with it, and posts requests to the
 * web services over TLS. The PFX is opened on first use and cached; changing its file, data or
 * password drops the cache, so the next use loads it again. Signing hashes the canonical form of
 * one element, builds SignedInfo around that digest, signs it and splices the Signature block into
 * the original text, without writing the XML out again. Verification parses the document and
 * repeats both steps: the digest of the element, then the signature over SignedInfo. OpenSSL and
 * libxml objects are held by owning wrappers or freed by hand before a throw.
 */
#include "nfe/services/DFeSSL.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/crypto/CryptoSupport.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/RotinasXml.h"
#include "nfe/model/Signature.h"
#include "nfe/model/ValidadorSchema.h"
#include "nfe/model/ValidadoresDFe.h"
#include "nfe/services/AjudaConfiguracao.h"
#include "nfe/services/CanonicoDoTexto.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/TrustStore.h"
#include "platform/rtl/FreeWith.h"
#include "platform/rtl/Strings.h"

namespace nfe {

namespace {

// VerificarAssinatura compares the Algorithm attributes with these full strings, so they must stay
// equal to what ConteudoSignedInfo writes.
constexpr const char* kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
constexpr const char* kRsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
constexpr const char* kSha1 = "http://www.w3.org/2000/09/xmldsig#sha1";
// Every XML from outside is read without DTDs, entity expansion or network.
constexpr int kOpcoesLeitura = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

using Chave = rtl::TOwnedBy<EVP_PKEY, EVP_PKEY_free>;
using X509Ptr = rtl::TOwnedBy<X509, X509_free>;
using DocumentoXml = rtl::TOwnedBy<xmlDoc, xmlFreeDoc>;
using Md = rtl::TOwnedBy<EVP_MD_CTX, EVP_MD_CTX_free>;

// A document from outside with a DTD is refused: nothing in the fiscal
// layouts declares one, and it is where entity tricks live.
DocumentoXml LerDocumento(const std::string& xml, const char* nome) {
  DocumentoXml doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nome, "UTF-8", kOpcoesLeitura));
  // A DOCTYPE gives the document an internal subset. Resetting the pointer makes the refusal look
  // like a parse failure, so callers need a single null test.
  if (doc && doc->intSubset != nullptr) doc.reset();
  return doc;
}

core::crypto::Bytes Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Base64 as signatures carry it, possibly broken into lines.
std::optional<core::crypto::Bytes> DeBase64(const std::string& texto) {
  // Bytes up to the space are dropped, which removes line breaks and tabs. The cast to unsigned
  // char keeps bytes above 127 from comparing as negative; they stay in the text for the decoder
  // to judge.
  std::string limpo;
  limpo.reserve(texto.size());
  for (char c : texto)
    if (static_cast<unsigned char>(c) > ' ') limpo += c;
  return core::crypto::Base64Decode(limpo);
}

std::string Base64(std::string_view s) { return core::crypto::Base64Encode(Bytes(s)); }

// Returns the oldest queued error, or an empty text when there is none, and empties the queue.
// Some callers ignore the result and use it just to clear the queue, so that a later failure does
// not report an old error.
std::string ErroOpenSSL() {
  char texto[256] = {};
  const unsigned long e = ERR_get_error();
  if (e != 0) ERR_error_string_n(e, texto, sizeof texto);
  ERR_clear_error();
  return texto;
}

// Takes ownership of the BIO. The data pointer belongs to the BIO, so the text is copied before
// the BIO is freed.
std::string Pem(BIO* bio) {
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio, &dados);
  std::string texto(dados, static_cast<std::size_t>(n));
  BIO_free(bio);
  return texto;
}

rtl::TDateTime DataDoAsn1(const ASN1_TIME* t) {
  std::tm tm{};
  if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1) return {};
  // struct tm counts years from 1900 and months from 0: tm_year 125 and tm_mon 0 give January
  // 2025. The time is the certificate's own, in UTC, with no change to local time.
  return rtl::TDateTime::EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                        tm.tm_sec);
}

std::string NomeX509(const X509_NAME* nome) {
  // With a null buffer OpenSSL allocates the text itself, which is why it goes back through
  // OPENSSL_free.
  char* texto = X509_NAME_oneline(nome, nullptr, 0);
  std::string r = texto ? texto : "";
  OPENSSL_free(texto);
  return r;
}

std::string NomeComum(const X509* cert) {
  const X509_NAME* sujeito = X509_get_subject_name(cert);
  // Searching from -1 finds the first common name; a subject without one gives an empty text.
  const int i = X509_NAME_get_index_by_NID(sujeito, NID_commonName, -1);
  if (i < 0) return {};
  const ASN1_STRING* dado = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(sujeito, i));
  unsigned char* utf8 = nullptr;
  // The conversion allocates its own buffer and returns a negative length on failure, which here
  // ends as an empty name.
  const int n = ASN1_STRING_to_UTF8(&utf8, dado);
  std::string r = n > 0 ? std::string(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(n)) : "";
  OPENSSL_free(utf8);
  return r;
}

// The CNPJ an ICP-Brasil certificate carries: the other-name 2.16.76.1.3.3 of
// its alternative names, or the digits after ":" in its common name.
std::string CNPJDoCertificado(const X509* cert) {
  // The alternative name wins over the common name, and the loop stops at the first entry that
  // yields digits. Only the common-name route checks the length: a name ending in ":" plus 14
  // digits gives those digits, while 11 digits, as in a CPF, give an empty text. Callers must
  // therefore accept an empty result.
  auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  std::string cnpj;
  for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes) && cnpj.empty(); ++i) {
    const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes, i);
    if (nome->type != GEN_OTHERNAME) continue;
    char oid[64] = {};
    // The last argument asks for the dotted number instead of a registered name, so the comparison
    // below does not depend on OpenSSL's name table.
    OBJ_obj2txt(oid, sizeof oid, nome->d.otherName->type_id, 1);
    const ASN1_TYPE* valor = nome->d.otherName->value;
    if (std::strcmp(oid, "2.16.76.1.3.3") == 0 && valor && valor->type != V_ASN1_NULL && valor->value.asn1_string) {
      const ASN1_STRING* s = valor->value.asn1_string;
      cnpj = rtl::OnlyDigits(std::string_view(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                                              static_cast<std::size_t>(ASN1_STRING_length(s))));
    }
  }
  GENERAL_NAMES_free(nomes);
  if (!cnpj.empty()) return cnpj;
  const std::string cn = NomeComum(cert);
  const auto dois = cn.rfind(':');
  if (dois == std::string::npos) return {};
  const std::string digitos = rtl::OnlyDigits(cn.substr(dois + 1));
  return digitos.size() == 14 ? digitos : std::string();
}

// ---- canonical form (C14N 1.0 without comments) of one element ----

struct TSubarvore {
  xmlNodePtr alvo;
  xmlNodePtr excluido;  // the Signature inside the element (enveloped transform), or null
};

// libxml asks this for each node it is about to write. An attribute is judged by its element, and
// a namespace declaration by the parent passed in, because an xmlNs has no parent link to follow.
// The climb then meets `excluido` first for anything inside the left-out Signature, `alvo` for the
// rest of the element, or the top of the tree for nodes outside it.
int VisivelNaSubarvore(void* dados, xmlNodePtr no, xmlNodePtr pai) {
  const auto* s = static_cast<const TSubarvore*>(dados);
  xmlNodePtr n = no;
  if (no->type == XML_NAMESPACE_DECL) n = pai;
  else if (no->type == XML_ATTRIBUTE_NODE) n = no->parent;
  for (; n != nullptr; n = n->parent) {
    if (n == s->excluido) return 0;
    if (n == s->alvo) return 1;
  }
  return 0;
}

// Feeds the digest piece by piece, so the canonical text is never held whole in memory. libxml
// expects the number of bytes taken and reads a negative value as an error.
int EscreverNoDigest(void* contexto, const char* buffer, int tamanho) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(contexto), buffer, static_cast<std::size_t>(tamanho));
  return tamanho;
}

int EscreverNoTexto(void* contexto, const char* buffer, int tamanho) {
  static_cast<std::string*>(contexto)->append(buffer, static_cast<std::size_t>(tamanho));
  return tamanho;
}

// The digest context or string belongs to the caller, so closing the buffer must not touch it.
int Fechar(void*) { return 0; }

// Canonical bytes of the element handed to `escrever`.
void Canonizar(xmlDocPtr doc, xmlNodePtr alvo, xmlNodePtr excluido, xmlOutputWriteCallback escrever, void* destino) {
  TSubarvore s{alvo, excluido};
  xmlOutputBufferPtr saida = xmlOutputBufferCreateIO(escrever, Fechar, destino, nullptr);
  const int r = xmlC14NExecute(doc, VisivelNaSubarvore, &s, XML_C14N_1_0, nullptr, 0, saida);
  // Closing flushes what is still buffered, so `destino` is complete only after this call. It also
  // frees the buffer before the throw below.
  xmlOutputBufferClose(saida);
  if (r < 0) throw EFiscDFeException("Falha ao canonizar o elemento " + std::string(reinterpret_cast<const char*>(alvo->name)));
}

// Returns the raw 20 bytes of SHA-1, not hex or base64; callers encode them where XML needs text.
std::string DigestCanonico(xmlDocPtr doc, xmlNodePtr alvo, xmlNodePtr excluido) {
  Md md(EVP_MD_CTX_new());
  EVP_DigestInit_ex(md.get(), EVP_sha1(), nullptr);
  Canonizar(doc, alvo, excluido, EscreverNoDigest, md.get());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(md.get(), digest, &n);
  return std::string(reinterpret_cast<char*>(digest), n);
}

bool NomeLocal(xmlNodePtr n, const char* nome) {
  return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), nome) == 0;
}

// The first element of that local name, depth first.
xmlNodePtr Achar(xmlNodePtr n, const char* nome) {
  // Covers `n`, its descendants and its following siblings with theirs. A node is tested before
  // its children, so of two nested elements with one name the outer one is returned.
  for (; n != nullptr; n = n->next) {
    if (NomeLocal(n, nome)) return n;
    if (xmlNodePtr f = Achar(n->children, nome)) return f;
  }
  return nullptr;
}

// Same walk as Achar, but it goes on after a match, so nested matches are collected too, in
// document order.
void Todos(xmlNodePtr n, const char* nome, std::vector<xmlNodePtr>& saida) {
  for (; n != nullptr; n = n->next) {
    if (NomeLocal(n, nome)) saida.push_back(n);
    Todos(n->children, nome, saida);
  }
}

// Looks at direct children only. A null parent gives null, so calls can be nested along a path and
// tested once at the end.
xmlNodePtr Filho(xmlNodePtr pai, const char* nome) {
  for (xmlNodePtr n = pai ? pai->children : nullptr; n != nullptr; n = n->next)
    if (NomeLocal(n, nome)) return n;
  return nullptr;
}

// A null node, a missing attribute and an empty attribute all give an empty text; callers cannot
// tell them apart.
std::string Atributo(xmlNodePtr n, const char* nome) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome));
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

std::string Conteudo(xmlNodePtr n) {
  xmlChar* v = n ? xmlNodeGetContent(n) : nullptr;
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

// The closing tag is searched for in the raw text, where the prefix is part of the name.
std::string NomeCompleto(xmlNodePtr n) {
  std::string nome = reinterpret_cast<const char*>(n->name);
  if (n->ns && n->ns->prefix) nome = std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + nome;
  return nome;
}

// The content of SignedInfo as TSignature writes it without indentation:
// C14N, RSA-SHA1, and the reference to `uri` with its transforms and digest.
std::string ConteudoSignedInfo(std::string_view uri, std::string_view digest) {
  // Empty elements are written as a start and an end tag because the canonical form has no
  // self-closing tags. Assinar signs this text directly on its fast path, so a change in spacing,
  // quotes or attribute order would break the signature.
  std::string s;
  s.reserve(640 + uri.size() + digest.size());
  s.append("<CanonicalizationMethod Algorithm=\"").append(kC14N).append("\"></CanonicalizationMethod>");
  s.append("<SignatureMethod Algorithm=\"").append(kXmlDsig).append("rsa-sha1\"></SignatureMethod>");
  s.append("<Reference URI=\"").append(uri).append("\"><Transforms>");
  s.append("<Transform Algorithm=\"").append(kXmlDsig).append("enveloped-signature\"></Transform>");
  s.append("<Transform Algorithm=\"").append(kC14N).append("\"></Transform></Transforms>");
  s.append("<DigestMethod Algorithm=\"").append(kXmlDsig).append("sha1\"></DigestMethod>");
  s.append("<DigestValue>").append(digest).append("</DigestValue></Reference>");
  return s;
}

// The Signature block around that content, as TSignature writes it.
std::string BlocoAssinatura(std::string_view signedInfo, std::string_view valor, std::string_view certificado) {
  std::string s;
  s.reserve(160 + signedInfo.size() + valor.size() + certificado.size());
  // SignedInfo carries no xmlns here because it inherits the one on Signature; the canonical text
  // that gets signed shows that namespace on SignedInfo itself.
  s.append("<Signature xmlns=\"").append(kXmlDsig).append("\"><SignedInfo>").append(signedInfo);
  s.append("</SignedInfo><SignatureValue>").append(valor).append("</SignatureValue>");
  s.append("<KeyInfo><X509Data><X509Certificate>").append(certificado);
  s.append("</X509Certificate></X509Data></KeyInfo></Signature>");
  return s;
}

// The canonical SignedInfo of the document's signature, read from the
// document that holds it.
std::string SignedInfoNoDocumento(const std::string& xml, const std::string& docElement) {
  DocumentoXml doc = LerDocumento(xml, "assinar.xml");
  xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  xmlNodePtr documento = NomeLocal(raiz, docElement.c_str()) ? raiz : Achar(raiz, docElement.c_str());
  // Only a Signature that is a direct child of the document element is found, which is where
  // Assinar places the block.
  xmlNodePtr signedInfo = Filho(Filho(documento, "Signature"), "SignedInfo");
  if (signedInfo == nullptr) throw EFiscDFeException("Não foi possível ler a assinatura do XML a assinar.");
  std::string canonico;
  Canonizar(doc.get(), signedInfo, nullptr, EscreverNoTexto, &canonico);
  return canonico;
}

// What the user reads when a request fails: for the failures the user can
// mend (the servers' certificates chain to the ICP-Brasil, which the system
// does not trust by itself), what to install and where to set it.
std::string MensagemFalhaRede(const std::string& url, const net::ENetError& e) {
  // Names the settings field in the two cases the user can repair; other failures give just the
  // address and the cause.
  const std::string onde = CampoDaConfiguracao(kRotuloAutoridades);
  switch (e.Kind()) {
    case net::TNetFailure::ServerCertificate:
      // What to do first: the status bar shows the start of the text.
      return "Certificado do servidor da SEFAZ não verificado: instale a cadeia de certificados da ICP-Brasil (raiz "
             "e intermediárias) e informe o arquivo ou a pasta em " + onde + ". (" + url + ": " + e.what() + ")";
    case net::TNetFailure::TrustFile:
      return std::string("Autoridades certificadoras da NF-e ilegíveis: ") + e.what() + ". Corrija em " + onde + ".";
    case net::TNetFailure::Other: break;
  }
  return "Falha na comunicação com " + url + ": " + e.what();
}

}  // namespace

// What CarregarCertificado keeps from one PFX. The key and the certificate are freed with it, and
// the two texts are worked out once at loading.
struct TDFeSSL::TCertificado {
  Chave chave;
  X509Ptr cert;
  std::string base64;  // DER of the certificate
  std::string cnpj;    // the CNPJ it names, read once: every note checks it
};

TDFeSSL::TDFeSSL() = default;
TDFeSSL::~TDFeSSL() {
  // Wipes the password before the string releases its memory; a plain memset could be optimized
  // away here.
  OPENSSL_cleanse(senha_.data(), senha_.size());
}

void TDFeSSL::ArquivoPFX(const std::string& arquivo) {
  // Setting the same path again keeps the loaded certificate. In-memory PFX data takes precedence
  // over this file when both are set.
  if (arquivo != arquivoPFX_) DescarregarCertificado();
  arquivoPFX_ = arquivo;
}

void TDFeSSL::DadosPFX(const std::string& dados) {
  if (dados != dadosPFX_) DescarregarCertificado();
  dadosPFX_ = dados;
}

void TDFeSSL::Senha(const std::string& senha) {
  if (senha != senha_) DescarregarCertificado();
  // The old password is wiped before the assignment, which may move to a new buffer and leave the
  // former bytes behind.
  OPENSSL_cleanse(senha_.data(), senha_.size());
  senha_ = senha;
}

void TDFeSSL::DescarregarCertificado() { certificado_.reset(); }

bool TDFeSSL::CertificadoLido() const { return certificado_ != nullptr; }

// Does nothing when a certificate is already loaded. Otherwise it takes the PFX from memory, or
// from the file when there is no data, and unpacks it with the password. The result is stored by
// the last statement, so a throw on the way leaves no half-loaded certificate and the next call
// tries again.
void TDFeSSL::CarregarCertificado() {
  if (certificado_) return;
  std::string pfx = dadosPFX_;
  if (pfx.empty()) {
    if (rtl::Trim(arquivoPFX_).empty())
      throw EFiscDFeException("Certificado digital não informado: configure o arquivo PFX ou seus dados.");
    std::ifstream arquivo(arquivoPFX_, std::ios::binary);
    if (!arquivo) throw EFiscDFeException("Arquivo do certificado digital não encontrado: " + arquivoPFX_);
    pfx.assign(std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>());
  }
  const auto* p = reinterpret_cast<const unsigned char*>(pfx.data());
  // d2i_PKCS12 moves the pointer it is given, so it gets `p` and not the string's own pointer.
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size()));
  if (p12 == nullptr) {
    ErroOpenSSL();
    throw EFiscDFeException("O certificado digital não é um arquivo PFX válido.");
  }
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* cadeia = nullptr;
  const int ok = PKCS12_parse(p12, senha_.c_str(), &chave, &cert, &cadeia);
  PKCS12_free(p12);
  // The extra certificates of the PFX are not used, so the stack is freed at once; a null stack is
  // accepted.
  sk_X509_pop_free(cadeia, X509_free);
  // A PFX that opens but lacks the key or the certificate counts as a failure, since signing needs
  // both. Whichever of the two did come out is freed here, as no wrapper owns it yet.
  if (ok != 1 || chave == nullptr || cert == nullptr) {
    EVP_PKEY_free(chave);
    X509_free(cert);
    ErroOpenSSL();
    throw EFiscDFeException("Não foi possível abrir o certificado digital: senha incorreta ou arquivo danificado.");
  }
  auto c = std::make_unique<TCertificado>();
  c->chave.reset(chave);
  c->cert.reset(cert);
  unsigned char* der = nullptr;
  // With a null output pointer i2d_X509 allocates the DER buffer, which must be freed by hand
  // after the base64 copy is made.
  const int n = i2d_X509(cert, &der);
  c->base64 = Base64(std::string_view(reinterpret_cast<char*>(der), static_cast<std::size_t>(n)));
  OPENSSL_free(der);
  c->cnpj = CNPJDoCertificado(cert);
  certificado_ = std::move(c);
}

// The certificate getters and the signing code go through here, so any of them may be the call
// that loads the PFX and may throw its errors. The reference is valid until the certificate is
// unloaded.
TDFeSSL::TCertificado& TDFeSSL::Certificado() {
  CarregarCertificado();
  return *certificado_;
}

std::string TDFeSSL::CertCNPJ() { return Certificado().cnpj; }

std::string TDFeSSL::CertRazaoSocial() {
  const std::string cn = NomeComum(Certificado().cert.get());
  // Cuts at the last colon: "EMPRESA LTDA:" followed by the CNPJ gives "EMPRESA LTDA". A name
  // without a colon is returned whole.
  const auto dois = cn.rfind(':');
  return dois == std::string::npos ? cn : cn.substr(0, dois);
}

std::string TDFeSSL::CertNumeroSerie() {
  // Goes through a big number because a serial may not fit an integer type. The text is
  // hexadecimal, so a serial of 255 reads "FF".
  BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(Certificado().cert.get()), nullptr);
  char* hex = BN_bn2hex(bn);
  std::string r = hex ? hex : "";
  OPENSSL_free(hex);
  BN_free(bn);
  return r;
}

std::string TDFeSSL::CertSubjectName() { return NomeX509(X509_get_subject_name(Certificado().cert.get())); }
std::string TDFeSSL::CertIssuerName() { return NomeX509(X509_get_issuer_name(Certificado().cert.get())); }
rtl::TDateTime TDFeSSL::CertDataInicio() { return DataDoAsn1(X509_get0_notBefore(Certificado().cert.get())); }
rtl::TDateTime TDFeSSL::CertDataVenc() { return DataDoAsn1(X509_get0_notAfter(Certificado().cert.get())); }
std::string TDFeSSL::CertificadoBase64() { return Certificado().base64; }

std::string TDFeSSL::CertificadoPEM() {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, Certificado().cert.get());
  return Pem(bio);
}

std::string TDFeSSL::ChavePrivadaPEM() {
  BIO* bio = BIO_new(BIO_s_secmem());
  // No cipher is passed, so the PEM holds the key unencrypted and the returned text must be
  // handled as a secret.
  PEM_write_bio_PrivateKey(bio, Certificado().chave.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return Pem(bio);
}

// Compares only the first 8 digits, the company's root, so one certificate serves all its
// branches: 12345678000195 and 12345678000276 both start with 12345678. When either side does not
// have 14 digits, as with a CPF, there is nothing to compare and it returns without an error.
void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento) {
  const std::string documento = rtl::OnlyDigits(CNPJDocumento);
  const std::string certificado = CertCNPJ();
  if (documento.size() != 14 || certificado.size() != 14) return;
  if (!CNPJValido(documento)) throw EFiscDFeException("Erro CNPJ Documento: CNPJ " + documento + " inválido");
  if (documento.compare(0, 8, certificado, 0, 8) != 0)
    throw EFiscDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

// EVP_DigestSign runs twice: with a null buffer it reports the largest size, then it writes the
// signature and sets the true length, to which the text is cut. A 2048-bit RSA key gives 256
// bytes, or 344 base64 characters.
std::string TDFeSSL::AssinarBytes(const std::string& dados) {
  TCertificado& c = Certificado();
  Md md(EVP_MD_CTX_new());
  std::size_t n = 0;
  if (EVP_DigestSignInit(md.get(), nullptr, EVP_sha1(), nullptr, c.chave.get()) != 1 ||
      EVP_DigestSign(md.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1)
    throw EFiscDFeException("Falha ao assinar: " + ErroOpenSSL());
  std::string assinatura(n, '\0');
  if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &n,
                     reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1)
    throw EFiscDFeException("Falha ao assinar: " + ErroOpenSSL());
  assinatura.resize(n);
  return Base64(assinatura);
}

// The unnamed parameters are ignored, and the signature values are dropped with the local object;
// callers who need them use the overload with `Valores`.
std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string&, const std::string&,
                             const std::string&, const std::string& IdAttr, const std::string&) {
  TSignature valores;
  return Assinar(ConteudoXML, docElement, infElement, valores, IdAttr);
}

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, TSignature& Valores, const std::string& IdAttr) {
  return Assinar({}, ConteudoXML, docElement, infElement, Valores, IdAttr);
}

std::string TDFeSSL::Assinar(std::string_view Prefixo, const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, TSignature& Valores, const std::string& IdAttr) {
  std::string assinado;
  Assinar(assinado, Prefixo, ConteudoXML, docElement, infElement, Valores, IdAttr);
  return assinado;
}

// The overload that does the work; the others end here. It digests the element, finds where the
// block goes, signs SignedInfo and only then writes `Valores` and `Assinado`, so an error thrown
// on the way leaves both as they were. `Assinado` may be the same string as `ConteudoXML`.
void TDFeSSL::Assinar(std::string& Assinado, std::string_view Prefixo, const std::string& ConteudoXML,
                      const std::string& docElement, const std::string& infElement, TSignature& Valores,
                      const std::string& IdAttr, std::optional<TTrecho> Escrito) {
  std::string alterado;
  // The text is copied only when a hook is set, since the hook may change it; otherwise the
  // caller's text is used directly.
  if (AntesDeAssinar) {
    alterado = ConteudoXML;
    AntesDeAssinar(alterado, docElement, infElement);
  }
  const std::string& xml = AntesDeAssinar ? alterado : ConteudoXML;
  const std::string idAttr = IdAttr.empty() ? "Id" : IdAttr;
  // Loaded before any digest work, so a missing certificate or a wrong password is reported first.
  TCertificado& certificado = Certificado();

  std::string digest, id;
  std::size_t fimElemento = 0;
  // The hook may have changed the text the writer vouched for.
  const auto canonico =
      ElementoCanonicoDoTexto(xml, docElement, infElement, idAttr, AntesDeAssinar ? std::nullopt : Escrito);
  // Remembered because it also decides further down how the canonical SignedInfo is obtained.
  const bool textoCanonico = canonico.has_value();
  if (canonico) {
    Md md(EVP_MD_CTX_new());
    EVP_DigestInit_ex(md.get(), EVP_sha1(), nullptr);
    canonico->EscreverEm([&](std::string_view parte) { EVP_DigestUpdate(md.get(), parte.data(), parte.size()); });
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(md.get(), d, &n);
    digest.assign(reinterpret_cast<char*>(d), n);
    id = canonico->id;
    fimElemento = canonico->fim;
  } else {
    // The slower route, for a text that cannot be used as it stands: the XML is parsed and
    // canonized by libxml. The parsed tree gives only the id and the digest; positions are still
    // looked up in the text, because the block is inserted there.
    DocumentoXml doc = LerDocumento(xml, "assinar.xml");
    if (!doc) throw EFiscDFeException("Não foi possível ler o XML a assinar.");
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    xmlNodePtr documento = NomeLocal(raiz, docElement.c_str()) ? raiz : Achar(raiz, docElement.c_str());
    xmlNodePtr elemento = documento ? Filho(documento, infElement.c_str()) : nullptr;
    if (elemento == nullptr)
      throw EFiscDFeException("Elemento " + infElement + " não encontrado em " + docElement + " para assinar.");
    id = Atributo(elemento, idAttr.c_str());
    if (id.empty()) throw EFiscDFeException("Elemento " + infElement + " sem o atributo " + idAttr + ".");
    digest = DigestCanonico(doc.get(), elemento, nullptr);
    // The end of the element is found by its id and then the next closing tag. With "</infNFe>", 9
    // characters long, found at 500, the end is 509. The attribute must appear exactly as
    // name="value"; when it does not, posId carries npos on to the throw below.
    const std::size_t posId = xml.find(idAttr + "=\"" + id + "\"");
    const std::string fecha = "</" + NomeCompleto(elemento) + ">";
    const std::size_t posFecha = posId == std::string::npos ? posId : xml.find(fecha, posId);
    if (posFecha == std::string::npos) throw EFiscDFeException("Fim do elemento " + infElement + " não encontrado.");
    fimElemento = posFecha + fecha.size();
  }

  // The document element closes after the signed element and whatever follows
  // it (the NFC-e supplement); a signature already there is replaced.
  const std::string fechaDoc = "</" + docElement + ">";
  const std::size_t posFechaDoc = xml.find(fechaDoc, fimElemento);
  if (posFechaDoc == std::string::npos) throw EFiscDFeException("Fim do elemento " + docElement + " não encontrado.");
  std::size_t fimAnterior = posFechaDoc;
  std::size_t anterior = xml.find("<Signature ", fimElemento);
  if (anterior != std::string::npos && anterior < posFechaDoc) {
    fimAnterior = xml.find("</Signature>", anterior);
    // The 12 is the length of "</Signature>". With an old block starting at 600 and its closing
    // tag at 900, the text from 600 up to 912 is replaced. A block with no closing tag before the
    // document's end is replaced up to that end.
    fimAnterior = fimAnterior == std::string::npos || fimAnterior > posFechaDoc ? posFechaDoc : fimAnterior + 12;
  } else {
    // Without an earlier signature both limits are the same position, so the block is inserted
    // just before the closing tag and nothing is removed.
    anterior = posFechaDoc;
  }

  // Puts the prefix, the text before the block, the block and the rest together in a new string.
  // It serves both the trial text with an empty signature value and the final text when the
  // destination is also the source.
  const auto montar = [&](const std::string& bloco) {
    std::string assinado;
    assinado.reserve(Prefixo.size() + xml.size() + bloco.size());
    assinado += Prefixo;
    assinado.append(xml, 0, anterior);
    assinado += bloco;
    assinado.append(xml, fimAnterior, std::string::npos);
    return assinado;
  };
  // The values are base64 and the reference: nothing in them to escape.
  std::string uri = "#" + id;
  std::string digestValue = Base64(digest);
  // The same string goes into the signed bytes and into the final block, so the two cannot differ.
  const std::string conteudo = ConteudoSignedInfo(uri, digestValue);
  // SignedInfo takes in the namespaces and xml: attributes in scope where it
  // lands; the text's strict form has none but its own, else it is read from
  // the text holding the block with an empty value.
  const std::string signedInfo =
      textoCanonico
          ? std::string("<SignedInfo xmlns=\"") + kXmlDsig + "\">" + conteudo + "</SignedInfo>"
          : SignedInfoNoDocumento(montar(BlocoAssinatura(conteudo, {}, certificado.base64)), docElement);
  std::string valor = AssinarBytes(signedInfo);
  const std::string bloco = BlocoAssinatura(conteudo, valor, certificado.base64);
  Valores.URI = std::move(uri);
  Valores.DigestValue = std::move(digestValue);
  Valores.SignatureValue = std::move(valor);
  Valores.X509Certificate = certificado.base64;
  // When the destination is the text being signed, clearing it first would destroy the source, so
  // the result is built apart and then assigned.
  if (&Assinado == &xml) {
    Assinado = montar(bloco);
    return;
  }
  // Into the destination's own room, which a text signed before leaves.
  Assinado.clear();
  Assinado.reserve(Prefixo.size() + xml.size() + bloco.size());
  Assinado += Prefixo;
  Assinado.append(xml, 0, anterior);
  Assinado += bloco;
  Assinado.append(xml, fimAnterior, std::string::npos);
}

// Checks run from cheap to costly: the document, the element, a Signature that refers to it, the
// algorithms, the digest and last the signature value. Each failure returns false with its reason
// in `MsgErro`, which stays empty on success. The key comes from the certificate inside the
// signature, so the component's own PFX is not needed.
bool TDFeSSL::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                  const std::string& infElement, const std::string&, const std::string&,
                                  const std::string&, const std::string& IdAttr) {
  MsgErro.clear();
  const std::string idAttr = IdAttr.empty() ? "Id" : IdAttr;
  DocumentoXml doc = LerDocumento(ConteudoXML, "verificar.xml");
  if (!doc) {
    MsgErro = "XML inválido: não foi possível lê-lo (ou traz uma DTD).";
    return false;
  }
  xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
  xmlNodePtr elemento = Achar(raiz, infElement.c_str());
  if (elemento == nullptr) {
    MsgErro = "Elemento " + infElement + " não encontrado.";
    return false;
  }
  const std::string id = Atributo(elemento, idAttr.c_str());
  // The Signature that refers to this element, beside it or inside it.
  std::vector<xmlNodePtr> assinaturas;
  Todos(raiz, "Signature", assinaturas);
  xmlNodePtr assinatura = nullptr;
  // A document may hold several signatures, as a batch of notes does; the first one in the XML
  // signature namespace whose reference is "#" plus this element's id is taken.
  for (xmlNodePtr n : assinaturas) {
    xmlNodePtr ref = Filho(Filho(n, "SignedInfo"), "Reference");
    if (assinatura == nullptr && n->ns && std::strcmp(reinterpret_cast<const char*>(n->ns->href), kXmlDsig) == 0 &&
        ref && Atributo(ref, "URI") == "#" + id)
      assinatura = n;
  }
  if (assinatura == nullptr) {
    MsgErro = "Assinatura do elemento " + infElement + " não encontrada.";
    return false;
  }
  xmlNodePtr signedInfo = Filho(assinatura, "SignedInfo");
  xmlNodePtr referencia = Filho(signedInfo, "Reference");
  // The code below always uses SHA-1 and C14N, so a signature that declares anything else is
  // refused instead of being checked by the wrong rules.
  if (Atributo(Filho(signedInfo, "CanonicalizationMethod"), "Algorithm") != kC14N ||
      Atributo(Filho(signedInfo, "SignatureMethod"), "Algorithm") != kRsaSha1 ||
      Atributo(Filho(referencia, "DigestMethod"), "Algorithm") != kSha1) {
    MsgErro = "Assinatura com algoritmos diferentes de C14N, RSA-SHA1 e SHA-1.";
    return false;
  }
  // The loop steps through all siblings, so text nodes between the transforms, such as line
  // breaks, are skipped.
  for (xmlNodePtr t = Filho(Filho(referencia, "Transforms"), "Transform"); t != nullptr; t = t->next) {
    if (!NomeLocal(t, "Transform")) continue;
    const std::string algoritmo = Atributo(t, "Algorithm");
    if (algoritmo != kEnveloped && algoritmo != kC14N) {
      MsgErro = "Transformação não aceita na assinatura: " + algoritmo;
      return false;
    }
  }
  // The signature itself is left out when it lies inside the signed element.
  bool dentro = false;
  // Climbs from the Signature to the root; meeting the element on the way means that the signature
  // lies inside it.
  for (xmlNodePtr p = assinatura->parent; p != nullptr && !dentro; p = p->parent) dentro = p == elemento;
  const std::string digest = Base64(DigestCanonico(doc.get(), elemento, dentro ? assinatura : nullptr));
  const auto digestInformado = DeBase64(Conteudo(Filho(referencia, "DigestValue")));
  // The given digest is decoded and encoded again, so line breaks in the document's base64 do not
  // count as a difference.
  if (!digestInformado || digest != Base64(std::string(digestInformado->begin(), digestInformado->end()))) {
    MsgErro = "Valor do Digest inválido: o conteúdo assinado foi alterado.";
    return false;
  }

  const auto certificado =
      DeBase64(Conteudo(Filho(Filho(Filho(assinatura, "KeyInfo"), "X509Data"), "X509Certificate")));
  const auto valor = DeBase64(Conteudo(Filho(assinatura, "SignatureValue")));
  // d2i_X509 moves the pointer it receives, so a separate one is passed; a null one, from
  // unreadable base64, skips the call.
  const unsigned char* p = certificado ? certificado->data() : nullptr;
  X509Ptr cert(p ? d2i_X509(nullptr, &p, static_cast<long>(certificado->size())) : nullptr);
  if (!cert || !valor) {
    ErroOpenSSL();
    MsgErro = "Certificado ou valor da assinatura ilegível.";
    return false;
  }
  std::string canonico;
  // SignedInfo is canonized in its place in the document, so the namespaces it inherits enter the
  // signed bytes just as they did at signing.
  Canonizar(doc.get(), signedInfo, nullptr, EscreverNoTexto, &canonico);
  Md md(EVP_MD_CTX_new());
  const bool ok = EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha1(), nullptr, X509_get0_pubkey(cert.get())) == 1 &&
                  EVP_DigestVerify(md.get(), valor->data(), valor->size(),
                                   reinterpret_cast<const unsigned char*>(canonico.data()), canonico.size()) == 1;
  // A failed check leaves entries in OpenSSL's queue; they are cleared so that a later error does
  // not report them.
  ErroOpenSSL();
  if (!ok) MsgErro = "Assinatura inválida: o valor não confere com o certificado.";
  return ok;
}

// Posts the text with the client certificate and returns the body. InternalErrorCode becomes 1 for
// an unreadable authorities file or a network failure, with HttpResultCode still 0; an HTTP error
// status leaves InternalErrorCode at 0.
std::string TDFeSSL::Enviar(const std::string& ConteudoXML, const std::string& URL, const std::string& SoapAction,
                            const std::string& MimeType, const std::string& AuthorizationHeader,
                            bool ValidateReturnCode) {
  HttpResultCode = 0;
  InternalErrorCode = 0;
  net::THttpOptions opcoes;
  try {
    if (!rtl::Trim(CaArquivo).empty()) opcoes.Tls.CaPem = net::ReadTrustedAuthorities(rtl::Trim(CaArquivo));
  } catch (const net::ENetError& e) {
    InternalErrorCode = 1;
    throw EFiscDFeException(MensagemFalhaRede(URL, e));
  }
  opcoes.Tls.MinVersion = net::TTlsVersion::Tls12;
  // Data in memory goes before the file, the same choice CarregarCertificado makes, so signing and
  // TLS use the same certificate.
  opcoes.Certificate.Data = dadosPFX_;
  if (dadosPFX_.empty()) opcoes.Certificate.File = arquivoPFX_;
  opcoes.Certificate.Password = senha_;
  if (!ProxyHost.empty()) opcoes.Proxy = ProxyHost + (ProxyPort.empty() ? "" : ":" + ProxyPort);
  opcoes.ProxyUser = ProxyUser;
  opcoes.ProxyPassword = ProxyPass;
  opcoes.TimeoutMs = TimeOut > 0 ? TimeOut : 5000;
  // Connecting gets at most 10 seconds: a TimeOut of 30000 gives 10000 for the connection, while
  // the default of 5000 applies to both.
  opcoes.ConnectTimeoutMs = std::min<long>(opcoes.TimeoutMs, 10000);
  std::string tipo = MimeType.empty() ? "application/soap+xml; charset=utf-8" : MimeType;
  // SOAP 1.2 carries the action as a parameter of the content type, not in a header of its own.
  if (!SoapAction.empty()) tipo += "; action=\"" + SoapAction + "\"";
  net::THttpHeaders cabecalhos;
  if (!AuthorizationHeader.empty()) cabecalhos.emplace_back("Authorization", AuthorizationHeader);
  try {
    const net::THttpResponse resposta = net::THttpClient(opcoes).Post(URL, ConteudoXML, tipo, cabecalhos);
    // Stored before the status check, so the caller can still read the code after the exception
    // below.
    HttpResultCode = resposta.Status;
    // Without ValidateReturnCode the body comes back whatever the status is, which lets the caller
    // read a SOAP fault sent with a 500. The error text quotes at most the first 500 bytes of the
    // body.
    if (ValidateReturnCode && (resposta.Status < 200 || resposta.Status >= 300))
      throw EFiscDFeException("Erro HTTP " + std::to_string(resposta.Status) + " ao acessar " + URL +
                              (resposta.Body.empty() ? "" : "\r\n" + resposta.Body.substr(0, 500)));
    return resposta.Body;
  } catch (const net::ENetError& e) {
    InternalErrorCode = 1;
    throw EFiscDFeException(MensagemFalhaRede(URL, e));
  }
}

bool TDFeSSL::Validar(std::string_view ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) {
  // A validator is built for each call, so a change of PathSchemas takes effect at the next
  // validation.
  return TValidadorSchema(PathSchemas).Validar(ConteudoXML, ArqSchema, MsgErro);
}

}  // namespace nfe
