#pragma once
// The note fixture with the tax authority's stand-in configured for the
// invoice module, and note 1 (two items of 2 units of the lubricant, no
// number yet) ready to be sent.

#include <memory>
#include <string>

#include "invoicing/EnvioNFe.h"
#include "invoicing/tests/NotaFixture.h"
#include "tests/sefaz/ServidorSefaz.h"

namespace invoicing_test {

// The invoice module's NF-e component pointed at the authority's stand-in,
// with short waits and the test chain trusted.
inline void ConfigurarSefaz(invoicing::TdmNFE& dmNFE, const testing_sefaz::TServidorSefaz& sefaz) {
  nfe::TConfiguracoesNFe& conf = dmNFE.FiscNFe1.Configuracoes();
  conf.WebServices().Params = sefaz.Servicos("NFe_SP_H");
  conf.WebServices().AguardarConsultaRet = 0;
  dmNFE.AguardarConsultaRet = 0;  // also after a later load of the settings
  conf.WebServices().IntervaloTentativas(0);
  conf.WebServices().Tentativas(2);
  conf.WebServices().TimeOut(5000);
  dmNFE.FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
}

class NotaSefazTest : public NotaTest {
protected:
  void SetUp() override {
    NotaTest::SetUp();
    if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
    ASSERT_TRUE(NFE().Configurado()) << NFE().ErroConfiguracao();
    sefaz_ = std::make_unique<testing_sefaz::TServidorSefaz>();
    ConfigurarSefaz(NFE(), *sefaz_);
    envio_ = std::make_unique<invoicing::TEnvioNFe>(NFE(), Enviar());
    Nota(1, kConsumidorSP, {{"NUMERONF", rtl::Variant()}});
    Item(1, 1);
    Item(2, 1);
    Totais(1, 2);
  }

  // Sends note 1 with the stock handling on.
  invoicing::TEnvioNota Enviar1() { return envio_->EnviarNota(1, false, true); }
  // A column of note 1; "<null>" for NULL.
  std::string Coluna(const char* coluna) {
    const rtl::Variant v = Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM TNOTA WHERE HANDLE = 1");
    return v.IsNull() ? std::string("<null>") : v.AsString();
  }
  double Estoque() { return Conn().ExecScalar("SELECT ESTOQUE FROM PRODUTOS WHERE ID = :P", {{"P", kOleo}}).AsFloat(); }
  long long SeqNFe() { return Conn().ExecScalar("SELECT SEQ_NFE FROM CONTRIBUINTE").AsInteger(); }

  std::unique_ptr<testing_sefaz::TServidorSefaz> sefaz_;
  std::unique_ptr<invoicing::TEnvioNFe> envio_;
};

}  // namespace invoicing_test
