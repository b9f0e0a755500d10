// Event sending through the SOAP client against the authority's stand-in: a
// mixed batch (cancellation and correction letter of one note) signed, each
// event checked against its own schema, answered and matched by key, type
// and sequence; a second sending of the same events is refused (573).

#include <gtest/gtest.h>

#include <filesystem>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/FiscDFeException.h"
#include "nfe/model/FusoHorario.h"
#include "nfe/services/FiscNFe.h"
#include "nfe/services/NFeEnvEvento.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/sefaz/ServidorSefaz.h"
#include "nfe/services/tests/ComponenteTeste.h"

using namespace nfe;
using nfe_teste::kDataHoraTeste;
using testing_sefaz::TServidorSefaz;

namespace {

class EnvioEvento : public nfe_teste::ComponenteTeste {
protected:
  TInfEventoCollectionItem& Novo(TdfTpEvento tipo) {
    TInfEventoCollectionItem& item = lote_.Evento.New();
    TInfEvento& e = item.InfEvento;
    e.tpAmb = TdfTipoAmbiente::taHomologacao;
    e.chNFe = MontarChaveAcesso(35, 1, 123, 1, 12345678, 55, kDataHoraTeste, "11222333000181");
    e.CNPJ = "11222333000181";
    e.dhEvento = kDataHoraTeste;
    e.tpEvento = tipo;
    e.nSeqEvento = 1;
    return item;
  }

  TEventoNFe lote_;
};

TEST_F(EnvioEvento, LoteMistoRespondidoEGuardado) {
  TInfEventoCollectionItem& cancelamento = Novo(TdfTpEvento::teCancelamento);
  cancelamento.InfEvento.detEvento.nProt = "135240000012345";
  cancelamento.InfEvento.detEvento.xJust = "Erro na digitacao dos valores";
  TInfEventoCollectionItem& cce = Novo(TdfTpEvento::teCCe);
  cce.InfEvento.detEvento.xCorrecao = "Correcao do endereco de entrega";
  cce.InfEvento.detEvento.xCondUso("");
  TNFeEnvEvento envio(nfe_, lote_);
  envio.idLote = 7;
  ASSERT_TRUE(envio.Executar()) << envio.RetornoWS;
  EXPECT_EQ(envio.cStat, 128);
  EXPECT_EQ(sefaz_.RecusadosPeloSchema(), 0);
  for (TInfEventoCollectionItem* item : {&cancelamento, &cce}) {
    const TRetInfEvento& r = item->RetInfEvento;
    EXPECT_EQ(r.cStat, 135) << r.xMotivo;
    EXPECT_FALSE(r.nProt.empty());
    ASSERT_TRUE(std::filesystem::exists(r.NomeArquivo)) << r.NomeArquivo;
    TEventoNFe lido;
    ASSERT_TRUE(lido.LerXML(r.NomeArquivo));
    EXPECT_EQ(lido.Evento.Items(0).InfEvento.tpEvento, item->InfEvento.tpEvento);
    EXPECT_EQ(lido.Evento.Items(0).RetInfEvento.cStat, 135);
    std::string erro;
    EXPECT_TRUE(nfe_.SSL().VerificarAssinatura(testing_support::ReadFile(r.NomeArquivo), erro, "infEvento")) << erro;
  }
  EXPECT_NE(cancelamento.RetInfEvento.nProt, cce.RetInfEvento.nProt);

  // The same events again: refused one by one, no processed documents.
  TNFeEnvEvento segundo(nfe_, lote_);
  segundo.idLote = 8;
  cancelamento.RetInfEvento = TRetInfEvento();
  ASSERT_TRUE(segundo.Executar());
  EXPECT_EQ(cancelamento.RetInfEvento.cStat, 573);
  EXPECT_TRUE(cancelamento.RetInfEvento.XML.empty());
}

TEST_F(EnvioEvento, EventoComDadosRuinsNaoEhEnviado) {
  Novo(TdfTpEvento::teCancelamento).InfEvento.detEvento.xJust = "curta";
  TNFeEnvEvento envio(nfe_, lote_);
  EXPECT_THROW(envio.Executar(), EFiscNFeException);
  EXPECT_EQ(sefaz_.Pedidos(), 0);
}

}  // namespace
