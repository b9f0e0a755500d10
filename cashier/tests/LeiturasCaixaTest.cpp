// The nozzle readings of an opening: creation, recomputation as one unit,
// the start-reading adjustment and the worker thread.

#include <gtest/gtest.h>

#include <future>

#include "cashier/LeiturasCaixa.h"
#include "cashier/tests/DiaCaixa.h"
#include "platform/db/Query.h"

namespace {

using cashier::TCaixaConferido;
using cashier::TListaCaixas;
using cashier_test::kDia;

class LeiturasCaixaTest : public cashier_test::DiaCaixaTest {
protected:
  TCaixaConferido Caixa10() { return {10, kDia, TListaCaixas("10")}; }

  void Atualizar() { cashier::AtualizarEncerrantes(Conn(), Caixa10(), Dm().sqlPegaencerrante.SQL()); }

  struct Leitura {
    double Ei, Vendas, Valor, Afericao, Preco;
    bool EfVazio;
  };
  Leitura Ler(int bico) {
    db::TQuery q(Conn());
    q.SetSQL("SELECT EI, EF, VENDAS, VENDASVALOR, AFERICAO, PRECO FROM CAIXA_BICOS WHERE ID_CAIXA = 10 "
             "AND NRBICO = :B");
    q.ParamByName("B").SetAsInteger(bico);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1) << "bico " << bico;
    return {q.FieldByName("EI").AsFloat(), q.FieldByName("VENDAS").AsFloat(),
            q.FieldByName("VENDASVALOR").AsFloat(), q.FieldByName("AFERICAO").AsFloat(),
            q.FieldByName("PRECO").AsFloat(), q.FieldByName("EF").IsNull()};
  }

  void FalharNoBico3() { RecusarInsercao("CAIXA_BICOS", "NEW.NRBICO = 3"); }
};

TEST_F(LeiturasCaixaTest, CreatesOneRowPerNozzleWithThePreviousEndReadingAndTheSales) {
  Atualizar();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CAIXA_BICOS WHERE ID_CAIXA = 10"), 3);

  const Leitura b1 = Ler(1), b2 = Ler(2), b3 = Ler(3);
  // Nozzle 1: previous end 1000; 20 + 10 litres sold (115,80 + 57,00), the 5 l calibration apart.
  EXPECT_DOUBLE_EQ(b1.Ei, 1000);
  EXPECT_DOUBLE_EQ(b1.Vendas, 30);
  EXPECT_NEAR(b1.Valor, 172.80, 1e-9);
  EXPECT_DOUBLE_EQ(b1.Afericao, 5);
  EXPECT_DOUBLE_EQ(b1.Preco, 5.79);
  EXPECT_TRUE(b1.EfVazio);
  // Nozzle 2: the previous row has no end reading, so it starts at 0.
  EXPECT_DOUBLE_EQ(b2.Ei, 0);
  EXPECT_DOUBLE_EQ(b2.Vendas, 34);
  EXPECT_NEAR(b2.Valor, 135.96, 1e-9);
  EXPECT_DOUBLE_EQ(b2.Afericao, 0);
  // Nozzle 3: no earlier row, no fuellings, and a price table (price 0).
  EXPECT_DOUBLE_EQ(b3.Ei, 0);
  EXPECT_DOUBLE_EQ(b3.Vendas, 0);
  EXPECT_DOUBLE_EQ(b3.Valor, 0);
  EXPECT_DOUBLE_EQ(b3.Afericao, 0);
  EXPECT_DOUBLE_EQ(b3.Preco, 0);
}

TEST_F(LeiturasCaixaTest, ASecondShowingKeepsTheRowsAndTheUserReadingsAndAddsANewNozzle) {
  Atualizar();
  Sql("UPDATE CAIXA_BICOS SET EI = 1001, EF = 1040 WHERE ID_CAIXA = 10 AND NRBICO = 1");
  Sql("INSERT INTO BICOSABASTHIST (ID, NRBICO, TOTAL_LITROS, TOTAL_PAGAR, CUPOM, ID_CAIXA) "
      "VALUES (7, 1, 2, 11.58, '105', 10)");
  Sql("INSERT INTO BICOS (NRBICO, NRTANQUE, NRBOMBA, CODIGO) VALUES (4, 2, 2, 2)");
  Atualizar();

  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CAIXA_BICOS WHERE ID_CAIXA = 10"), 4);
  const Leitura b1 = Ler(1);
  EXPECT_DOUBLE_EQ(b1.Ei, 1001);  // an existing row keeps its start reading
  EXPECT_DOUBLE_EQ(Valor("SELECT EF FROM CAIXA_BICOS WHERE ID_CAIXA = 10 AND NRBICO = 1"), 1040);
  EXPECT_DOUBLE_EQ(b1.Vendas, 32);
  EXPECT_DOUBLE_EQ(Ler(4).Preco, 3.99);
}

TEST_F(LeiturasCaixaTest, AFailureMidwayLeavesNothingOfTheRecomputation) {
  // A reading row kept from an earlier showing, with stale figures.
  Datado("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, EI, VENDAS, VENDASVALOR, AFERICAO) "
         "VALUES (:D, 10, 2, 2, 1, 0, 999, 999, 999)");
  FalharNoBico3();

  EXPECT_THROW(Atualizar(), std::exception);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CAIXA_BICOS WHERE ID_CAIXA = 10"), 1);  // nozzle 1 not kept
  EXPECT_DOUBLE_EQ(Valor("SELECT VENDAS FROM CAIXA_BICOS WHERE ID_CAIXA = 10"), 999);
}

