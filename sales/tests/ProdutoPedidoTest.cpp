// What a typed code resolves to, the live search and the dependent prices.

#include <gtest/gtest.h>

#include "sales/ProdutoPedido.h"
#include "sales/tests/PedidoFixture.h"

namespace {

using rtl::Currency;

class ProdutoPedidoTest : public PedidoFixture {
protected:
  sales::TProdutosPedido Produtos() { return sales::TProdutosPedido(Dm().QryProduto); }
};

TEST_F(ProdutoPedidoTest, CodeCascade) {
  const long long porId = NovoProduto("PORCA", 1, "7890000000017");
  const long long comRef = NovoProduto("CORREIA", 50, "7891111111115", "7891111111115");
  const long long curto = NovoProduto("CABO", 9, "55512");
  Conn().ExecSQL("INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, GRADE_BARRAS) "
                 "VALUES (:P, 'G000001', 'AZUL M', 12, '2000000000015')",
                 {{"P", porId}});
  sales::TProdutosPedido p = Produtos();

  auto achado = p.Localizar(std::to_string(porId));
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->ID, porId);
  EXPECT_FALSE(achado->PorBarras);

  achado = p.Localizar("55512");  // not a code: a bar code that contains it
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->ID, curto);
  EXPECT_TRUE(achado->PorBarras);

  achado = p.Localizar("7890000000017");
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->ID, porId);
  EXPECT_TRUE(achado->PorBarras);

  achado = p.Localizar("7891111111115");  // has a reference: counts as typed
  ASSERT_TRUE(achado);
  EXPECT_EQ(achado->ID, comRef);
  EXPECT_FALSE(achado->PorBarras);

  achado = p.Localizar("G000001");
  ASSERT_TRUE(achado);
  EXPECT_TRUE(achado->PorGrade);
  EXPECT_EQ(achado->ID_GRADE, "G000001");
  EXPECT_EQ(achado->DESC_GRADE, "AZUL M");
  EXPECT_EQ(achado->VALOR_GRADE, Currency::FromDouble(12));

  achado = p.Localizar("2000000000015");
  ASSERT_TRUE(achado);
  EXPECT_TRUE(achado->PorGrade);

  EXPECT_FALSE(p.Localizar("NAO EXISTE NADA"));
  EXPECT_FALSE(p.Localizar("' OR 1=1 --"));

  Conn().ExecSQL("UPDATE PRODUTOS SET INATIVO = 'S' WHERE ID = :ID", {{"ID", curto}});
  EXPECT_FALSE(p.Localizar(std::to_string(curto)));
}

TEST_F(ProdutoPedidoTest, KindOfAProduct) {
  EXPECT_EQ(sales::TipoDoProduto("8"), 8);
  EXPECT_EQ(sales::TipoDoProduto(""), 1);
  EXPECT_EQ(sales::TipoDoProduto("X"), 1);
}

TEST_F(ProdutoPedidoTest, LiveSearchByNameOrReferenceAndVehicle) {
  const long long oleo = NovoProduto("OLEO MOTOR 5W30", 40, "", "OL-530");
  const long long filtro = NovoProduto("FILTRO DE OLEO", 25, "789123");
  Conn().ExecSQL("INSERT INTO VEICULOS (ID, MARCA, MODELO) VALUES (7, 'FIAT', 'UNO')");
  Conn().ExecSQL("INSERT INTO PRODUTOS_APLIC (ID_PRODUTO, ID_VEICULO, DESCRICAO) VALUES (:P, 7, 'MOTOR 1.0')",
                 {{"P", filtro}});
  db::TQuery consulta(Dm().Conexao);
  sales::TProdutosPedido::Pesquisar(consulta, "oleo", 0);
  ASSERT_EQ(consulta.RecordCount(), 1);  // beginning first
  EXPECT_EQ(consulta.FieldByName("ID").AsInteger(), oleo);
  sales::TProdutosPedido::Pesquisar(consulta, "DE OLEO", 0);
  ASSERT_EQ(consulta.RecordCount(), 1);  // then anywhere
  EXPECT_EQ(consulta.FieldByName("ID").AsInteger(), filtro);
  EXPECT_EQ(consulta.FieldByName("REFERENCIA").AsString(), "789123");  // the bar code without a reference
  sales::TProdutosPedido::Pesquisar(consulta, "OL-5", 0);
  EXPECT_EQ(consulta.RecordCount(), 1);
  sales::TProdutosPedido::Pesquisar(consulta, "O", 7);
  ASSERT_EQ(consulta.RecordCount(), 1);
  EXPECT_EQ(consulta.FieldByName("ID").AsInteger(), filtro);
}

TEST_F(ProdutoPedidoTest, CustomerTableAndDepositPrices) {
  const long long produto = NovoProduto("PNEU", 300);
  Conn().ExecSQL("INSERT INTO TABELA_PRECO (ID, DESCRICAO) VALUES (4, 'FROTAS')");
  Conn().ExecSQL("INSERT INTO TABELA_PRECO_PROD (ID_PRODUTO, ID_TABELA, VALOR) VALUES (:P, 4, 280)",
                 {{"P", produto}});
  const long long frota = NovoCliente("FROTA LTDA", 4);
  const long long avulso = NovoCliente("AVULSO");
  EXPECT_EQ(sales::TProdutosPedido::PrecoTabelaCliente(Dm().Conexao, frota, produto), Currency::FromDouble(280));
  EXPECT_EQ(sales::TProdutosPedido::PrecoTabelaCliente(Dm().Conexao, avulso, produto), Currency());
  EXPECT_EQ(sales::TProdutosPedido::PrecoTabelaCliente(Dm().Conexao, 0, produto), Currency());
  Conn().ExecSQL("INSERT INTO PRODUTOS_DEPOSITO (ID_PRODUTO, ID_DEPOSITO, QTD, VALOR) VALUES (:P, 2, 5, 310)",
                 {{"P", produto}});
  EXPECT_EQ(sales::TProdutosPedido::PrecoDeposito(Dm().Conexao, produto, 2), Currency::FromDouble(310));
  EXPECT_EQ(sales::TProdutosPedido::PrecoDeposito(Dm().Conexao, produto, 3), Currency());
}

}  // namespace
