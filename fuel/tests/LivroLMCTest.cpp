// The fuel book on a database: a month's pages of two fuels generated day
// by day and compared with figures worked out by hand, a measured loss, an
// edit that reaches the later pages, a failure in the middle of a day, the
// refusals, the deletion, the row rules and the terms.
//
// Hand-worked days (GASOLINA COMUM: tanks 001 and 002, nozzles 001 and 002;
// ETANOL: tank 003, nozzle 003; the pump price of the day's first opening,
// else the product's 5,00 / 4,00):
//
//   day  fuel     opening  received  sold   book   closing  value     month value  month litres
//   1    GASOL.   0        8000      690    7310   7310     3519,00   3519,00      690
//   1    ETANOL   0        4000      300    3700   3700     1200,00   1200,00      300
//   2    GASOL.   7310     0         500    6810   6810     2550,00   6069,00      1190
//   2    ETANOL   3700     0         195    3505   3505     819,00    2019,00      495
//   (tank 001 of day 2 is then measured at 4198 against a book 4210: a loss of 12)
//   3    GASOL.   6798     1000      200    7598   7598     1020,00   7089,00      1390
//   3    ETANOL   3505     0         100    3405   3405     420,00    2439,00      595
//
// Day 1, nozzle 001: 1000 -> 1500 with 10 l calibrated sells 490 at 5,10; nozzle 002 200 at 5,10;
// nozzle 003 300 at the product's 4,00 (no price in the opening). Day 3: nozzle 002 has no
// reading and sells nothing; note 1003 brings 1000 l into tank 002.

#include <gtest/gtest.h>

#include "fuel/tests/PostoLMC.h"
#include "platform/rtl/Format.h"

namespace {

using fuel_test::Marco;

class LivroLMCTest : public fuel_test::PostoLMCTest {
protected:
  void Gerar(int dia, int folha) { Lmc().GerarPaginas(Marco(dia), folha, 3, 2024); }

