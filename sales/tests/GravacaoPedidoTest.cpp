// Saving an order: numbering by type, the head and rows written as one
// unit, alterations, refusals, and two stations numbering at once.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/db/DatabaseError.h"
#include "sales/GravacaoPedido.h"
#include "sales/tests/PedidoFixture.h"

namespace {

using rtl::Currency;

// Works straight on the module's item list: a test fills Pedido().cdsItem, builds a header and
// calls GravarPedido, then reads the tables back with plain SQL.
class GravacaoPedidoTest : public PedidoFixture {
protected:
  // Sets nothing but the type. Operacao stays at its default for a new order; an alteration also
  // needs "A" there and the order's number in ID.
  sales::TCabecalhoPedido Cabecalho(const std::string& tipo) {
    sales::TCabecalhoPedido c;
    c.TipoPedido = tipo;
    return c;
  }
  // Reads the stored counter past the saving code, so the number handed out can be compared with
  // the one kept. Rows are keyed by names such as "DAV" or "PREVENDA", not by the one-letter order
  // type.
  long long Sequencia(const std::string& nome) {
    return Valor("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = :T", {{"T", nome}}).AsInteger();
  }
};

// D is saved twice, so DAV ends at 2 while the other three counters end at 1. Numbers repeat
// between types, which is why the queries pair ID with TIPO_PEDIDO.
TEST_F(GravacaoPedidoTest, EachTypeIsNumberedFromItsOwnSequence) {
  const long long produto = NovoProduto("ARRUELA", 2.5);
  for (const auto& [tipo, sequencia] : std::vector<std::pair<std::string, std::string>>{
           {"D", "DAV"}, {"O", "DAV-OS"}, {"P", "PREVENDA"}, {"R", "RESTAURANTE"}, {"D", "DAV"}}) {
    // The same list serves all five saves. Without emptying it, the row of the previous order
    // would be saved again with the next one.
    Pedido().cdsItem.EmptyDataSet();
    NovaLinha(Pedido().cdsItem, 1, produto, 2, 2.5);
    sales::TCabecalhoPedido c = Cabecalho(tipo);
    // Set for each type, yet the checks after the loop find it stored for "R" and empty for "P".
    c.Mesa = "9";
    const std::int64_t numero = sales::GravarPedido(Pedido(), c, Pedido().cdsItem);
    EXPECT_EQ(numero, Sequencia(sequencia)) << tipo;
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO WHERE TIPO_PEDIDO = 'D'"), 2);
  // Five orders exist, but the second D has ID 2, so four of them share ID 1.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO WHERE ID = 1"), 4);  // one per type
  EXPECT_EQ(Valor("SELECT MESA FROM QX_PEDIDO WHERE ID = 1 AND TIPO_PEDIDO = 'R'").AsString(), "9");
  EXPECT_TRUE(Valor("SELECT MESA FROM QX_PEDIDO WHERE ID = 1 AND TIPO_PEDIDO = 'P'").AsString().empty());
  // NovaLinha fills QTD and VALOR and no total, so the 5 is 2 x 2.5 worked out on the way to the
  // table.
  EXPECT_EQ(Valor("SELECT TOTAL FROM QX_PEDIDO_ITEM WHERE ID = 2 AND TIPO_PEDIDO = 'D'").AsCurrency(),
            Currency::FromDouble(5));
}

// The header carries only the customer's key. Name, document and city have to come from the
// CLIENTES row, and a second order without a customer shows what is stored when there is no such
// row.
TEST_F(GravacaoPedidoTest, HeadCopiesTheCustomerAndTheHeader) {
  const long long cliente = NovoCliente("ANA LIMA");
  // Opened before the save because the order is tied to the cashier opening: both the head and its
  // item row must carry this ID.
  const long long caixa = AbrirCaixaHoje();
  NovaLinha(Pedido().cdsItem, 1, NovoProduto("FILTRO", 30), 1, 30);
  sales::TCabecalhoPedido c = Cabecalho("O");
  c.Cliente = cliente;
  c.Vendedor = 4;
  c.Placa = "ABC1D23";
  c.Km = "12000";
  c.Obs = "TROCA DE OLEO";
  c.Equipamento = "GERADOR";
  const std::int64_t numero = sales::GravarPedido(Pedido(), c, Pedido().cdsItem);
  db::TQuery q(Dm().Conexao);
  q.SetSQL("SELECT * FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'O'");
  q.ParamByName("ID").SetAsInteger(numero);
  q.Open();
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "ANA LIMA");
  EXPECT_EQ(q.FieldByName("CPF_CNPJ").AsString(), "12345678909");
  EXPECT_EQ(q.FieldByName("CIDADE").AsString(), "CURITIBA");
  EXPECT_EQ(q.FieldByName("PLACA").AsString(), "ABC1D23");
  EXPECT_EQ(q.FieldByName("KM").AsString(), "12000");
  // The header's Equipamento is kept in the SERIAL_CUPOM column.
  EXPECT_EQ(q.FieldByName("SERIAL_CUPOM").AsString(), "GERADOR");
  EXPECT_EQ(q.FieldByName("ID_VENDEDOR").AsInteger(), 4);
  EXPECT_EQ(q.FieldByName("ID_CAIXA").AsInteger(), caixa);
  EXPECT_EQ(q.FieldByName("ID_CONTRIBUINTE").AsInteger(), Empresa());
  EXPECT_EQ(q.FieldByName("CANCELADO").AsString(), "N");
  EXPECT_FALSE(q.FieldByName("DATA_CADASTRO").IsNull());
  EXPECT_FALSE(q.FieldByName("DATA_ABERTURA").IsNull());
  // An empty DATA_PAG is what marks the order as still open. RefusalsWriteNothing fills this
  // column to have an alteration refused.
  EXPECT_TRUE(q.FieldByName("DATA_PAG").IsNull());
  EXPECT_EQ(Valor("SELECT ID_CAIXA FROM QX_PEDIDO_ITEM WHERE ID = :ID AND TIPO_PEDIDO = 'O'", {{"ID", numero}})
                .AsInteger(),
            caixa);

  // Without a customer the copy is empty.
  Pedido().cdsItem.EmptyDataSet();
  NovaLinha(Pedido().cdsItem, 1, NovoProduto("OLEO", 40), 1, 40);
  const std::int64_t semCliente = sales::GravarPedido(Pedido(), Cabecalho("O"), Pedido().cdsItem);
  EXPECT_EQ(Valor("SELECT ID_CLIENTE FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'O'", {{"ID", semCliente}})
                .AsInteger(),
            0);
  // COALESCE lets the check pass for a null name as well as for an empty one.
  EXPECT_EQ(Valor("SELECT COALESCE(NOME, '') FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'O'",
                  {{"ID", semCliente}})
                .AsString(),
            "");
}

// Two good rows come before the bad one, so the head and two items are already written when the
// save fails. Empty tables afterwards show that the whole unit was undone, not just the last
// insert.
TEST_F(GravacaoPedidoTest, AFailureAfterTheHeadLeavesNothingBehindNorTheNumber) {
  const long long produto = NovoProduto("PARAFUSO", 1);
  NovaLinha(Pedido().cdsItem, 1, produto, 1, 1);
  NovaLinha(Pedido().cdsItem, 2, produto, 1, 1);
  // NovaLinha sets ID_PRODUTO only for a value above zero, so 0 leaves the field null.
  NovaLinha(Pedido().cdsItem, 3, 0, 1, 1);  // no product: the third insert fails
  EXPECT_THROW(sales::GravarPedido(Pedido(), Cabecalho("P"), Pedido().cdsItem), db::EDatabaseError);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_ITEM"), 0);
  // The counter belongs to the same unit as the rows: the number drawn is given back, and no gap
  // is left in the sequence.
  EXPECT_EQ(Sequencia("PREVENDA"), 0);
  EXPECT_EQ(Pedido().cdsItem.RecordCount(), 3);  // the list is kept for another try
}

// The second save gets a list with one row of each kind: row 1 as loaded, row 2 changed from
// quantity 2 to 5, row 3 new. What each row holds afterwards tells whether its flag was followed.
TEST_F(GravacaoPedidoTest, AlterationWritesOnlyAddedAndChangedRows) {
  const long long produto = NovoProduto("PARAFUSO", 1);
  NovaLinha(Pedido().cdsItem, 1, produto, 1, 1);
  NovaLinha(Pedido().cdsItem, 2, produto, 2, 1);
  const std::int64_t numero = sales::GravarPedido(Pedido(), Cabecalho("D"), Pedido().cdsItem);
  // Another change to row 1 in the database shows that "X" rows are not rewritten.
  Conn().ExecSQL("UPDATE QX_PEDIDO_ITEM SET DESCRICAO = 'TOCADO' WHERE ITEM = 1");

  db::TClientDataSet& itens = Pedido().cdsItem;
  itens.EmptyDataSet();
  NovaLinha(itens, 1, produto, 1, 1, sales::kItemCarregado);
  NovaLinha(itens, 2, produto, 5, 1, sales::kItemAlterado);
  // Without a flag argument the row is marked as added, so it is inserted rather than updated.
  NovaLinha(itens, 3, produto, 7, 1);
  sales::TCabecalhoPedido c = Cabecalho("D");
  // Operacao "A" together with the ID makes the save work on the existing order and return the
  // same number.
  c.Operacao = "A";
  c.ID = numero;
  c.Obs = "ALTERADO";
  EXPECT_EQ(sales::GravarPedido(Pedido(), c, itens), numero);
  // Had the loaded row been written again, its description would be back to "PRODUTO 1".
  EXPECT_EQ(Valor("SELECT DESCRICAO FROM QX_PEDIDO_ITEM WHERE ITEM = 1").AsString(), "TOCADO");
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD FROM QX_PEDIDO_ITEM WHERE ITEM = 2").AsFloat(), 5);
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD FROM QX_PEDIDO_ITEM WHERE ITEM = 3").AsFloat(), 7);
  EXPECT_EQ(Valor("SELECT OBS FROM QX_PEDIDO").AsString(), "ALTERADO");
  // The first save took number 1. An alteration draws none, so the counter has not moved.
  EXPECT_EQ(Sequencia("DAV"), 1);
}

// Three refusals in turn: an empty list, an order already closed, and no cashier opening when
// CAIXATURNOPV is "S". Each try block fails the test when nothing is thrown, and another type of
// exception is not caught, so it fails the test too.
TEST_F(GravacaoPedidoTest, RefusalsWriteNothing) {
  sales::TCabecalhoPedido c = Cabecalho("P");
  try {
    sales::GravarPedido(Pedido(), c, Pedido().cdsItem);
    ADD_FAILURE();
  } catch (const sales::ERecusaPedido& e) {
    EXPECT_STREQ(e.what(), "Favor inserir pelo menos 1 item.");
  }

  const long long produto = NovoProduto("PARAFUSO", 1);
  NovaLinha(Pedido().cdsItem, 1, produto, 1, 1);
  const std::int64_t numero = sales::GravarPedido(Pedido(), c, Pedido().cdsItem);
  // Stands for the cashier closing the order, without going through the cashier's own code.
  Conn().ExecSQL("UPDATE QX_PEDIDO SET DATA_PAG = CURRENT_TIMESTAMP");
  c.Operacao = "A";
  c.ID = numero;
  try {
    sales::GravarPedido(Pedido(), c, Pedido().cdsItem);
    ADD_FAILURE();
  } catch (const sales::ERecusaPedido& e) {
    EXPECT_STREQ(e.what(), "Não é possível alterar pedido, já foi fechado no caixa.");
  }
  // The refused list still held a row marked as added. A count of 1 shows that it was not inserted
  // a second time.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_ITEM"), 1);

  Parametro("CAIXATURNOPV", "S");
  // The module is built again so that it works with the changed parameter. This replaces the item
  // list too, so Pedido() has to be asked again and a reference taken earlier must not be used.
  CriarModulo();
  Pedido().cdsItem.EmptyDataSet();
  NovaLinha(Pedido().cdsItem, 1, produto, 1, 1);
  try {
    sales::GravarPedido(Pedido(), Cabecalho("P"), Pedido().cdsItem);
    ADD_FAILURE();
  } catch (const sales::ERecusaPedido& e) {
    EXPECT_STREQ(e.what(), "Favor Abrir um Caixa!");
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO"), 1);
  AbrirCaixaHoje();
  // The same list now goes through. It gets 2, right after the first order, so the refused
  // attempts used up no number.
  EXPECT_EQ(sales::GravarPedido(Pedido(), Cabecalho("P"), Pedido().cdsItem), 2);
}

// Two stations, each with its own connection, saving pre-sales at once.
TEST_F(GravacaoPedidoTest, TwoStationsNumberWithoutGapsOrDuplicates) {
  const long long produto = NovoProduto("PARAFUSO", 1);
  constexpr int kPorEstacao = 15;
  // Each thread writes only to its own element, so the results need no lock.
  struct Estacao : TEstacao {
    std::vector<std::int64_t> numeros;
    std::string erro;
  };
  // Sized once before any thread starts. The threads hold references to the elements, and a later
  // growth of the vector would move them.
  std::vector<Estacao> estacoes(2);
  // NovaEstacao returns the base type, so only that part is assigned; numeros and erro stay empty.
  for (Estacao& e : estacoes) static_cast<TEstacao&>(e) = NovaEstacao();
  std::vector<std::thread> threads;
  for (Estacao& e : estacoes)
    threads.emplace_back([&e, produto] {
      // An exception that leaves a thread's function ends the whole program. Its text is kept
      // instead and checked after the join.
      try {
        for (int i = 0; i < kPorEstacao; ++i) {
          db::TClientDataSet& itens = e.pedido->cdsItem;
          itens.EmptyDataSet();
          NovaLinha(itens, 1, produto, 1, 1);
          // Built by hand because Cabecalho is a member and the lambda does not capture the
          // fixture. NovaLinha is static and can be called without it.
          sales::TCabecalhoPedido c;
          c.TipoPedido = "P";
          e.numeros.push_back(sales::GravarPedido(*e.pedido, c, itens));
        }
      } catch (const std::exception& ex) {
        e.erro = ex.what();
      }
    });
  for (std::thread& t : threads) t.join();
  std::set<std::int64_t> todos;
  for (const Estacao& e : estacoes) {
    EXPECT_EQ(e.erro, "");
    todos.insert(e.numeros.begin(), e.numeros.end());
  }
  // The set drops repeated numbers. Thirty distinct values with 1 as the lowest and 30 as the
  // highest leave room for neither a gap nor a duplicate. ASSERT stops here on a mismatch, since
  // the next lines read the first and last element.
  ASSERT_EQ(todos.size(), 2u * kPorEstacao);
  EXPECT_EQ(*todos.begin(), 1);
  EXPECT_EQ(*todos.rbegin(), 2 * kPorEstacao);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO WHERE TIPO_PEDIDO = 'P'"), 2 * kPorEstacao);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_ITEM WHERE TIPO_PEDIDO = 'P'"), 2 * kPorEstacao);
}

}  // namespace
