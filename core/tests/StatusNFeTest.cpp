// The menu's NF-e status through the real component: the company record's
// NF-e settings copied into it (the password and CSC also when stored
// encrypted), the state service asked on the authority's stand-in, and a
// company that cannot be loaded reported by the status request.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/InstallationSettings.h"
#include "core/SecretCipher.h"
#include "core/StatusNFe.h"
#include "core/tests/DataModuleFixture.h"
#include "nfe/services/FiscNFe.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/sefaz/ServidorSefaz.h"

namespace {

class StatusNFeTest : public DataModuleTest {
protected:
  // The installation key of a data folder of the test's own.
  void SetUp() override {
    DataModuleTest::SetUp();
    if (const char* antes = std::getenv("TRUMO_HOME")) antes_ = antes;
    ::setenv("TRUMO_HOME", TempFolder().c_str(), 1);
  }
  void TearDown() override {
    // An empty antes_ means that SetUp found no value, so the variable is removed and not set to
    // an empty text.
    if (antes_.empty()) ::unsetenv("TRUMO_HOME");
    else ::setenv("TRUMO_HOME", antes_.c_str(), 1);
    DataModuleTest::TearDown();
  }

  // Inserts a company whose settings are stored as numbers. The first test shows what they become:
  // environment 1 is homologation, model 1 is NFC-e, version 3 is 4.00 and form 0 is normal
  // emission. The password and the CSC are encrypted with the installation key, so TRUMO_HOME must
  // already point at the test's folder.
  void Empresa(int id, const std::string& uf, int formaEmissao) {
    const auto& c = testing_support::CadeiaTeste();
    const core::SecretCipher cifra = core::InstallationSettings::Current().ProfileCipher();
    Conn().ExecSQL(
        "INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, UF, CERTIFICADO_CAMINHO, CERTIFICADO_SENHA, CERTIFICADO_AMBIENTE, "
        "CERTIFICADO_MODELODF, CERTIFICADO_VERSAODF, CERTIFICADO_FORMAEMISSAO, CERTIFICADO_ID_TOKEN, "
        "CERTIFICADO_ID_CSC, CERTIFICADO_PATHSCHEMA) VALUES (:ID, 'POSTO', :UF, :PFX, :SENHA, 1, 1, 3, :FORMA, '2', "
        ":CSC, :SCHEMAS)",
        {{"ID", id},
         {"UF", uf},
         {"PFX", c.ArquivoPfx},
         {"SENHA", cifra.Encrypt(c.Senha)},
         {"FORMA", formaEmissao},
         {"CSC", cifra.Encrypt("CSC-DE-TESTE-0001")},
         {"SCHEMAS", testing_support::NfeSchemasDir().string()}});
  }

  std::string antes_;
};

TEST_F(StatusNFeTest, ConfiguracaoDaEmpresaEStatusDoServico) {
  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  Empresa(1, "SP", 0);
  Dm().FEmpresa = 1;
  core::TStatusNFe status(Dm());
  status.LerConfiguracao();
  nfe::TConfiguracoesNFe& c = status.FiscNFe().Configuracoes();
  EXPECT_EQ(c.WebServices().UF(), "SP");
  EXPECT_EQ(c.WebServices().Ambiente, nfe::TdfTipoAmbiente::taHomologacao);
  EXPECT_EQ(c.Geral().ModeloDF(), nfe::TdfModeloDF::moNFCe);
  EXPECT_EQ(c.Geral().VersaoDF, nfe::TdfVersaoDF::ve400);
  EXPECT_EQ(c.Geral().FormaEmissao, nfe::TdfTipoEmissao::teNormal);
  // The stored id 2 is padded with zeros to six digits.
  EXPECT_EQ(c.Geral().IdCSC(), "000002");
  EXPECT_EQ(c.Geral().CSC(), "CSC-DE-TESTE-0001");
  EXPECT_EQ(c.Certificados().Senha(), testing_support::CadeiaTeste().Senha);

  testing_sefaz::TServidorSefaz sefaz;
  c.WebServices().Params = sefaz.Servicos("NFCe_SP_H");
  status.FiscNFe().SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
  std::string motivo;
  ASSERT_TRUE(status.StatusServico(motivo));
  EXPECT_EQ(motivo, "Servico em Operacao");
  // One status question must cost exactly one request.
  EXPECT_EQ(sefaz.Pedidos(), 1);
}

TEST_F(StatusNFeTest, ContingenciaPelaAutoridadeVirtualDoEstado) {
  Empresa(1, "PR", 1);
  Empresa(2, "SP", 1);
  // Form 1 is contingency, and the state decides which virtual authority takes over: PR goes to
  // SVCRS, SP to SVCAN.
  for (auto [empresa, forma] : {std::pair{1, nfe::TdfTipoEmissao::teSVCRS}, {2, nfe::TdfTipoEmissao::teSVCAN}}) {
    Dm().FEmpresa = empresa;
    // A new component for each company, so no setting of the first one carries over.
    core::TStatusNFe status(Dm());
    status.LerConfiguracao();
    EXPECT_EQ(status.FiscNFe().Configuracoes().Geral().FormaEmissao, forma) << empresa;
  }
}

TEST_F(StatusNFeTest, EmpresaAusenteApareceNoStatus) {
  Dm().FEmpresa = 9;
  core::TStatusNFe status(Dm());
  // Company 9 does not exist, yet this call does not throw: the error comes out at StatusServico,
  // with the company's number in its text.
  status.LerConfiguracao();
  std::string motivo;
  try {
    status.StatusServico(motivo);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Empresa 9"), std::string::npos) << e.what();
  }
}

}  // namespace