  struct Dia {
    int produto, dia;
    double abertura, recebido, vendido, escritural, fechamento, valor, valorMes, litrosMes;
  };
  void Conferir(const Dia& d) {
    SCOPED_TRACE("produto " + std::to_string(d.produto) + ", dia " + std::to_string(d.dia));
    ASSERT_GT(Pagina(d.produto, d.dia), 0);
    EXPECT_NEAR(Cabecalho(d.produto, d.dia, "ESTOQUEABERTURA"), d.abertura, 1e-6);
    EXPECT_NEAR(Cabecalho(d.produto, d.dia, "TOTALRECEBIDO"), d.recebido, 1e-6);
    EXPECT_NEAR(Cabecalho(d.produto, d.dia, "VOLUMEDISPONIVEL"), d.abertura + d.recebido, 1e-6);
    EXPECT_NEAR(Cabecalho(d.produto, d.dia, "VENDASNODIA"), d.vendido, 1e-6);
    EXPECT_NEAR(Cabecalho(d.produto, d.dia, "ESTOQUEESCRITURAL"), d.escritural, 1e-6);
    EXPECT_NEAR(Cabecalho(d.produto, d.dia, "ESTOQUEFECHAMENTO"), d.fechamento, 1e-6);
    EXPECT_NEAR(Cabecalho(d.produto, d.dia, "VENDASVALOR"), d.valor, 1e-6);
    EXPECT_NEAR(Cabecalho(d.produto, d.dia, "VALORACUMULADO"), d.valorMes, 1e-6);
    EXPECT_NEAR(Cabecalho(d.produto, d.dia, "LITROSACUMULADO"), d.litrosMes, 1e-6);
  }
  // The measured closing stock of a tank typed in the page's closing rows.
  void Medir(int produto, int dia, const std::string& tanque, double qtd) {
    Lmc().AbrirPagina(Pagina(produto, dia));
    ASSERT_TRUE(Lmc().LMC_FECHAMENTO.Locate("NRTANQUE", {tanque}));
    Lmc().LMC_FECHAMENTO.Edit();
    Lmc().LMC_FECHAMENTO.FieldByName("QTD").SetAsFloat(qtd);
    Lmc().LMC_FECHAMENTO.Post();
    Lmc().CalcularLMCNew(Pagina(produto, dia));
  }
};

TEST_F(LivroLMCTest, AMonthOfPagesForTwoFuelsWithReceiptsCalibrationsAndAMeasuredLoss) {
  std::vector<std::string> passos;
  Lmc().GerarPaginas(Marco(1), 1, 3, 2024, [&](const std::string& t) { passos.push_back(t); });
  EXPECT_EQ(passos.front(), "Criando Página Nº 1 GASOLINA COMUM");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC WHERE PRODUTO = 3"), 0) << "a fuel without a book";
  Gerar(2, 2);
  Conferir({1, 1, 0, 8000, 690, 7310, 7310, 3519, 3519, 690});
  Conferir({2, 1, 0, 4000, 300, 3700, 3700, 1200, 1200, 300});
  Conferir({1, 2, 7310, 0, 500, 6810, 6810, 2550, 6069, 1190});
  Conferir({2, 2, 3700, 0, 195, 3505, 3505, 819, 2019, 495});

  // Day 1's rows: the receipts with the note's issue date, the nozzles with their calibrations.
  const std::string p1 = std::to_string(Pagina(1, 1));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_COMPRA WHERE CODIGO_LMC = " + p1), 2);
  EXPECT_EQ(Conn().ExecScalar("SELECT NOTA FROM LMC_COMPRA WHERE NRTANQUE = '001' AND CODIGO_LMC = " + p1).AsString(),
            "1001");
  EXPECT_EQ(rtl::DateToStr(Conn().ExecScalar("SELECT DATA FROM LMC_COMPRA WHERE NRTANQUE = '001' AND CODIGO_LMC = " + p1)
                               .AsDateTime()),
            "29/02/2024");
  EXPECT_DOUBLE_EQ(Valor("SELECT AFERICOES FROM LMC_VENDA WHERE NRBICO = '001' AND CODIGO_LMC = " + p1), 10);
  EXPECT_DOUBLE_EQ(Valor("SELECT VENDABICO FROM LMC_VENDA WHERE NRBICO = '001' AND CODIGO_LMC = " + p1), 490);
  EXPECT_DOUBLE_EQ(Valor("SELECT PRECO FROM LMC_VENDA WHERE NRBICO = '003' AND CODIGO_LMC = " +
                         std::to_string(Pagina(2, 1))),
                   4.0);
  EXPECT_DOUBLE_EQ(Tanque(1, 1, "001", "QTD"), 4510);
  EXPECT_DOUBLE_EQ(Tanque(1, 1, "002", "QTD"), 2800);
  EXPECT_EQ(Conn().ExecScalar("SELECT PRODUTOTUDO FROM LMC WHERE CODIGO_LMC = " + p1).AsString(), "1-GASOLINA COMUM");

  // Tank 001 measured at 4198 against a book stock of 4210: the loss stays through the computation.
  Medir(1, 2, "001", 4198);
  EXPECT_DOUBLE_EQ(Tanque(1, 2, "001", "PERDAS"), -12);
  EXPECT_DOUBLE_EQ(Tanque(1, 2, "001", "QTD_E"), 4210);
  EXPECT_DOUBLE_EQ(Cabecalho(1, 2, "PERDASGANHOS"), -12);
  EXPECT_DOUBLE_EQ(Cabecalho(1, 2, "ESTOQUEFECHAMENTO"), 6798);
  Lmc().CalcularLMCNew(Pagina(1, 2));
  EXPECT_DOUBLE_EQ(Tanque(1, 2, "001", "QTD"), 4198);

  Gerar(3, 3);
  Conferir({1, 3, 6798, 1000, 200, 7598, 7598, 1020, 7089, 1390});
  Conferir({2, 3, 3505, 0, 100, 3405, 3405, 420, 2439, 595});
  const std::string p3 = std::to_string(Pagina(1, 3));
  EXPECT_DOUBLE_EQ(Valor("SELECT FECHAMENTO FROM LMC_VENDA WHERE NRBICO = '002' AND CODIGO_LMC = " + p3), 2400);
  EXPECT_DOUBLE_EQ(Valor("SELECT VENDABICO FROM LMC_VENDA WHERE NRBICO = '002' AND CODIGO_LMC = " + p3), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_COMPRA WHERE CODIGO_LMC = " + p3), 1) << "the outbound note is no receipt";

  // The month-to-date losses shown by the editor.
  Lmc().AbrirPagina(Pagina(1, 3));
  EXPECT_DOUBLE_EQ(Lmc().LMCPrincipal.FieldByName("SOMAPERDAS").AsFloat(), -12);
  EXPECT_DOUBLE_EQ(Lmc().LMCPrincipal.FieldByName("SOMASOBRAS").AsFloat(), 0);
  EXPECT_DOUBLE_EQ(Lmc().LMCPrincipal.FieldByName("RESULTADO").AsFloat(), -12);
}

// The registered levels hold what the notes put into the tanks: the first
// page opens before the receipts of its day and of the days after it.
TEST_F(LivroLMCTest, AFuelsFirstPageOpensItsTanksAtTheirRegisteredLevels) {
  // Tank 001 is at 10.000 litres with note 1001's 5.000 of day 1, tank 002 at
  // 8.000 with note 1002's 3.000 of day 1 and 1003's 1.000 of day 3; tank 003
  // has no level though note 1001 put 4.000 into it.
  Sql("UPDATE TANQUES SET QTD_ESTOQUE = 10000 WHERE NRTANQUE = 1");
  Sql("UPDATE TANQUES SET QTD_ESTOQUE = 8000 WHERE NRTANQUE = 2");
  Gerar(1, 1);
  EXPECT_DOUBLE_EQ(Valor("SELECT QTD FROM LMC_ABERTURA WHERE NRTANQUE = '001' AND CODIGO_LMC = " +
                         std::to_string(Pagina(1, 1))),
                   5000);
  // 5.000 + 4.000 opened + 8.000 received - 690 sold.
  Conferir({1, 1, 9000, 8000, 690, 16310, 16310, 3519, 3519, 690});
  Conferir({2, 1, 0, 4000, 300, 3700, 3700, 1200, 1200, 300});
  // The next day carries the closing of the first, not the registered level.
  Sql("UPDATE TANQUES SET QTD_ESTOQUE = 1 WHERE NRTANQUE IN (1, 2)");
  Gerar(2, 2);
  EXPECT_NEAR(Cabecalho(1, 2, "ESTOQUEABERTURA"), 16310, 1e-6);
}

// A fuel whose book starts on day 3 opens before that day's note 1003 only.
TEST_F(LivroLMCTest, AFirstPageLeavesOutOnlyTheReceiptsOfItsDayOnward) {
  Sql("UPDATE TANQUES SET QTD_ESTOQUE = 10000 WHERE NRTANQUE IN (1, 2)");
  Gerar(3, 3);
  EXPECT_NEAR(Cabecalho(1, 3, "ESTOQUEABERTURA"), 19000, 1e-6);
  EXPECT_NEAR(Cabecalho(1, 3, "TOTALRECEBIDO"), 1000, 1e-6);
}

TEST_F(LivroLMCTest, EditingADayBringsTheLaterPagesMonthToDateInLine) {
  Gerar(1, 1);
  Gerar(2, 2);
  Gerar(3, 3);
  // Nozzle 001 of day 2 at 5,20: 300 x 5,20 + 200 x 5,10 = 2580,00 instead of 2550,00.
  Lmc().AbrirPagina(Pagina(1, 2));
  ASSERT_TRUE(Lmc().LMC_VENDA.Locate("NRBICO", {"001"}));
  Lmc().LMC_VENDA.Edit();
  Lmc().LMC_VENDA.FieldByName("PRECO").SetAsFloat(5.20);
  Lmc().LMC_VENDA.Post();
  EXPECT_NEAR(Cabecalho(1, 2, "VENDASVALOR"), 2580, 1e-6);
  EXPECT_NEAR(Cabecalho(1, 3, "VALORACUMULADO"), 3519 + 2580 + 1020, 1e-6);
  Lmc().CalcularLMCNew(Pagina(1, 2));
  EXPECT_NEAR(Cabecalho(1, 3, "VALORACUMULADO"), 7119, 1e-6);
  EXPECT_NEAR(Cabecalho(2, 3, "VALORACUMULADO"), 2439, 1e-6) << "the other fuel is untouched";

  // Regenerating a day after an edit: the later day follows.
  Lmc().ExcluirPaginas(Marco(3));
  Sql("UPDATE CAIXA_BICOS SET EF = 2100 WHERE ID_CAIXA = 3 AND NRBICO = 1");
  Gerar(3, 3);
  EXPECT_NEAR(Cabecalho(1, 3, "VENDASNODIA"), 300, 1e-6);
  EXPECT_NEAR(Cabecalho(1, 3, "LITROSACUMULADO"), 1490, 1e-6);
}

TEST_F(LivroLMCTest, AFailureInTheMiddleOfADayLeavesNoneOfItsPages) {
  Gerar(1, 1);
  const long long paginas = Contar("SELECT COUNT(*) FROM LMC");
  // The database refuses the second fuel's nozzle rows.
  if (Engine() == db::TEngine::SQLite) {
    Sql("CREATE TRIGGER RECUSA BEFORE INSERT ON LMC_VENDA WHEN NEW.CODIGO = 2 BEGIN SELECT RAISE(ABORT, 'falha injetada'); END");
  } else {
    Sql("CREATE FUNCTION RECUSA() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha injetada'; END $$ LANGUAGE plpgsql");
    Sql("CREATE TRIGGER RECUSA BEFORE INSERT ON LMC_VENDA FOR EACH ROW WHEN (NEW.CODIGO = 2) EXECUTE FUNCTION RECUSA()");
  }
  EXPECT_THROW(Gerar(2, 2), std::exception);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC"), paginas);
  EXPECT_EQ(Pagina(1, 2), 0) << "the first fuel's page of the day is gone too";
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_ABERTURA WHERE CODIGO_LMC NOT IN (SELECT CODIGO_LMC FROM LMC)"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_VENDA WHERE CODIGO_LMC NOT IN (SELECT CODIGO_LMC FROM LMC)"), 0);

