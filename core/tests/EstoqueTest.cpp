// The daily stock snapshots of products, variants and tanks.

#include <atomic>
#include <barrier>
#include <thread>

#include "core/SnapshotsEstoque.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace {

// Rows are seeded and counted through the fixture's Conn(), while Dm() works on its own Conexao
// opened with the main parameters. The helpers only insert and read; each test starts the snapshot
// runs itself, after its rows are in place.
class EstoqueTest : public DataModuleTest {
protected:
  // The server's date as the module holds it.
  rtl::TDateTime Hoje() { return Dm().sqlDataHojedata().AsDateTime(); }

  // Without inativo the column is stored as NULL, not as an empty string. The expected rows of
  // products 1 and 2 therefore also check that a NULL flag counts as active, while "S" keeps a
  // product out of the snapshot.
  void Produto(int id, const std::string& descricao, double estoque, double deposito, double venda,
               double custo, const char* inativo = nullptr) {
    db::TParams p;
    p.Add("ID").SetAsInteger(id);
    p.Add("D").SetAsString(descricao);
    p.Add("E").SetAsFloat(estoque);
    p.Add("Q").SetAsFloat(deposito);
    p.Add("V").SetAsCurrency(rtl::Currency::FromDouble(venda));
    p.Add("C").SetAsCurrency(rtl::Currency::FromDouble(custo));
    if (inativo) p.Add("I").SetAsString(inativo);
    else p.Add("I").Clear(db::TFieldType::String);
    Conn().ExecSQL(
        "INSERT INTO PRODUTOS (ID, DESCRICAO, ESTOQUE, QTD_DEPOSITO, VALOR_VENDA, VALOR_CUSTO, INATIVO) "
        "VALUES (:ID, :D, :E, :Q, :V, :C, :I)",
        p);
  }

  // The stock given here belongs to the variant alone. The deposit quantity and the cost of a
  // variant's snapshot row are expected from its product, which has to be inserted with the same
  // number.
  void Grade(int produto, const std::string& grade, const std::string& descricao, double valor,
             double estoque) {
    db::TParams p;
    p.Add("P").SetAsInteger(produto);
    p.Add("G").SetAsString(grade);
    p.Add("D").SetAsString(descricao);
    p.Add("V").SetAsCurrency(rtl::Currency::FromDouble(valor));
    p.Add("E").SetAsFloat(estoque);
    Conn().ExecSQL(
        "INSERT INTO PRODUTOS_GRADE (ID_PRODUTO, ID_GRADE, DESCRICAO, VALOR, ESTOQUE) "
        "VALUES (:P, :G, :D, :V, :E)",
        p);
  }

  // The product number may have no row in PRODUTOS; tank 3 of the tank test depends on that.
  void Tanque(int numero, int produto, const std::string& descricao, double estoque, double volume) {
    db::TParams p;
    p.Add("N").SetAsInteger(numero);
    p.Add("P").SetAsInteger(produto);
    p.Add("D").SetAsString(descricao);
    p.Add("E").SetAsFloat(estoque);
    p.Add("V").SetAsFloat(volume);
    Conn().ExecSQL(
        "INSERT INTO TANQUES (NRTANQUE, ID_PRODUTO, DESCRICAO, QTD_ESTOQUE, VOLUME) "
        "VALUES (:N, :P, :D, :E, :V)",
        p);
  }

  // A table name cannot be bound as a parameter, so it is joined into the SQL text; pass only
  // fixed names.
  long long Contar(const std::string& tabela) {
    return Conn().ExecScalar("SELECT COUNT(*) FROM " + tabela).AsInteger();
  }

  // The query comes back open on its first row, and the caller owns it. It runs on Conn(), so it
  // has to be destroyed before that connection closes; a local variable of the test body is, since
  // TearDown runs later.
  std::unique_ptr<db::TQuery> Ler(const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(Conn());
    q->SetSQL(sql);
    q->Open();
    return q;
  }
};

