// DF-e distribution and the recipient's manifest against the authority's
// stand-in: a batch stored whole (its reply row, one row per key, a summary
// replaced by the full note), the notices of the last batch, a failure that
// leaves nothing of the batch, and the four manifest events with their answer
// stored by the note's key.

#include <gtest/gtest.h>

#include "nfe/model/ChaveAcesso.h"
#include "nfe/model/tests/RelogioFixo.h"
#include "nfe/services/TextoXml.h"
#include "purchasing/inbound/ManifestoDFe.h"
#include "purchasing/tests/CompraFixture.h"
#include "tests/sefaz/ServidorSefaz.h"
#include "tests/ui/ScreenTest.h"

using namespace purchasing;
using namespace purchasing_test;

namespace {

const char* const kIgual = "O Ultimo Lote Disponível no Sefaz é Igual ao Já Gravado no Banco";
const char* const kUltimo = "Este é o Último Lote de Registros Disponíveis";
const char* const kNenhumAinda = "A SEFAZ ainda não tem documentos emitidos contra o CNPJ ";

// Whether a message shown began with the text.
bool Viu(const testing_ui::MessageRecorder& m, const std::string& inicio) {
  for (const std::string& t : m.Texts())
    if (t.rfind(inicio, 0) == 0) return true;
  return false;
}

class ManifestoDFeTest : public CompraTest {
protected:
  void SetUp() override {
    CompraTest::SetUp();
    if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
    NFE().FiscNFe1.Configuracoes().WebServices().Params = sefaz_.Servicos("NFe_SP_H");
    NFE().FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
    manifesto_ = std::make_unique<TManifestoDFe>(Conn(), NFE().FiscNFe1);
    manifesto_->CNPJ = testing_support::CadeiaTeste().CNPJ;
    manifesto_->UF = "SP";
  }
  TManifestoDFe& M() { return *manifesto_; }
  std::string Chave(int nNF, int serie = 5) {
    return nfe::MontarChaveAcesso(35, serie, nNF, 1, 12345678, 55,
                                  rtl::TDateTime::EncodeDateTime(2024, 5, 1, 10, 0, 0), kFornecedor);
  }
  std::string Coluna(const std::string& coluna, const std::string& chave) {
    return Texto("SELECT " + coluna + " FROM TMANIFESTO WHERE CHAVE = :C", {{"C", chave}});
  }