  Sql("DROP TRIGGER RECUSA" + std::string(Engine() == db::TEngine::SQLite ? "" : " ON LMC_VENDA"));
  Gerar(2, 2);
  Conferir({1, 2, 7310, 0, 500, 6810, 6810, 2550, 6069, 1190});
}

TEST_F(LivroLMCTest, ATankThatCannotBeWrittenFailsTheComputationWithTheTankAndDay) {
  Gerar(1, 1);
  const double antes = Cabecalho(1, 1, "ESTOQUEFECHAMENTO");
  Sql("UPDATE LMC_FECHAMENTO SET PERDAS = -5 WHERE NRTANQUE = '002'");
  if (Engine() == db::TEngine::SQLite) {
    Sql("CREATE TRIGGER RECUSA BEFORE UPDATE ON LMC_FECHAMENTO WHEN OLD.NRTANQUE = '002' BEGIN "
        "SELECT RAISE(ABORT, 'falha injetada'); END");
  } else {
    Sql("CREATE FUNCTION RECUSA() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha injetada'; END $$ LANGUAGE plpgsql");
    Sql("CREATE TRIGGER RECUSA BEFORE UPDATE ON LMC_FECHAMENTO FOR EACH ROW WHEN (OLD.NRTANQUE = '002') "
        "EXECUTE FUNCTION RECUSA()");
  }
  try {
    Lmc().CalcularLMCNew(Pagina(1, 1));
    ADD_FAILURE() << "the computation went on";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Erro ao calcular o tanque 002 do dia 01/03/2024: "), std::string::npos)
        << e.what();
  }
  EXPECT_DOUBLE_EQ(Cabecalho(1, 1, "ESTOQUEFECHAMENTO"), antes) << "the page head is not written";
}

