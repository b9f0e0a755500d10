// An order of the desk becomes an NF-e: refused while open, cancelled or
// already invoiced; its product lines become the note's items with the
// product's ICMS and ST; and the note goes to the authority's stand-in and
// is authorised, its stock lowered once.

#include <gtest/gtest.h>

#include "invoicing/EnvioNFe.h"
#include "invoicing/NFeDoPedido.h"
#include "invoicing/tests/NotaFixture.h"
#include "nfe/model/FiscDFeException.h"
#include "tests/sefaz/ServidorSefaz.h"

using namespace invoicing;
using namespace invoicing_test;
using rtl::Currency;

namespace {

TEST(ImpostoItemPedido, PorCST) {
  struct Caso {
    int cst;
    double aliq, red, mva;
    bool icms, st;
    double vBC, vICMS, vBCST, vST;
  };
  // TOTAL 100, ICMS 18 %, ST 18 % on MVA 40 %.
  const Caso casos[] = {
      {0, 18, 0, 0, true, false, 100, 18, 0, 0},
      {0, 0, 0, 0, false, false, 0, 0, 0, 0},      // no rate, no ICMS
      {10, 18, 0, 40, true, true, 100, 18, 140, 7.2},
      {20, 18, 50, 0, true, false, 50, 9, 0, 0},    // reduced base
      {20, 18, 50, 40, true, true, 50, 9, 140, 16.2},
      {30, 18, 0, 40, false, true, 0, 0, 140, 25.2},
      {60, 18, 0, 40, false, false, 0, 0, 0, 0},    // ST charged before
      {70, 18, 50, 40, true, true, 50, 9, 140, 16.2},  // own ICMS and ST
  };
  for (const Caso& c : casos) {
    TImpostoItemPedido i;
    i.CST = c.cst;
    i.ICMS_ALIQ = c.aliq;
    i.ICMS_ALIQRED = c.red;
    i.ICMSST_MVA = c.mva;
    i.ICMSST_ALIQ = 18;
    i.TOTAL = Cur(100);
    CalcularImpostoItemPedido(i);
    SCOPED_TRACE("CST " + std::to_string(c.cst) + " mva " + std::to_string(c.mva));
    EXPECT_EQ(i.TemICMS, c.icms);
    EXPECT_EQ(i.TemST, c.st);
    EXPECT_EQ(i.vBC, Cur(c.vBC));
    EXPECT_EQ(i.vICMS, Cur(c.vICMS));
    EXPECT_EQ(i.vBCST, Cur(c.vBCST));
    EXPECT_EQ(i.vICMSST, Cur(c.vST));
  }
}

class NFeDoPedidoTest : public NotaTest {
protected:
  void SetUp() override {
    NotaTest::SetUp();
    Empresa({{"CSOSN", "102"}});
    Conn().ExecSQL("UPDATE PRODUTOS SET ICMS_ORIG = '0', ICMS_CST = '00', ICMS_ALIQ = 18, ICMS_MODBC = '3', "
                   "EAN = 'SEM GTIN' WHERE ID IN (10, 20)");
    Pedido(5, {{"DATA_PAG", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 9, 0, 0)}});
    // A product line with its own and a prorated discount, a service line,
    // a cancelled line and a fuel line.
    Linha(5, 1, kOleo, 2, 10, {{"DESCONTO", 1.0}, {"DESCONTO_RAT", 0.5}, {"TOTAL", 18.5}});
    Linha(5, 2, kOleo, 1, 50, {{"TIPO_PRODUTO", 3}, {"TOTAL", 50.0}});
    Linha(5, 3, kOleo, 1, 10, {{"CANCELADO", "S"}, {"TOTAL", 10.0}});
    Linha(5, 4, kDieselS10, 10, 6, {{"TOTAL", 60.0}});
  }
  void Pedido(long long id, TColunas extra = {}) {
    TColunas c = {{"ID", id}, {"TIPO_PEDIDO", "P"}, {"ID_CLIENTE", kConsumidorSP}, {"NOME", "FULANO DE TAL"},
                  {"DATA_CADASTRO", rtl::TDateTime::EncodeDateTime(2024, 3, 15, 8, 30, 0)}};
    for (auto& [k, v] : extra) c[k] = v;
    Inserir("QX_PEDIDO", c);
  }
  void Linha(long long id, int item, int produto, double qtd, double valor, TColunas extra) {
    TColunas c = {{"ID", id}, {"TIPO_PEDIDO", "P"}, {"ITEM", item}, {"ID_PRODUTO", produto}, {"QTD", qtd},
                  {"VALOR", valor}, {"UN", "UN"}, {"DESCRICAO", "PRODUTO " + std::to_string(produto)},
                  {"TIPO_PRODUTO", 1}};
    for (auto& [k, v] : extra) c[k] = v;
    Inserir("QX_PEDIDO_ITEM", c);
  }
  rtl::Variant Valor(const std::string& sql) { return Conn().ExecScalar(sql); }
};

