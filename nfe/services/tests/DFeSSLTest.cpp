// The SSL facade: certificate data and the CNPJ-root check, enveloped
// signatures checked by xmlsec1 and by the facade, and signatures made by
// xmlsec1 checked by the facade.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/model/NFeW.h"
#include "nfe/model/Signature.h"
#include "nfe/model/tests/NotaBase.h"
#include "nfe/services/DFeSSL.h"
#include "nfe/services/TextoXml.h"
#include "nfe/services/tests/NotaSemAssinatura.h"
#include "nfe/services/tests/Xmlsec.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"

using namespace nfe;
using testing_support::CadeiaTeste;
using testing_support::TCadeiaTeste;
using testing_support::TempDir;
using nfe_teste::NotaSemAssinatura;
using nfe_teste::TemXmlsec;
using nfe_teste::XmlsecVerifica;

namespace {

// Drives TDFeSSL with the test certificate, going from loading it to signing and verifying notes.
// Configurar supplies the PFX bytes and the password; the certificate is then loaded when a call
// first needs it. Signatures are cross-checked in both directions with xmlsec1, so that an error
// shared by the facade's own signer and verifier would not go unnoticed. The parameterised cases
// run each check over two notes whose text leads to different ways of computing the digest.
void Configurar(TDFeSSL& ssl, const TCadeiaTeste& c) {
  ssl.DadosPFX(c.Pfx);
  ssl.Senha(c.Senha);
}

TEST(DFeSSL, DadosDoCertificado) {
  TDFeSSL ssl;
  Configurar(ssl, CadeiaTeste());
  EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
  EXPECT_EQ(ssl.CertRazaoSocial(), "EMPRESA TESTE LTDA");
  EXPECT_FALSE(ssl.CertNumeroSerie().empty());
  EXPECT_NE(ssl.CertIssuerName().find("AC TESTE RAIZ"), std::string::npos);
  // TDateTime counts in days, so this asks for more than 300 days of validity left.
  EXPECT_GT(ssl.CertDataVenc().Value(), rtl::TDateTime::Now().Value() + 300);
  EXPECT_LT(ssl.CertDataInicio().Value(), rtl::TDateTime::Now().Value());
  EXPECT_FALSE(ssl.CertificadoBase64().empty());
  EXPECT_NE(ssl.ChavePrivadaPEM().find("PRIVATE KEY"), std::string::npos);
}

TEST(DFeSSL, CertificadoDoArquivoComSenha) {
  TDFeSSL ssl;
  // Same certificate, taken from a path instead of from bytes in memory.
  ssl.ArquivoPFX(CadeiaTeste().ArquivoPfx);
  ssl.Senha(CadeiaTeste().Senha);
  EXPECT_EQ(ssl.CertCNPJ(), "11222333000181");
}

TEST(DFeSSL, CertificadoRecusadoComMensagem) {
  struct Caso {
    const char* nome;
    std::string arquivo, dados, senha, trecho;
  };
  const TCadeiaTeste& c = CadeiaTeste();
  // Each row fails at a later stage than the one before: nothing configured, a path with no file,
  // real bytes under a wrong password, and finally bytes that are not a PFX at all, which must not
  // be reported as a password error.
  for (const Caso& caso : {Caso{"SemCertificado", "", "", "", "não informado"},
                           Caso{"ArquivoAusente", "/nao/existe.pfx", "", "Segredo#1", "não encontrado"},
                           Caso{"SenhaErrada", "", c.Pfx, "Segredo#2", "senha incorreta"},
                           Caso{"BytesQuaisquer", "", "nao e um pfx", "Segredo#3", "não é um arquivo PFX"}}) {
    TDFeSSL ssl;
    ssl.ArquivoPFX(caso.arquivo);
    ssl.DadosPFX(caso.dados);
    ssl.Senha(caso.senha);
    try {
      ssl.CarregarCertificado();
      ADD_FAILURE() << caso.nome;
    } catch (const EFiscDFeException& e) {
      EXPECT_NE(std::string(e.what()).find(caso.trecho), std::string::npos) << caso.nome << ": " << e.what();
      // An empty password would be found at position 0 of any message and fail the check, so a
      // control character that no message holds is searched for in its place.
      EXPECT_EQ(std::string(e.what()).find(caso.senha.empty() ? "\x01" : caso.senha), std::string::npos)
          << "the password never shows";
    }
  }
}

TEST(DFeSSL, RaizDoCNPJDoCertificado) {
  TDFeSSL ssl;
  Configurar(ssl, CadeiaTeste());
  // Punctuation is ignored, and only the first eight digits, 11222333, have to agree with the
  // certificate.
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11.222.333/0001-81"));
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11222333000262"));  // another branch of the company
  EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("12345678909"));     // a CPF issuer is not compared
  try {
    // A well-formed CNPJ with another root, 11444777, so the comparison itself is what fails.
    ssl.ValidarCNPJCertificado("11444777000161");
    ADD_FAILURE();
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  }
  try {
    // The root matches, but the last check digit is 2 where 1 is due. The number has to be
    // validated as well, or this would pass as the same company.
    ssl.ValidarCNPJCertificado("11222333000182");
    ADD_FAILURE();
  } catch (const EFiscDFeException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro CNPJ Documento: ", 0), 0u) << e.what();
  }
}