TEST_F(LivroLMCTest, RefusalsComeBeforeAnythingIsWritten) {
  Gerar(1, 1);
  const auto recusa = [&](int dia, int folha, int mes) {
    try {
      Lmc().GerarPaginas(dia > 0 ? Marco(dia) : rtl::TDateTime::EncodeDate(2024, 4, 1), folha, mes, 2024);
    } catch (const fuel::ERecusaLMC& e) {
      return std::string(e.what());
    }
    return std::string("(gerou)");
  };
  EXPECT_EQ(recusa(1, 1, 3), "Páginas Nº: 1 Já Existem!");
  EXPECT_EQ(recusa(1, 2, 3), "Páginas da Data 01/03/2024 Já Existem!");
  EXPECT_EQ(recusa(0, 2, 3), "Data 01/04/2024 Diferente do Mês Escolhido 3");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC"), 2);
  try {
    Lmc().GerarPaginas(Marco(2), 2, 3, 2023);
    ADD_FAILURE();
  } catch (const fuel::ERecusaLMC& e) {
    EXPECT_STREQ(e.what(), "Data 02/03/2024 Diferente do Ano Escolhido 2023");
  }
}

TEST_F(LivroLMCTest, DeletingADayRemovesEveryFuelsPageOfThatDayAndNothingElse) {
  Gerar(1, 1);
  Gerar(2, 2);
  Lmc().ExcluirPaginas(Marco(2));
  EXPECT_EQ(Pagina(1, 2), 0);
  EXPECT_EQ(Pagina(2, 2), 0);
  EXPECT_GT(Pagina(1, 1), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_VENDA WHERE CODIGO_LMC NOT IN (SELECT CODIGO_LMC FROM LMC)"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_FECHAMENTO WHERE CODIGO_LMC NOT IN (SELECT CODIGO_LMC FROM LMC)"), 0);
  // Generated again, it takes a new id.
  Gerar(2, 2);
  EXPECT_GT(Pagina(1, 2), Pagina(2, 1));
}

