// A budget copied into a pre-sale or a workshop's service order: head and
// every item under the new number, linked both ways; refused when closed or
// converted before, and nothing written when the copy fails.

#include <gtest/gtest.h>

#include "sales/ConversaoOrcamento.h"
#include "sales/tests/PedidoFixture.h"

namespace {

class ConversaoOrcamentoTest : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    Conn().ExecSQL(
        "INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, NOME, ID_CLIENTE, PLACA, KM, OBS) "
        "VALUES (12, 'D', 'ANA LIMA', 7, 'ABC1D23', '45000', 'TROCA DE OLEO')");
    Conn().ExecSQL("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, QTD, TOTAL, CANCELADO) VALUES "
                   "(12, 'D', 1, 1, 2, 20, 'N'), (12, 'D', 2, 1, 1, 9, 'S')");
  }
  rtl::Variant Valor(const std::string& sql) { return Conn().ExecScalar(sql); }
};

TEST_F(ConversaoOrcamentoTest, OficinaGeraOSComCabecaEItens) {
  const sales::TConversaoOrcamento os = sales::DestinoConversao(4);
  EXPECT_EQ(os.Tipo, "O");
  const long long n = sales::ConverterOrcamento(Conn(), 12, os);
  const std::string onde = " FROM QX_PEDIDO WHERE ID = " + std::to_string(n) + " AND TIPO_PEDIDO = 'O'";
  EXPECT_EQ(Valor("SELECT NOME" + onde).AsString(), "ANA LIMA");
  EXPECT_EQ(Valor("SELECT PLACA" + onde).AsString(), "ABC1D23");
  EXPECT_EQ(Valor("SELECT KM" + onde).AsString(), "45000");
  EXPECT_EQ(Valor("SELECT COO_CONF" + onde).AsInteger(), 12);
  EXPECT_EQ(Valor("SELECT COO_CONF FROM QX_PEDIDO WHERE ID = 12 AND TIPO_PEDIDO = 'D'").AsInteger(), n);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM QX_PEDIDO_ITEM WHERE TIPO_PEDIDO = 'O'").AsInteger(), 2);  // cancelled too

  // Converted once: the second attempt names the number it became.
  EXPECT_EQ(sales::RecusaConversao(Conn(), 12, os), "Pedido já foi convertido na OS número: " + std::to_string(n));
  EXPECT_THROW(sales::ConverterOrcamento(Conn(), 12, os), std::exception);
}

TEST_F(ConversaoOrcamentoTest, FechadoOuFalhaNaCopiaNaoGravaNada) {
  const sales::TConversaoOrcamento prevenda = sales::DestinoConversao(2);
  EXPECT_EQ(prevenda.Tipo, "P");
  RecusarInsercao("QX_PEDIDO_ITEM", "1 = 1");
  EXPECT_THROW(sales::ConverterOrcamento(Conn(), 12, prevenda), std::exception);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM QX_PEDIDO WHERE TIPO_PEDIDO = 'P'").AsInteger(), 0);
  EXPECT_TRUE(Valor("SELECT COO_CONF FROM QX_PEDIDO WHERE ID = 12").IsNull());

  Conn().ExecSQL("UPDATE QX_PEDIDO SET DATA_PAG = CURRENT_DATE WHERE ID = 12");
  EXPECT_EQ(sales::RecusaConversao(Conn(), 12, prevenda), "Pedido já foi Fechado!");
}

}  // namespace