// Product 1 gives one row, product 2 gives three through its variants and none for itself, and the
// inactive product 3 gives none: four rows. The 99 in stock of product 2 must not show up
// anywhere.
TEST_F(EstoqueTest, OneRowPerProductAndVariantWithTheFirstRunsValues) {
  Produto(1, "OLEO 20W50", 12, 30, 40.0, 25.0);
  Produto(2, "CAMISETA", 99, 5, 50.0, 20.0);
  Grade(2, "2000001", "P", 0.0, 3);     // no price of its own: the product's
  Grade(2, "2000002", "M", 55.0, 4);
  Grade(2, "2000003", "G", 60.0, 0);
  Produto(3, "DESCONTINUADO", 1, 0, 1.0, 1.0, "S");

  Dm().SalvarEstoque();

  EXPECT_EQ(Contar("PRODUTOS_MES"), 4);
  auto linhas = Ler(
      "SELECT ID_PRODUTO, COD_GRADE, DESCRICAO, QTD_ESTOQUE, QTD_DEPOSITO, QTD_AVARIA, VALOR_VENDA, "
      "VALOR_CUSTO, DATA FROM PRODUTOS_MES ORDER BY ID_PRODUTO, COD_GRADE");
  // A product without variants gets COD_GRADE "0". The description is the product's, a blank and
  // the variant's, so "OLEO 20W50 " keeps a blank at its end. Variant P has price 0 and takes the
  // product's 50, while M keeps its own 55.
  struct Esperado {
    int produto;
    std::string grade, descricao;
    double estoque, deposito, venda, custo;
  };
  const std::vector<Esperado> esperados{
      {1, "0", "OLEO 20W50 ", 12, 30, 40, 25},
      {2, "2000001", "CAMISETA P", 3, 5, 50, 20},
      {2, "2000002", "CAMISETA M", 4, 5, 55, 20},
      {2, "2000003", "CAMISETA G", 0, 5, 60, 20},
  };
  for (const Esperado& e : esperados) {
    SCOPED_TRACE(e.descricao);
    // Stops at a missing row, because the reads below need a current one.
    ASSERT_FALSE(linhas->Eof());
    EXPECT_EQ(linhas->FieldByName("ID_PRODUTO").AsInteger(), e.produto);
    EXPECT_EQ(linhas->FieldByName("COD_GRADE").AsString(), e.grade);
    EXPECT_EQ(linhas->FieldByName("DESCRICAO").AsString(), e.descricao);
    EXPECT_DOUBLE_EQ(linhas->FieldByName("QTD_ESTOQUE").AsFloat(), e.estoque);
    EXPECT_DOUBLE_EQ(linhas->FieldByName("QTD_DEPOSITO").AsFloat(), e.deposito);
    EXPECT_TRUE(linhas->FieldByName("QTD_AVARIA").IsNull());
    EXPECT_DOUBLE_EQ(linhas->FieldByName("VALOR_VENDA").AsFloat(), e.venda);
    EXPECT_DOUBLE_EQ(linhas->FieldByName("VALOR_CUSTO").AsFloat(), e.custo);
    EXPECT_EQ(linhas->FieldByName("DATA").AsDateTime(), Hoje());
    linhas->Next();
  }

  // Later runs of the day keep the first values and only add what is new.
  Conn().ExecSQL("UPDATE PRODUTOS SET ESTOQUE = 0, VALOR_VENDA = 1");
  // The second run must leave the four rows alone, so product 1 still shows 12 although its stock
  // is now 0, and add only this product: 4 + 1 = 5 rows.
  Produto(4, "FILTRO", 2, 0, 15.0, 9.0);
  Dm().SalvarEstoque();
  EXPECT_EQ(Contar("PRODUTOS_MES"), 5);
  EXPECT_DOUBLE_EQ(
      Conn().ExecScalar("SELECT QTD_ESTOQUE FROM PRODUTOS_MES WHERE ID_PRODUTO = 1").AsFloat(), 12);
}

// Product 99 does not exist, so tank 3 gets no row. The second run of the same day must add
// nothing: two rows, not four.
TEST_F(EstoqueTest, OneRowPerTankWithItsProductsPrices) {
  Produto(10, "GASOLINA COMUM", 0, 0, 6.39, 5.10);
  Produto(11, "DIESEL S10", 0, 0, 5.99, 4.80);
  Tanque(1, 10, "TANQUE GASOLINA", 8123.5, 15000);
  Tanque(2, 11, "TANQUE DIESEL", 4000, 30000);
  Tanque(3, 99, "SEM PRODUTO", 10, 5000);

  Dm().SalvarEstoqueCombustivel();
  Dm().SalvarEstoqueCombustivel();

  EXPECT_EQ(Contar("TANQUES_ESTOQUE"), 2);
  auto linha = Ler("SELECT * FROM TANQUES_ESTOQUE WHERE NRTANQUE = 1");
  EXPECT_EQ(linha->FieldByName("ID_PRODUTO").AsInteger(), 10);
  EXPECT_EQ(linha->FieldByName("DESCRICAO").AsString(), "TANQUE GASOLINA");
  EXPECT_DOUBLE_EQ(linha->FieldByName("QTD_ESTOQUE").AsFloat(), 8123.5);
  EXPECT_DOUBLE_EQ(linha->FieldByName("VOLUME").AsFloat(), 15000);
  EXPECT_DOUBLE_EQ(linha->FieldByName("VALOR_VENDA").AsFloat(), 6.39);
  EXPECT_DOUBLE_EQ(linha->FieldByName("VALOR_CUSTO").AsFloat(), 5.10);
  EXPECT_EQ(linha->FieldByName("DATA").AsDateTime(), Hoje());
}

