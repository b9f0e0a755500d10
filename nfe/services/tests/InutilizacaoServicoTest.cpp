// Number voiding through the SOAP client against the authority's stand-in,
// which checks the request's schema and signature: confirmation (102) and a
// range voided before (563) both give the processed voiding.

#include <gtest/gtest.h>

#include <filesystem>

#include "nfe/model/FiscDFeException.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/InutNFe.h"
#include "nfe/services/NFeInutilizacao.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/sefaz/ServidorSefaz.h"

using namespace nfe;
using testing_sefaz::TServidorSefaz;

namespace {

class InutilizacaoServico : public testing::Test {
protected:
  void SetUp() override {
    // A skip inside SetUp also skips the test body. The schemas are needed because the request is
    // validated against them.
    if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
    TConfiguracoesNFe& conf = nfe_.Configuracoes();
    conf.WebServices().UF("SP");
    // Sends the voiding service to the local server. The section is the one for homologation,
    // while the environment is left at its default; a change of that default would make the
    // look-up miss this table.
    conf.WebServices().Params = {"[NFe_SP_H]", "NfeInutilizacao_4.00=" + sefaz_.Url("/ws/NFeInutilizacao4.asmx")};
    conf.Certificados().DadosPFX(testing_support::CadeiaTeste().Pfx);
    conf.Certificados().Senha(testing_support::CadeiaTeste().Senha);
    conf.Arquivos().PathSchemas(testing_support::NfeSchemasDir().string());
    conf.Arquivos().PathSalvar(pasta_.Path().string());
    // The server's certificate comes from the test chain, so its authority has to be given for the
    // TLS connection to be accepted.
    nfe_.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
    servico_.CNPJ = "11222333000181";
    servico_.Ano = 2024;
    servico_.Serie = 1;
    servico_.NumeroInicial = 25;
    servico_.NumeroFinal = 27;
    servico_.Justificativa("  Numeracao pulada por falha do sistema  ");
  }

  // Members are built in this order and destroyed in reverse. servico_ takes nfe_ in its
  // constructor, so it has to stay below it.
  testing_support::TempDir pasta_;
  TServidorSefaz sefaz_;
  TFiscNFe nfe_;
  TNFeInutilizacao servico_{nfe_};
};

TEST_F(InutilizacaoServico, ConfirmadaGuardaAInutilizacaoProcessada) {
  ASSERT_TRUE(servico_.Executar()) << servico_.RetornoWS;
  EXPECT_EQ(servico_.cStat, 102);
  EXPECT_EQ(servico_.Protocolo, "135240000000777");
  // The spaces around the text given in SetUp are gone: the setter trims it.
  EXPECT_EQ(servico_.Justificativa(), "Numeracao pulada por falha do sistema");
  EXPECT_EQ(sefaz_.RecusadosPeloSchema(), 0);
  ASSERT_TRUE(std::filesystem::exists(servico_.NomeArquivo)) << servico_.NomeArquivo;
  TinutNFe lida;
  ASSERT_TRUE(lida.LerXML(servico_.NomeArquivo));
  EXPECT_EQ(lida.ID, servico_.ID);
  EXPECT_EQ(lida.RetInutNFe.cStat, 102);
  EXPECT_EQ(lida.RetInutNFe.nProt, "135240000000777");
  std::string erro;
  // The signature still verifies in the stored file, so wrapping and saving did not alter the
  // signed part.
  EXPECT_TRUE(nfe_.SSL().VerificarAssinatura(testing_support::ReadFile(servico_.NomeArquivo), erro, "infInut")) << erro;
}

// With 563 the numbers are already voided. Executar reports failure, yet the processed voiding is
// still saved and NomeArquivo points to it.
TEST_F(InutilizacaoServico, JaInutilizadaGuardaMasFalha) {
  sefaz_.cStatInutilizacao = 563;
  EXPECT_FALSE(servico_.Executar());
  EXPECT_EQ(servico_.cStat, 563);
  EXPECT_TRUE(std::filesystem::exists(servico_.NomeArquivo));
}

TEST_F(InutilizacaoServico, JustificativaEModeloRecusadosAntesDoEnvio) {
  // The text has 15 characters with its outer spaces and 13 without them, so the length must be
  // measured after trimming.
  EXPECT_THROW(servico_.Justificativa(" 14 caracteres "), EFiscDFeException);
  EXPECT_THROW(servico_.Justificativa("   "), EFiscDFeException);
  // The model is not checked when it is assigned but when Executar runs. It throws before anything
  // is sent, as the request count of 0 shows.
  servico_.Modelo = 59;
  EXPECT_THROW(servico_.Executar(), EFiscNFeException);
  EXPECT_EQ(sefaz_.Pedidos(), 0);
}

}  // namespace