// The parameter is a text placed in the note; its characters decide which way the digest is taken.
class Assinatura : public testing::TestWithParam<std::string> {};

// Both ways of taking the digest: straight from the writer's text, and from a
// parsed tree when the text holds what C14N rewrites (quotes, empty elements).
TEST_P(Assinatura, NotaAssinadaPassaNoXmlsecENaPropriaVerificacao) {
  TDFeSSL ssl;
  Configurar(ssl, CadeiaTeste());
  const std::string assinada = ssl.Assinar(NotaSemAssinatura(GetParam()), "NFe", "infNFe");
  // The signature has to follow infNFe directly and, as the next check shows, be the last child of
  // NFe.
  ASSERT_NE(assinada.find("</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), std::string::npos);
  ASSERT_NE(assinada.find("</Signature></NFe>"), std::string::npos);
  std::string erro;
  EXPECT_TRUE(ssl.VerificarAssinatura(assinada, erro, "infNFe")) << erro;
  EXPECT_TRUE(XmlsecVerifica(assinada, "infNFe", CadeiaTeste())) << assinada;

  const std::string pasta = testing_support::NfeSchemasDir().string();
  if (!pasta.empty()) {
    // The schema is applied to the signed text, since the NF-e layout requires the Signature
    // element.
    ssl.PathSchemas = pasta;
    EXPECT_TRUE(ssl.Validar(assinada, "nfe_v4.00.xsd", erro)) << erro;
  }

  // One byte changed in the signed content.
  std::string alterada = assinada;
  // Both strings have 14 characters, so only the one digit differs. The signature value is
  // untouched, and the error has to name the digest.
  alterada.replace(alterada.find("<nNF>123</nNF>"), 14, "<nNF>124</nNF>");
  EXPECT_FALSE(ssl.VerificarAssinatura(alterada, erro, "infNFe"));
  EXPECT_NE(erro.find("Digest"), std::string::npos) << erro;
  // One byte of the signature value.
  std::string valor = assinada;
  // The tag takes 16 characters, so +20 lands on the fifth character of the value. Swapping
  // between A and B keeps it valid Base64: the check must fail on the signature itself, not on
  // decoding.
  const std::size_t pos = valor.find("<SignatureValue>") + 20;
  valor[pos] = valor[pos] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(ssl.VerificarAssinatura(valor, erro, "infNFe"));
}

// A declaration written in front by the signer (into a text that held a
// longer note before) gives the bytes of signing the declared text: the
// declaration is outside what is signed.
TEST_P(Assinatura, DeclaracaoPostaPeloAssinadorDaOMesmoTexto) {
  TDFeSSL ssl;
  Configurar(ssl, CadeiaTeste());
  const std::string nota = NotaSemAssinatura(GetParam());
  ASSERT_NE(nota.rfind("<NFe ", 0), std::string::npos);
  TSignature declarada, prefixada, noLugar;
  // The reference result: the declaration is already part of the text handed to the signer.
  const std::string esperado = ssl.Assinar(kDeclaracaoUtf8 + nota, "NFe", "infNFe", declarada);
  ASSERT_EQ(esperado.rfind(kDeclaracaoUtf8, 0), 0u);
  EXPECT_EQ(ssl.Assinar(kDeclaracaoUtf8, nota, "NFe", "infNFe", prefixada), esperado);
  // Twice the needed size and full of other characters, so any remainder not cut off by the signer
  // would break the comparison.
  std::string destino(2 * esperado.size(), 'x');
  ssl.Assinar(destino, kDeclaracaoUtf8, nota, "NFe", "infNFe", noLugar);
  EXPECT_EQ(destino, esperado);
  for (const TSignature* s : {&prefixada, &noLugar}) {
    EXPECT_EQ(s->DigestValue, declarada.DigestValue);
    // Equal values can be expected because the signature depends only on the key and the signed
    // bytes, with nothing random in it.
    EXPECT_EQ(s->SignatureValue, declarada.SignatureValue);
    EXPECT_EQ(s->URI, declarada.URI);
  }
  // Signed again into the text it signed: the same text.
  ssl.Assinar(destino, {}, destino, "NFe", "infNFe", noLugar);
  // destino was both source and target in that call and already carried a signature. The signer
  // must therefore not overwrite text it still has to read, nor leave two blocks.
  EXPECT_EQ(destino, esperado);
  // The block the signer writes is the one the note's writer writes for the same values.
  declarada.GerarXML();
  EXPECT_NE(esperado.find(declarada.Gerador.ArquivoFormatoXML + "</NFe>"), std::string::npos) << esperado;
}

INSTANTIATE_TEST_SUITE_P(Caminhos, Assinatura,
                         testing::Values("VENDA DE COMBUSTIVEL & <LUBRIFICANTE>", "VENDA D'AGUA \"GALAO\""),
                         [](const testing::TestParamInfo<std::string>& i) {
                           // The names follow the order of the values above: index 0 has no quotes
                           // and is digested from the writer's text, index 1 has them and goes
                           // through the parsed tree. A new value needs its own name here, as test
                           // names must be unique.
                           return i.index == 0 ? std::string("TextoDoEscritor") : std::string("ArvoreLida");
                         });

TEST(DFeSSL, NotaAssinadaPeloXmlsecVerificaNaFachada) {
  ASSERT_TRUE(TemXmlsec()) << "xmlsec1 not installed: scripts/setup installs it";
  // A template for xmlsec1 to fill: the signature block with empty values.
  std::string xml = NotaSemAssinatura();
  TSignature modelo;
  // Skips the four characters of the attribute's opening and takes 47: "NFe" plus the 44 digits of
  // the access key. The reference must equal that Id or xmlsec1 finds nothing to sign.
  modelo.URI = "#" + xml.substr(xml.find("Id=\"") + 4, 47);
  modelo.GerarXML();
  // Placed just before the last closing tag, the position where the facade's own signer puts the
  // block.
  xml.insert(xml.rfind("</NFe>"), modelo.Gerador.ArquivoFormatoXML);
  TempDir pasta;
  testing_support::WriteFile(pasta.File("modelo.xml"), xml);
  const TCadeiaTeste& c = CadeiaTeste();
  // No DTD declares Id as an identifier, so xmlsec1 has to be told that on infNFe it is one;
  // otherwise the "#" reference cannot be resolved.
  ASSERT_EQ(nfe_teste::ExecutarComando("xmlsec1 --sign --privkey-pem " + c.ArquivoKeyPem + "," + c.ArquivoCertPem +
                     " --id-attr:Id infNFe --output " + pasta.File("assinada.xml") + " " + pasta.File("modelo.xml")),
            0);
  const std::string assinada = testing_support::ReadFile(pasta.File("assinada.xml"));
  // No certificate is configured here: verifying works from what the signed document itself
  // carries.
  TDFeSSL ssl;
  std::string erro;
  EXPECT_TRUE(ssl.VerificarAssinatura(assinada, erro, "infNFe")) << erro << assinada;
}

TEST(DFeSSL, ReassinarTrocaAAssinaturaAnterior) {
  TDFeSSL ssl;
  Configurar(ssl, CadeiaTeste());
  const std::string uma = ssl.Assinar(NotaSemAssinatura(), "NFe", "infNFe");
  const std::string duas = ssl.Assinar(uma, "NFe", "infNFe");
  // First and last occurrence coincide, so there is no second block. If there were none at all
  // this would hold too, which the verification below rules out.
  EXPECT_EQ(duas.find("<Signature "), duas.rfind("<Signature "));
  std::string erro;
  EXPECT_TRUE(ssl.VerificarAssinatura(duas, erro, "infNFe")) << erro;
}

TEST(DFeSSL, XmlDeForaComDtdEhRecusado) {
  TDFeSSL ssl;
  std::string erro;
  // The text is otherwise well formed, and the refusal has to name the DTD instead of expanding
  // the entity.
  EXPECT_FALSE(ssl.VerificarAssinatura(
      "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><NFe><infNFe Id=\"a\">&x;</infNFe></NFe>", erro,
      "infNFe"));
  EXPECT_NE(erro.find("DTD"), std::string::npos);
  // Cut-off XML and a note without a signature both return false rather than throwing, and the
  // latter says that the signature was not found.
  EXPECT_FALSE(ssl.VerificarAssinatura("<NFe><infNFe", erro, "infNFe"));
  EXPECT_FALSE(ssl.VerificarAssinatura("<NFe><infNFe Id=\"a\"/></NFe>", erro, "infNFe"));
  EXPECT_NE(erro.find("não encontrada"), std::string::npos) << erro;
}

}  // namespace