// The object is built from Conn() on the test's thread, but its runs are called on another one.
// The join has to come before the counts, which read what the worker wrote.
TEST_F(EstoqueTest, AWorkerRunUsesAConnectionOfItsOwn) {
  Produto(1, "OLEO", 1, 0, 10.0, 5.0);
  Tanque(1, 1, "TQ", 1, 1);
  core::TSnapshotsEstoque snapshots(Conn());
  // Nothing here catches, so an exception from a run would end the whole test program through
  // std::terminate.
  std::thread trabalhador([&] {
    snapshots.SalvarEstoque();
    snapshots.SalvarEstoqueCombustivel();
  });
  trabalhador.join();
  EXPECT_EQ(Contar("PRODUTOS_MES"), 1);
  EXPECT_EQ(Contar("TANQUES_ESTOQUE"), 1);
}

// The run has to work on Conexao itself, inside the transaction already open there, and must not
// commit. The row is counted on Conexao while it is still uncommitted, and after the rollback
// Conn() must find none.
TEST_F(EstoqueTest, TheRunAfterAProductSaveTakesPartInTheCallersUnitOfWork) {
  db::TConnection& direta = Dm().Conexao;
  db::TTransaction transacao(direta);
  // Another connection would have to wait for this uncommitted write.
  direta.ExecSQL("INSERT INTO PRODUTOS (ID, DESCRICAO, ESTOQUE) VALUES (1, 'OLEO', 2)");
  Dm().SalvarEstoque();
  EXPECT_EQ(Dm().Conexao.ExecScalar("SELECT COUNT(*) FROM PRODUTOS_MES").AsInteger(), 1);
  transacao.Rollback();
  EXPECT_EQ(Contar("PRODUTOS_MES"), 0);
}

// Two stations started together: every row is written once, and neither
// station fails on the other's rows.
TEST_F(EstoqueTest, TwoStationsAtOnceWriteEachRowOnce) {
  constexpr int kProdutos = 300;
  {
    // The helpers insert through Conn() and so take part in this transaction. It must be committed
    // before the stations start, or their runs would not find the rows.
    db::TTransaction carga(Conn());
    for (int id = 1; id <= kProdutos; ++id) Produto(id, "P" + std::to_string(id), id, 0, 1.0, 1.0);
    // The ids 1, 4, 7 up to 298 get one variant each, 100 products in all. Their rows are the
    // variants' and the other 200 are the products' own, so the total stays 300.
    for (int id = 1; id <= kProdutos; id += 3) Grade(id, std::to_string(id) + "000001", "U", 0, 1);
    for (int nr = 1; nr <= 40; ++nr) Tanque(nr, nr, "TQ", nr, 1000);
    carga.Commit();
  }
  const long long produtosEsperados = kProdutos;  // one variant replaces the product row
  core::TSnapshotsEstoque estacaoA(Conn()), estacaoB(Conn());
  // The count is two stations times two runs. It must equal the number of threads started below:
  // with fewer threads, arrive_and_wait would never return.
  std::barrier largada(4);
  std::atomic<int> falhas{0};
  std::vector<std::thread> threads;
  for (core::TSnapshotsEstoque* estacao : {&estacaoA, &estacaoB}) {
    // The pointer is captured by value because the loop variable changes while the thread runs.
    // The captures by reference hold because the threads are joined before those variables go out
    // of scope.
    threads.emplace_back([&, estacao] {
      largada.arrive_and_wait();
      try { estacao->SalvarEstoque(); } catch (const std::exception& e) { ++falhas; ADD_FAILURE() << e.what(); }
    });
    threads.emplace_back([&, estacao] {
      largada.arrive_and_wait();
      try { estacao->SalvarEstoqueCombustivel(); } catch (const std::exception& e) { ++falhas; ADD_FAILURE() << e.what(); }
    });
  }
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(falhas, 0);
  EXPECT_EQ(Contar("PRODUTOS_MES"), produtosEsperados);
  EXPECT_EQ(Contar("TANQUES_ESTOQUE"), 40);
  // Counts the distinct pairs of product and variant. With the row count above also at 300, no
  // pair can be there twice.
  EXPECT_EQ(Conn()
                .ExecScalar("SELECT COUNT(*) FROM (SELECT ID_PRODUTO, COD_GRADE FROM PRODUTOS_MES "
                            "GROUP BY ID_PRODUTO, COD_GRADE) T")
                .AsInteger(),
            produtosEsperados);
}

}  // namespace