TEST_F(LivroLMCTest, TheRowRulesOfTheEditor) {
  Gerar(1, 1);
  Lmc().AbrirPagina(Pagina(1, 1));
  db::TQuery& abertura = Lmc().LMC_ABERTURA;
  ASSERT_TRUE(abertura.Locate("NRTANQUE", {"002"}));
  abertura.Edit();
  abertura.FieldByName("NRTANQUE").SetAsString("2");
  abertura.FieldByName("QTD").SetAsFloat(10000.001);
  abertura.Post();
  EXPECT_EQ(Conn().ExecScalar("SELECT NOME FROM LMC_ABERTURA WHERE NRTANQUE = '002' AND CODIGO_LMC = " +
                              std::to_string(Pagina(1, 1)))
                .AsString(),
            "TQ. 2");
  EXPECT_EQ(Conn().ExecScalar("SELECT MSG FROM LMC WHERE CODIGO_LMC = " + std::to_string(Pagina(1, 1))).AsString(),
            "ESTOQUE ABERTURA TQ.002 ULTRAPASSOU O PERMITIDO: 10.000");
  EXPECT_NEAR(Cabecalho(1, 1, "ESTOQUEABERTURA"), 10000.001, 1e-6);

  for (const char* tanque : {"0", "000", "um"}) {
    abertura.Append();
    abertura.FieldByName("NRTANQUE").SetAsString(tanque);
    try {
      abertura.Post();
      ADD_FAILURE() << tanque;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "NR. TANQUE: 000 ABERTURA INVÁLIDO.");
    }
    abertura.Cancel();
  }
  db::TQuery& compras = Lmc().LMC_COMPRAS;
  compras.Append();
  compras.FieldByName("NOTA").SetAsString("55");
  compras.FieldByName("NRTANQUE").SetAsString("1");
  compras.FieldByName("DATA").SetAsDateTime(Marco(1));
  compras.FieldByName("VOLUME").SetAsFloat(0);
  EXPECT_THROW(compras.Post(), std::runtime_error);
  compras.Cancel();

  db::TQuery& vendas = Lmc().LMC_VENDA;
  ASSERT_TRUE(vendas.Locate("NRBICO", {"001"}));
  vendas.Edit();
  vendas.FieldByName("FECHAMENTO").SetAsFloat(900);
  try {
    vendas.Post();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Favor informar Encerrante Fechamento maior que Abertura!");
  }
  vendas.Cancel();
  EXPECT_DOUBLE_EQ(Valor("SELECT FECHAMENTO FROM LMC_VENDA WHERE NRBICO = '001' AND CODIGO_LMC = " +
                         std::to_string(Pagina(1, 1))),
                   1500);
}

TEST_F(LivroLMCTest, TermsAreKeptPerMonthKindAndFuel) {
  Gerar(1, 1);
  Gerar(2, 2);
  ASSERT_TRUE(Lmc().LocalizarProduto(1));
  Lmc().PrepararTermos(3, 2024, 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_TERMOS"), 2);
  EXPECT_EQ(Lmc().LMC_TERMOS.FieldByName("TERMO_LMC").AsInteger(), 2);
  EXPECT_EQ(Lmc().LMC_TERMOS.FieldByName("NORDEM").AsInteger(), 32024);
  EXPECT_EQ(Lmc().LMC_TERMOS.FieldByName("CAPACIDADE_NOMINAL").AsString(), "25000");
  Lmc().LMC_TERMOS.Edit();
  Lmc().LMC_TERMOS.FieldByName("DISTRIBUIDORA").SetAsString("DISTRIBUIDORA SUL");
  Lmc().LMC_TERMOS.Post();
  Lmc().PrepararTermos(3, 2024, 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_TERMOS"), 2) << "a second search only refreshes them";
  EXPECT_EQ(Lmc().LMC_TERMOS.FieldByName("DISTRIBUIDORA").AsString(), "DISTRIBUIDORA SUL");

  ASSERT_TRUE(Lmc().LocalizarProduto(2));
  Lmc().PrepararTermos(3, 2024, 2);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LMC_TERMOS"), 4) << "the other fuel keeps its own terms";
  EXPECT_EQ(Conn().ExecScalar("SELECT PRODUTO FROM LMC_TERMOS WHERE ID_PRODUTO = 1 AND TERMO_LMC = 1").AsString(),
            "GASOLINA COMUM");
}

}  // namespace
