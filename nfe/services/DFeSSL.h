#pragma once
// The SSL facade of the fiscal components: the company certificate (a PFX file
// or its bytes, with its password), enveloped XML-DSig signatures of an element
// by its Id (RSA-SHA1, SHA-1 digest, C14N 1.0, as the NF-e layouts require),
// their verification, schema validation and the certificate's data. The
// transport settings are kept here for the SOAP client.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "nfe/model/TrechoCanonico.h"
#include "platform/rtl/DateTime.h"

namespace nfe {

class TSignature;

class TDFeSSL {
public:
  TDFeSSL();
  ~TDFeSSL();
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  // The certificate: the PFX bytes win over the file. Changing any of them
  // drops the certificate read before.
  void ArquivoPFX(const std::string& arquivo);
  const std::string& ArquivoPFX() const { return arquivoPFX_; }
  void DadosPFX(const std::string& dados);
  const std::string& DadosPFX() const { return dadosPFX_; }
  // The password is held only to open the certificate; it is never logged.
  void Senha(const std::string& senha);
  std::string URLPFX;
  std::string NumeroSerie;
  std::string NameSpaceURI;

  // Transport settings, read by the SOAP client. The authorities' servers are
  // checked against the system's authorities and CaArquivo: a certificate
  // file (PEM or DER) or a folder of them, such as the ICP-Brasil chain.
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  std::string CaArquivo;
  int TimeOut = 5000;
  bool TimeOutPorThread = false;
  int SSLType = 0;
  int SSLCryptLib = 0, SSLHttpLib = 0, SSLXmlSignLib = 0;

  // Called before signing; it may change the document.
  std::function<void(std::string& ConteudoXML, const std::string& docElement, const std::string& infElement)>
      AntesDeAssinar;

  // Reads the certificate when it is not read yet. Raises EFiscDFeException
  // when none is configured or it cannot be opened.
  void CarregarCertificado();
  void DescarregarCertificado();
  bool CertificadoLido() const;

  // Data of the certificate (read on demand).
  std::string CertCNPJ();          // digits; empty when the certificate names none
  std::string CertRazaoSocial();   // the subject's common name without the document
  std::string CertNumeroSerie();   // upper-case hexadecimal
  std::string CertSubjectName();
  std::string CertIssuerName();
  rtl::TDateTime CertDataInicio();
  rtl::TDateTime CertDataVenc();
  std::string CertificadoBase64();  // DER, as X509Certificate carries it
  // PEM of the certificate and of its private key, for the TLS client.
  std::string CertificadoPEM();
  std::string ChavePrivadaPEM();

  // The issuer's CNPJ and the certificate's belong to the same company (same
  // first 8 digits); checked only when both have 14 digits.
  void ValidarCNPJCertificado(const std::string& CNPJDocumento);

  // The document with the Signature of its first infElement appended as the
  // last child of the docElement holding it. IdAttr names the Id attribute
  // ("Id" when empty). Raises EFiscDFeException on failure.
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                      const std::string& SignatureNode = {}, const std::string& SelectionNamespaces = {},
                      const std::string& IdSignature = {}, const std::string& IdAttr = {},
                      const std::string& IdSignatureValue = {});
  // The same, also giving the values written in the Signature (URI,
  // DigestValue, SignatureValue, X509Certificate), so that no one has to read
  // them back from the signed text.
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                      TSignature& Valores, const std::string& IdAttr = {});
  // The same for a text that lacks the start of the signed text, `Prefixo`
  // (an XML declaration; nothing that changes what is signed): the signed
  // text starts with it, written in the same copy. AntesDeAssinar sees the
  // text without it.
  std::string Assinar(std::string_view Prefixo, const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, TSignature& Valores, const std::string& IdAttr = {});
  // The same into `Assinado`, whose room is used again (a note signed anew
  // needs no new one); Prefixo must not lie in it. `Escrito` is the stretch
  // of ConteudoXML that its writer has just written in canonical form (see
  // TGerador::TrechoCanonico): when it is the signed element's content, its
  // bytes are digested as they stand. Only a text as the writer left it may
  // be given one.
  void Assinar(std::string& Assinado, std::string_view Prefixo, const std::string& ConteudoXML,
               const std::string& docElement, const std::string& infElement, TSignature& Valores,
               const std::string& IdAttr = {}, std::optional<TTrecho> Escrito = {});

  // Checks the signature of the first infElement: digest of the element and
  // the RSA signature of SignedInfo under the certificate it carries.
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro, const std::string& infElement,
                           const std::string& SignatureNode = {}, const std::string& SelectionNamespaces = {},
                           const std::string& IdSignature = {}, const std::string& IdAttr = {});

  // Schema validation through the schema validator; the file is a name in
  // PathSchemas or a full path.
  bool Validar(std::string_view ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  std::string PathSchemas;

  // Posts a SOAP 1.2 envelope over HTTPS with the company certificate (TLS 1.2
  // or later, the server's chain and name verified) and returns the answer's
  // body. HttpResultCode and InternalErrorCode tell how it went; a failure
  // to get an answer, or with ValidateReturnCode an HTTP error status,
  // raises EFiscDFeException.
  std::string Enviar(const std::string& ConteudoXML, const std::string& URL, const std::string& SoapAction,
                     const std::string& MimeType = {}, const std::string& AuthorizationHeader = {},
                     bool ValidateReturnCode = true);
  long HttpResultCode = 0;
  int InternalErrorCode = 0;

  // Bare RSA-SHA1 signature of some bytes with the certificate's key (the
  // limit of every signing); Base64.
  std::string AssinarBytes(const std::string& dados);

private:
  struct TCertificado;
  TCertificado& Certificado();
  std::string arquivoPFX_, dadosPFX_, senha_;
  std::unique_ptr<TCertificado> certificado_;
};

}  // namespace nfe