TEST_F(LeiturasCaixaTest, TheWorkerReportsItsOutcomeFromItsOwnConnection) {
  const auto rodar = [this] {
    std::promise<std::string> resultado;
    cashier::TAtualizacaoEncerrantes trabalho;
    trabalho.Iniciar(MainParams(), Caixa10(), Dm().sqlPegaencerrante.SQL(),
                     [&resultado](const std::string& erro) { resultado.set_value(erro); });
    trabalho.Aguardar();
    return resultado.get_future().get();
  };
  FalharNoBico3();
  EXPECT_NE(rodar().find("falha injetada"), std::string::npos);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CAIXA_BICOS WHERE ID_CAIXA = 10"), 0);

  Sql("DELETE FROM BICOS WHERE NRBICO = 3");
  EXPECT_EQ(rodar(), "");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CAIXA_BICOS WHERE ID_CAIXA = 10"), 2);
}

TEST_F(LeiturasCaixaTest, TheStartReadingAdjustmentCopiesThePreviousEndReadingsAndAuditsThem) {
  Atualizar();
  Sql("UPDATE CAIXA_BICOS SET EI = 12345 WHERE ID_CAIXA = 10");
  const long long auditoriaAntes = CountAudit();

  cashier::AjustarEncerranteInicial(Dm(), Caixa10());

  EXPECT_DOUBLE_EQ(Ler(1).Ei, 1000);
  EXPECT_DOUBLE_EQ(Ler(2).Ei, 0);  // the previous row has no end reading
  EXPECT_DOUBLE_EQ(Ler(3).Ei, 0);  // no previous row at all
  Dm().GravarAuditoriaPendente();
  EXPECT_GT(CountAudit("CHAVE = 'CAIXA: 10, BICO:1'"), 0);
  EXPECT_GT(CountAudit(), auditoriaAntes);
  EXPECT_EQ(Dm().CAIXA_BICOS.RecordCount(), 3);
}

TEST_F(LeiturasCaixaTest, TheCouponDifferenceOfANozzle) {
  Atualizar();
  struct Caso {
    double ei, ef, vendas, afericao, falta;
    bool efVazio;
  };
  const Caso casos[] = {
      {1000, 1500, 480, 20, 0, false},   // everything explained
      {1000, 1500, 470, 20, 10, false},  // 10 litres without a coupon
      {1000, 900, 0, 0, 0, false},       // end below start
      {1000, 0, 0, 0, 0, true},          // no end reading yet
  };
  for (const Caso& c : casos) {
    db::TParams p;
    p.Add("EI").SetAsFloat(c.ei);
    if (c.efVazio) p.Add("EF").Clear(db::TFieldType::Float);
    else p.Add("EF").SetAsFloat(c.ef);
    p.Add("V").SetAsFloat(c.vendas);
    p.Add("A").SetAsFloat(c.afericao);
    Conn().ExecSQL("UPDATE CAIXA_BICOS SET EI = :EI, EF = :EF, VENDAS = :V, AFERICAO = :A "
                   "WHERE ID_CAIXA = 10 AND NRBICO = 1", p);
    cashier::AbrirLeituras(Dm(), Caixa10());
    ASSERT_TRUE(Dm().CAIXA_BICOS.Locate("NRBICO", {1}));
    EXPECT_DOUBLE_EQ(Dm().CAIXA_BICOS.FieldByName("FALTA").AsFloat(), c.falta) << c.ef << " " << c.vendas;
  }
  EXPECT_EQ(Dm().CAIXA_BICOS.FieldByName("FALTA").DisplayText(), "0,000");
}


TEST_F(LeiturasCaixaTest, ANozzlesFirstOpeningStartsAtItsRegisteredTotalizer) {
  // Nozzle 1 has an earlier end reading (1000), nozzle 2 an earlier row
  // without one, nozzle 3 no earlier row: 2 and 3 start where their
  // registered totalizers stand.
  Sql("UPDATE BICOS SET ENCERRANTE_MIL = 100000 WHERE NRBICO IN (1, 3)");
  Sql("UPDATE BICOS SET ENCERRANTE_MIL = 25000.5 WHERE NRBICO = 2");
  Atualizar();
  EXPECT_DOUBLE_EQ(Ler(1).Ei, 1000);
  EXPECT_DOUBLE_EQ(Ler(2).Ei, 25000.5);
  EXPECT_DOUBLE_EQ(Ler(3).Ei, 100000);

  // The adjustment puts back the same starts.
  Sql("UPDATE CAIXA_BICOS SET EI = 0 WHERE ID_CAIXA = 10");
  cashier::AjustarEncerranteInicial(Dm(), Caixa10());
  EXPECT_DOUBLE_EQ(Ler(1).Ei, 1000);
  EXPECT_DOUBLE_EQ(Ler(2).Ei, 25000.5);
  EXPECT_DOUBLE_EQ(Ler(3).Ei, 100000);
}

}  // namespace
