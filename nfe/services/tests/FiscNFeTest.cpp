// The NF-e component's own rules: the status-code sets, where each layout's
// service is found in the built-in services table (also in contingency),
// the schema file of a layout and the schema a signed text belongs to.

#include <gtest/gtest.h>

#include "nfe/services/FiscNFe.h"
#include "tests/TestSupport.h"

using namespace nfe;

namespace {

TEST(FiscNFe, ConjuntosDeStatus) {
  struct Caso {
    int cStat;
    bool confirmada, autorizada, denegada, cancelada;
  };
  // The sets depend on each other: a confirmed code is either authorised or denied, and a
  // cancelled one is not confirmed. 539, 105 and 0 belong to none of them, so an unset status
  // counts as nothing.
  const Caso casos[] = {
      {100, true, true, false, false},  {150, true, true, false, false},  {110, true, false, true, false},
      {301, true, false, true, false},  {302, true, false, true, false},  {303, true, false, true, false},
      {101, false, false, false, true}, {135, false, false, false, true}, {155, false, false, false, true},
      {539, false, false, false, false}, {105, false, false, false, false}, {0, false, false, false, false},
  };
  for (const Caso& c : casos) {
    // Adds the status code to any failure message, since the checks in the loop are the same for
    // all codes.
    SCOPED_TRACE(c.cStat);
    EXPECT_EQ(TFiscNFe::CstatConfirmada(c.cStat), c.confirmada);
    // The expected value is the same as for CstatConfirmada: for these codes the two functions
    // must agree.
    EXPECT_EQ(TFiscNFe::CstatProcessado(c.cStat), c.confirmada);
    EXPECT_EQ(TFiscNFe::CstatAutorizada(c.cStat), c.autorizada);
    EXPECT_EQ(TFiscNFe::CstatDenegada(c.cStat), c.denegada);
    EXPECT_EQ(TFiscNFe::CstatCancelada(c.cStat), c.cancelada);
  }
}

TEST(FiscNFe, ServicoDeCadaLayoutNaTabela) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  struct Caso {
    TdfTipoEmissao forma;
    TLayOut layout;
    const char* url;
  };
  // All cases use state SP. With normal emission the address is the state's own; with teSVCAN the
  // same layout must lead to the national contingency server, although the state setting has not
  // changed.
  const Caso casos[] = {
      {TdfTipoEmissao::teNormal, TLayOut::LayNfeAutorizacao,
       "https://homologacao.nfe.fazenda.sp.gov.br/ws/nfeautorizacao4.asmx"},
      {TdfTipoEmissao::teNormal, TLayOut::LayNfeConsulta,
       "https://homologacao.nfe.fazenda.sp.gov.br/ws/nfeconsultaprotocolo4.asmx"},
      {TdfTipoEmissao::teSVCAN, TLayOut::LayNfeAutorizacao,
       "https://hom.sefazvirtual.fazenda.gov.br/NFeAutorizacao4/NFeAutorizacao4.asmx"},
  };
  for (const Caso& c : casos) {
    // A new component for each case, so that no version or address found for one emission form
    // reaches the next.
    TFiscNFe componente;
    componente.Configuracoes().WebServices().UF("SP");
    componente.Configuracoes().WebServices().Ambiente = TdfTipoAmbiente::taHomologacao;
    componente.Configuracoes().Geral().FormaEmissao = c.forma;
    componente.Configuracoes().Arquivos().PathSchemas(testing_support::NfeSchemasDir().string());
    double versao = 0;
    std::string url, servico, acao;
    // This overload takes the layout and reads state, environment and emission form from the
    // settings made above. versao goes in as 0 and is filled by the call.
    componente.LerServicoDeParams(c.layout, versao, url, servico, acao);
    EXPECT_EQ(url, c.url) << LayOutToNomeServico(c.layout);
    EXPECT_DOUBLE_EQ(versao, 4.00);
    // The same version as text, in the two-decimal form that the messages and schema file names
    // carry.
    EXPECT_EQ(componente.LerVersaoDeParams(c.layout), "4.00");
  }
}

// Only the file names need the schema folder. The remaining checks work without it, which is why
// this test has a condition here and is not skipped as a whole.
TEST(FiscNFe, SchemasDosLayoutsEDosTextos) {
  TFiscNFe componente;
  if (!testing_support::NfeSchemasDir().empty()) {
    componente.Configuracoes().Arquivos().PathSchemas(testing_support::NfeSchemasDir().string());
    const std::string nfe = componente.GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.00);
    EXPECT_TRUE(nfe.ends_with("nfe_v4.00.xsd")) << nfe;
    EXPECT_TRUE(componente.GerarNomeArqSchema(TLayOut::LayNfeConsulta, 4.00).ends_with("consSitNFe_v4.00.xsd"));
  }
  EXPECT_EQ(componente.SchemaDoLayout("NfeStatusServico"), "consStatServ");
  // An unknown service gives an empty name, not an exception.
  EXPECT_EQ(componente.SchemaDoLayout("Desconhecido"), "");
  struct Caso {
    const char* xml;
    TSchemaNFe schema;
  };
  // The note and the voiding are told apart by their elements. The four events share the same
  // structure, so only tpEvento separates them: 110111 is a cancellation, 110110 a correction
  // letter, 210200 a confirmation of receipt and 110140 an EPEC.
  const Caso casos[] = {
      {"<NFe><infNFe Id=\"NFe1\"/></NFe>", TSchemaNFe::schNfe},
      {"<inutNFe><infInut/></inutNFe>", TSchemaNFe::schInutNFe},
      {"<evento><infEvento><tpEvento>110111</tpEvento></infEvento></evento>", TSchemaNFe::schEnvEventoCancNFe},
      {"<evento><infEvento><tpEvento>110110</tpEvento></infEvento></evento>", TSchemaNFe::schEnvCCe},
      {"<evento><infEvento><tpEvento>210200</tpEvento></infEvento></evento>", TSchemaNFe::schEnvConfRecebto},
      {"<evento><infEvento><tpEvento>110140</tpEvento></infEvento></evento>", TSchemaNFe::schEnvEPEC},
  };
  for (const Caso& c : casos) EXPECT_EQ(TFiscNFe::IdentificaSchema(c.xml), c.schema) << c.xml;
}

}  // namespace