  testing_sefaz::TServidorSefaz sefaz_;
  std::unique_ptr<TManifestoDFe> manifesto_;
};

TEST_F(ManifestoDFeTest, LoteGravadoInteiroEResumoTrocadoPelaNotaCompleta) {
  testing_ui::MessageRecorder mensagens;
  EXPECT_EQ(TManifestoDFe::UltimoNSU(Conn()), "0");
  // A new installation has no batch stored: nothing issued against the
  // company yet is said as such, not as a batch equal to the stored one.
  M().ListarManifesto("0");
  EXPECT_TRUE(Viu(mensagens, kNenhumAinda + M().CNPJ + " para baixar (resposta 137"))
      << testing::PrintToString(mensagens.Texts());
  EXPECT_FALSE(Viu(mensagens, kIgual));

  const std::string completa = NotaDoFornecedor(987);
  const std::string k1 = nfe::ElementoXML(completa, "chNFe").substr(7, 44);
  const std::string k2 = Chave(987);
  sefaz_.Distribuir("000000000000001", "resNFe_v1.01.xsd", ResumoDoFornecedor(k1, "21.00"));
  sefaz_.Distribuir("000000000000002", "procNFe_v4.00.xsd", nfe::RetirarDeclaracaoXML(completa));
  sefaz_.Distribuir("000000000000003", "resNFe_v1.01.xsd", ResumoDoFornecedor(k2));
  M().ListarManifesto("0");
  EXPECT_TRUE(Viu(mensagens, kUltimo)) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TDFE"), 1);
  EXPECT_EQ(Texto("SELECT NSU_ULT_DFE FROM TDFE"), "3");
  EXPECT_EQ(Texto("SELECT FLAG_RETORNO FROM TDFE"), "P");
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TMANIFESTO"), 2);
  EXPECT_EQ(Coluna("XML_COMP", k1), "S");
  EXPECT_NE(Coluna("XML_NOTA", k1).find("<protNFe"), std::string::npos);
  EXPECT_EQ(Coluna("ULT_NSU", k1), "2");
  EXPECT_EQ(Coluna("XML_COMP", k2), "N");
  EXPECT_EQ(Coluna("ID_MANIFESTO", k2), "Pendente");
  EXPECT_EQ(Coluna("FLAG_MANIFESTO", k2), "N");
  EXPECT_EQ(Coluna("NUMERONF", k2), "000000987");
  EXPECT_EQ(Coluna("SERIENF", k2), "005");
  EXPECT_EQ(Coluna("TIPO_NFE", k2), "SAÍDA");
  EXPECT_EQ(Coluna("SITUACAO_NFE", k2), "AUTORIZADO");
  EXPECT_DOUBLE_EQ(Real("SELECT VALOR FROM TMANIFESTO WHERE CHAVE = :C", {{"C", k2}}), 1500);
  EXPECT_EQ(TManifestoDFe::UltimoNSU(Conn()), "3");

  // Nothing after the stored NSU: the notice, no new row.
  M().ListarManifesto("3");
  EXPECT_EQ(mensagens.Texts().back().rfind(kIgual, 0), 0u);
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TDFE"), 1);
}

TEST_F(ManifestoDFeTest, FalhaNoLoteNaoDeixaNadaDele) {
  testing_ui::MessageRecorder mensagens;
  const std::string k1 = Chave(11), k2 = Chave(12);
  sefaz_.Distribuir("000000000000001", "resNFe_v1.01.xsd", ResumoDoFornecedor(k1));
  sefaz_.Distribuir("000000000000002", "resNFe_v1.01.xsd", ResumoDoFornecedor(k2));
  RecusarInsercao("TMANIFESTO", "NEW.CHAVE = '" + k2 + "'");
  M().ListarManifesto("0");
  ASSERT_FALSE(mensagens.Texts().empty());
  EXPECT_EQ(mensagens.Texts().back().rfind("Não Foi Possível Buscar DFE, ", 0), 0u) << mensagens.Texts().back();
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TDFE"), 0);
  EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM TMANIFESTO"), 0);
  EXPECT_EQ(TManifestoDFe::UltimoNSU(Conn()), "0");  // the batch is fetched again
}

TEST_F(ManifestoDFeTest, EventosDoDestinatarioGravadosPelaChave) {
  testing_ui::MessageRecorder mensagens;
  const std::string k = Chave(55), outra = Chave(56);
  sefaz_.Distribuir("000000000000001", "resNFe_v1.01.xsd", ResumoDoFornecedor(k));
  sefaz_.Distribuir("000000000000002", "resNFe_v1.01.xsd", ResumoDoFornecedor(outra));
  M().ListarManifesto("0");
  ASSERT_EQ(Inteiro("SELECT COUNT(*) FROM TMANIFESTO"), 2);

  M().vTipoEventoManifesto = 2;
  M().vTipoStatusManifesto = StatusDoManifesto(2);
  M().ManifestoNfeEvento(k);
  EXPECT_NE(sefaz_.UltimoPedido().find("<tpEvento>210210</tpEvento>"), std::string::npos);
  EXPECT_NE(sefaz_.UltimoPedido().find("<cOrgao>91</cOrgao>"), std::string::npos);
  EXPECT_EQ(Coluna("STATUS", k), "CIENTE");
  EXPECT_EQ(Inteiro("SELECT TIPO FROM TMANIFESTO WHERE CHAVE = :C", {{"C", k}}), 2);
  EXPECT_EQ(Coluna("PROTOCOLONF", k).size(), 15u);
  EXPECT_NE(Coluna("MSG_RETORNO", k).find("cStat: 135\r"), std::string::npos);
  EXPECT_NE(Coluna("XML_MANIFESTO", k).find("retEnvEvento"), std::string::npos);
  EXPECT_TRUE(Coluna("STATUS", outra).empty()) << "only the key's row";

  // The same event again: already registered (573) counts as accepted.
  M().ManifestoNfeEvento(k);
  EXPECT_EQ(Coluna("PROTOCOLONF", k), "Rejeicao: Duplicidade de Evento");

  // Not performed carries its fixed justification; a CORGAO of the company is used.
  M().CORGAO = 35;
  M().vTipoEventoManifesto = 4;
  M().vTipoStatusManifesto = StatusDoManifesto(4);
  M().ManifestoNfeEvento(outra);
  EXPECT_NE(sefaz_.UltimoPedido().find("<xJust>Operação não concluida por desconformidade</xJust>"),
            std::string::npos);
  EXPECT_NE(sefaz_.UltimoPedido().find("<cOrgao>35</cOrgao>"), std::string::npos);
  EXPECT_EQ(Coluna("STATUS", outra), "NAO REALIZADO");

  // A failing send is shown and leaves the row as it was.
  sefaz_.Falhar("", testing_sefaz::TFalha::derrubarConexao);
  M().vTipoEventoManifesto = 1;
  M().vTipoStatusManifesto = StatusDoManifesto(1);
  M().ManifestoNfeEvento(k);
  EXPECT_EQ(mensagens.Texts().back().rfind("Não Foi Possível Enviar Evento, ", 0), 0u);
  EXPECT_EQ(Coluna("STATUS", k), "CIENTE");
}

// The manifest's moment is the state's wall time with its offset, on a
// machine kept in another zone; the day stored is that day too.
TEST_F(ManifestoDFeTest, EventoDoDestinatarioNaHoraDoEstado) {
  testing_ui::MessageRecorder mensagens;
  const nfe_teste::TRelogioFixo relogio(2026, 3, 11, 1, 30, 0);  // 22:30 of the 10th in São Paulo
  const std::string k = Chave(57);
  sefaz_.Distribuir("000000000000001", "resNFe_v1.01.xsd", ResumoDoFornecedor(k));
  M().ListarManifesto("0");
  M().vTipoEventoManifesto = 2;
  M().vTipoStatusManifesto = StatusDoManifesto(2);
  M().ManifestoNfeEvento(k);
  EXPECT_NE(sefaz_.UltimoPedido().find("<dhEvento>2026-03-10T22:30:00-03:00</dhEvento>"), std::string::npos)
      << sefaz_.UltimoPedido();
  EXPECT_EQ(Coluna("STATUS", k), "CIENTE") << Coluna("MSG_RETORNO", k);
  EXPECT_EQ(Texto("SELECT DATA_MANIFESTO FROM TMANIFESTO WHERE CHAVE = :C", {{"C", k}}).substr(0, 10), "10/03/2026");
}

}  // namespace