TEST_F(NFeDoPedidoTest, RecusaPedidoAbertoCanceladoOuJaFaturado) {
  TNFeDoPedido nfe(NFE());
  Pedido(6);  // open
  Pedido(7, {{"CANCELADO", "S"}, {"DATA_PAG", rtl::TDateTime::EncodeDate(2024, 3, 15)}});
  EXPECT_EQ(nfe.Recusa({6, "P"}), "Pedido em aberto: feche o pedido antes de gerar a NF-e.");
  EXPECT_EQ(nfe.Recusa({7, "P"}), "Pedido cancelado não gera NF-e.");
  EXPECT_EQ(nfe.Recusa({99, "P"}), "Favor selecionar um pedido!");
  EXPECT_THROW(nfe.Gerar({6, "P"}, 5102), nfe::EFiscDFeException);
  EXPECT_TRUE(Valor("SELECT COUNT(*) FROM TNOTA").AsInteger() == 0);

  EXPECT_EQ(nfe.Recusa({5, "P"}), "");
  const int h = nfe.Gerar({5, "P"}, 5102);
  EXPECT_EQ(nfe.Recusa({5, "P"}), "Pedido já foi enviado para NF-e em: 15/03/2024");
  // Once its note is cancelled the order can be invoiced again.
  Conn().ExecSQL("UPDATE TNOTA SET CPROTCANCELAMENTO = '135240000000099' WHERE HANDLE = :H", {{"H", h}});
  EXPECT_EQ(nfe.Recusa({5, "P"}), "");
}

TEST_F(NFeDoPedidoTest, NotaDoPedidoEhEnviadaEAutorizada) {
  const int h = TNFeDoPedido(NFE()).Gerar({5, "P"}, 5102);
  const auto item = [&](const char* coluna, int ordem) {
    return Conn().ExecScalar(std::string("SELECT ") + coluna + " FROM TNOTAITEM WHERE TNOTA = :H AND NORDEMITEM = :O",
                             {{"H", h}, {"O", ordem}});
  };
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TNOTAITEM").AsInteger(), 2);
  EXPECT_DOUBLE_EQ(item("NDESC_VALOR", 1).AsFloat(), 1.5);
  EXPECT_DOUBLE_EQ(item("NDESC_PERC", 1).AsFloat(), 7.5);
  EXPECT_TRUE(item("NDESC_PERC", 4).IsNull());
  EXPECT_DOUBLE_EQ(item("NICMS_VLRICMS", 1).AsFloat(), 3.33);
  EXPECT_DOUBLE_EQ(item("NVLRBRUTOPRODUTO", 4).AsFloat(), 60.0);
  EXPECT_EQ(item("CCFOP", 4).AsString(), "5102");
  EXPECT_EQ(Valor("SELECT TIPO_PEDIDO FROM TNOTA").AsString(), "P");
  EXPECT_DOUBLE_EQ(Valor("SELECT NTVNF FROM TNOTA").AsFloat(), 78.5);

  if (testing_support::NfeSchemasDir().empty()) GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS";
  testing_sefaz::TServidorSefaz sefaz;
  nfe::TConfiguracoesNFe& conf = NFE().FiscNFe1.Configuracoes();
  conf.WebServices().Params = sefaz.Servicos("NFe_SP_H");
  conf.WebServices().AguardarConsultaRet = 0;
  conf.WebServices().IntervaloTentativas(0);
  NFE().FiscNFe1.SSL().CaArquivo = testing_support::CadeiaTeste().ArquivoCaPem;
  TEnvioNFe envio(NFE(), Enviar());
  const TEnvioNota r = envio.EnviarNota(h, false, true);
  ASSERT_EQ(r.Resultado, TResultadoEnvio::Autorizada) << r.Mensagem;
  EXPECT_EQ(sefaz.RecusadosPeloSchema(), 0);
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 10").AsFloat(), 98.0);
  EXPECT_DOUBLE_EQ(Valor("SELECT ESTOQUE FROM PRODUTOS WHERE ID = 20").AsFloat(), 90.0);
}

}  // namespace
