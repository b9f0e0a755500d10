// The shift worksheet on a database: a seeded day imported and totalled
// against hand-worked figures, consolidated once (and not half-way), the row
// rules, the shift keyed by hand, tanks, deletion and the financial movement.

#include <gtest/gtest.h>

#include "fuel/ImportaCaixa.h"
#include "fuel/TurnoPlanilha.h"
#include "fuel/tests/TurnoPlanilha.h"

namespace {

using cashier_test::kDia;

// Each test drives the worksheet as a user would and then reads the results back, partly through
// the worksheet's own tables and partly by direct SQL, so that what is displayed and what is
// stored are both checked. The worksheet works on a current shift: its calls take no shift id, so
// a test has to move to a shift before keying, totalling, consolidating or deleting. Importar does
// this for imported shifts, and FecharCaixaConferido then fills in a cash count that balances the
// seeded day. Expected figures build on each other within a test, so the order of the statements
// matters.
class PlanilhaTest : public fuel_test::TurnoPlanilhaTest {
protected:
  // Imports the openings and opens the shift's month on it.
  int Importar(const std::vector<int>& caixas, const std::string& turno = "MANHÃ") {
    const int id = fuel::ImportarCaixas(Dm(), caixas, {kDia, turno});
    // The period must be open on the month that holds kDia before IrParaTurno can find the new
    // shift in it.
    Planilha().AbrirPeriodo(3, 2024, 1);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(Planilha().IrParaTurno(id));
    return id;
  }
  // Reads one column of a nozzle's row from the database, not from the worksheet's open table. The
  // column name is spliced into the text because a bound parameter cannot stand for a column.
  double Bico(int turno, const char* bico, const char* campo) {
    return Valor(std::string("SELECT ") + campo + " FROM BICOS_MOVIMENTO WHERE ID_TURNO = " + std::to_string(turno) +
                 " AND BICO = '" + bico + "'");
  }
  // The day's cash as counted, so that R = 0.
  void FecharCaixaConferido() {
    Planilha().LancarMovimento("SOBRA", "C", "SOBRA ANA", 10, 2);
    Planilha().LancarMovimento("DESPESA", "D", "LANCHE", 20, 2);
    Planilha().LancarMovimento("CREDITO", "C", "OUTRA CONTA", 99, 5);  // not account 2: not counted
    // The voucher line is part of the counted cash F, so it has to be up to date before the totals
    // are taken.
    Planilha().AtualizarVales();
    Caixa("DINHEIRO", 800.00);
    // The cheques are what is left to balance the day: 948.36 + 10 - 20 = 938.36 expected, less
    // 800.00 in cash and 50.00 in vouchers.
    Caixa("CHEQUE", 88.36);
  }
};

TEST_F(PlanilhaTest, ImportedDayMatchesTheHandWorkedTotals) {
  const int id = Importar({10, 11});

  EXPECT_DOUBLE_EQ(Bico(id, "001", "EI"), 1000);
  EXPECT_DOUBLE_EQ(Bico(id, "001", "EF"), 1135);
  EXPECT_DOUBLE_EQ(Bico(id, "001", "AFERICAO"), 5);
  // Litres are the meter difference less the calibration: 1135 - 1000 - 5 = 130, which at 5.79
  // gives 752.70.
  EXPECT_DOUBLE_EQ(Bico(id, "001", "VENDAS_LITRO"), 130);
  EXPECT_NEAR(Bico(id, "001", "VENDAS_VALOR"), 752.70, 1e-9);
  EXPECT_NEAR(Bico(id, "002", "VENDAS_VALOR"), 135.66, 1e-9);
  EXPECT_DOUBLE_EQ(Bico(id, "003", "VENDAS_LITRO"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VENDAS_POSTO WHERE ID_TURNO = " + std::to_string(id)), 3);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM DESPESAS_POSTO WHERE ID_TURNO = " + std::to_string(id)), 4);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE ID_TURNO = " + std::to_string(id)), 1);
  // The count above proves there is a single linked voucher, so this scalar identifies it.
  EXPECT_EQ(Contar("SELECT HANDLE FROM TNOTADUPLICATA WHERE ID_TURNO = " + std::to_string(id)), 1);
  // A voucher already linked to another shift keeps that link; the import does not take it over.
  EXPECT_EQ(Contar("SELECT ID_TURNO FROM TNOTADUPLICATA WHERE HANDLE = 4"), 99);
  // Nozzle 003 sold nothing but still has its row, which makes three.
  EXPECT_EQ(Planilha().BICOS_MOVIMENTO.RecordCount(), 3);
  EXPECT_EQ(Planilha().sqlVales.RecordCount(), 1);

  FecharCaixaConferido();
  const fuel::TTotaisTurno t = Planilha().CalcularTotais();
  // A is the fuel sold, 752.70 + 135.66, and C adds B to it: 888.36 + 60.00.
  EXPECT_NEAR(t.A, 888.36, 1e-9);
  EXPECT_NEAR(t.B, 60.00, 1e-9);
  EXPECT_NEAR(t.C, 948.36, 1e-9);
  // Only the 10 on account 2 counts; the credit of 99 on account 5 would make this 109.
  EXPECT_DOUBLE_EQ(t.D, 10);
  EXPECT_DOUBLE_EQ(t.E, 20);
  EXPECT_NEAR(t.F, 938.36, 1e-9);  // 800 + 88,36 + the 50,00 voucher line
  EXPECT_EQ(t.R, 0);
  EXPECT_EQ(fuel::LegendaResultado(t.R), "Total(C+D-E-F) ");

  Caixa("CHEQUE", 88.35);
  // One cent less in cheques makes F 938.35 against 938.36 expected, so a shortage shows as a
  // negative R.
  EXPECT_DOUBLE_EQ(Planilha().CalcularTotais().R, -0.01);
  Caixa("CHEQUE", 88.364);
  // The surplus of 0.004 disappears because R is rounded to cents; the exact comparison with 0
  // relies on that.
  EXPECT_EQ(Planilha().CalcularTotais().R, 0);
}

// A nozzle on a price table is imported at its product's price in that table
// (the conference records 0 for it); the other nozzles at their product's
// sale price, whatever price the conference recorded.
TEST_F(PlanilhaTest, ANozzleOnAPriceTableIsImportedAtTheTablesPrice) {
  Datado("INSERT INTO CAIXA_BICOS (DATA, ID_CAIXA, NRBICO, NRTANQUE, NRBOMBA, EI, EF, AFERICAO, PRECO) "
         "VALUES (:D, 10, 3, 1, 2, 200, 210, 0, 0)");
  Sql("INSERT INTO TABELA_PRECO_PROD (ID_PRODUTO, ID_TABELA, VALOR) VALUES (1, 1, 6.05)");
  // A lookup by product alone could pick up this 9.99, so the row proves that the table is part of
  // the key.
  Sql("INSERT INTO TABELA_PRECO_PROD (ID_PRODUTO, ID_TABELA, VALOR) VALUES (1, 2, 9.99)");  // another table
  // Makes the conference price differ from the sale price of 3.99, so the check below can tell
  // which one was used.
  Sql("UPDATE CAIXA_BICOS SET PRECO = 6.10 WHERE NRBICO = 2");
  const int id = Importar({10});
  EXPECT_DOUBLE_EQ(Bico(id, "003", "PRECO"), 6.05);
  EXPECT_DOUBLE_EQ(Bico(id, "003", "VENDAS_LITRO"), 10);
  EXPECT_NEAR(Bico(id, "003", "VENDAS_VALOR"), 60.50, 1e-9);
  EXPECT_DOUBLE_EQ(Bico(id, "002", "PRECO"), 3.99);
  EXPECT_NEAR(Bico(id, "002", "VENDAS_VALOR"), 135.66, 1e-9);
}

// A product saved without a company (as the product screen saves it) is the
// company's; a product of another company has no price here.
TEST_F(PlanilhaTest, TheNozzlesPriceByProductAndTable) {
  // Product 2 now belongs to another company, so its price must come out as 0 for company 1.
  Sql("UPDATE PRODUTOS SET ID_CONTRIBUINTE = 2 WHERE ID = 2");
  Sql("INSERT INTO TABELA_PRECO_PROD (ID_PRODUTO, ID_TABELA, VALOR) VALUES (1, 1, 6.05)");
  struct Caso {
    std::int64_t produto;
    rtl::Variant tabela;
    double preco;
  };
  // A null or blank table means the product's sale price. A table that has no row for the product
  // gives 0 and does not fall back to the sale price, as product 1 with table 2 shows.
  const Caso casos[] = {
      {1, rtl::Variant(), 5.79},   {1, rtl::Variant(" "), 5.79}, {2, rtl::Variant(), 0},
      {1, rtl::Variant("1"), 6.05}, {1, rtl::Variant("2"), 0},    {2, rtl::Variant("1"), 0},
  };
  for (const Caso& c : casos)
    EXPECT_DOUBLE_EQ(fuel::PrecoDoBico(Conn(), 1, c.produto, c.tabela), c.preco)
        << c.produto << " / '" << c.tabela.AsString() << "'";
}

// A voucher of another day's sale, though linked to the shift, is neither
// listed among the shift's vouchers nor counted in its VALE line.
TEST_F(PlanilhaTest, TheShiftsVouchersAreThoseSoldOnItsDay) {
  const int id = Importar({10});
  // Voucher 4 gets this shift's id and company 1, which leaves the sale date as the reason to keep
  // it out.
  Datado("UPDATE TNOTADUPLICATA SET ID_TURNO = " + std::to_string(id) + ", ID_CONTRIBUINTE = 1, DATA_VENDA = :ONTEM "
         "WHERE HANDLE = 4");
  // The voucher was changed by plain SQL, outside the worksheet, so the shift is entered again
  // before its lists are checked.
  ASSERT_TRUE(Planilha().IrParaTurno(id));
  ASSERT_EQ(Planilha().sqlVales.RecordCount(), 1);
  EXPECT_EQ(Planilha().sqlVales.FieldByName("HANDLE").AsInteger(), 1);
  EXPECT_DOUBLE_EQ(Planilha().AtualizarVales(), 50);
  ASSERT_TRUE(Planilha().DESPESAS_POSTO.Locate("DESCRICAO", {rtl::Variant("VALE")}));
  EXPECT_DOUBLE_EQ(Planilha().DESPESAS_POSTO.FieldByName("VALOR").AsFloat(), 50);
}

TEST_F(PlanilhaTest, AFailedImportLeavesNothing) {
  // Makes the database refuse inserts into this table, so the import fails while it is writing and
  // must undo the shift and its rows.
  RecusarInsercao("VENDAS_POSTO");
  EXPECT_THROW(fuel::ImportarCaixas(Dm(), {10}, {kDia, "MANHÃ"}), std::exception);
  for (const char* tabela : {"TURNO_MOVIMENTO", "BICOS_MOVIMENTO", "DESPESAS_POSTO"})
    EXPECT_EQ(Contar(std::string("SELECT COUNT(*) FROM ") + tabela), 0) << tabela;
  // Voucher 4 is left out because it is linked to another shift before the import starts.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE ID_TURNO IS NOT NULL AND HANDLE <> 4"), 0);
}

TEST_F(PlanilhaTest, ConsolidationBooksTheCashOnceAndIsOneUnit) {
  const int id = Importar({10, 11});
  FecharCaixaConferido();
  // A failure in the middle leaves the shift open and no entry behind.
  RecusarInsercao("LIVROCAIXA", "NEW.DESC_FORMA = 'VALE'");
  // Only the VALE entry is refused, so entries for other payment forms must be rolled back with
  // it, and the shift must not be marked as consolidated.
  EXPECT_THROW(Planilha().Consolidar(), std::exception);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TURNO_MOVIMENTO WHERE DATA_CONSOLIDA IS NOT NULL"), 0);
  // SQLite's DROP TRIGGER takes no table name, while the other engine's syntax needs the ON
  // clause. The trigger has to go before the retry can succeed.
  if (Engine() == db::TEngine::SQLite)
    Sql("DROP TRIGGER RECUSA_INSERT_LIVROCAIXA");
  else
    Sql("DROP TRIGGER RECUSA_INSERT_LIVROCAIXA ON LIVROCAIXA");

  // The retry uses the same worksheet, so the failed attempt must also have left it usable.
  Planilha().Consolidar();
  EXPECT_TRUE(Planilha().TurnoConsolidado());
  EXPECT_EQ(Contar("SELECT ID_USUARIO FROM TURNO_MOVIMENTO WHERE ID = " + std::to_string(id)), 7);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA"), 3);  // CARTAO has no account
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM LIVROCAIXA WHERE DESC_FORMA = 'DINHEIRO' AND ID_CONTA = 2 AND "
                         "ID_FORMA = 1 AND OPERACAO = 'ENTRADA' AND ID_CAIXA = " + std::to_string(id)),
                   800);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM LIVROCAIXA WHERE DESC_FORMA = 'VALE' AND ID_CONTA = 4"), 50);
  EXPECT_EQ(Conn().ExecScalar("SELECT HISTORICO FROM LIVROCAIXA WHERE DESC_FORMA = 'CHEQUE'").AsString(),
            "CONSOLIDAÇÃO CAIXA TURNO MANHÃ");
  db::TParams p;
  // The date is cut to the day because the query compares for equality, and a time of day would
  // match no row.
  p.Add("D").SetAsDateTime(Dm().sqlDataHojedata().AsDateTime().DateOnly());
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TURNO_MOVIMENTO WHERE DATA_CONSOLIDA = :D", p).AsInteger(), 1);

  // A try block instead of EXPECT_THROW, because the message is checked too. The count after it
  // shows that the refused call booked nothing more.
  try {
    Planilha().Consolidar();
    ADD_FAILURE() << "second consolidation accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), fuel::Tdmplanilha::kJaConsolidado);
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM LIVROCAIXA"), 3);
}

TEST_F(PlanilhaTest, RowRules) {
  Importar({10});
  db::TTable& b = Planilha().BICOS_MOVIMENTO;
  ASSERT_TRUE(b.Locate("BICO", {rtl::Variant("001")}));
  struct Caso {
    double ei, ef, mnt, perdas, afericao, litros;
  };
  // Litres are EF - EI + MNT - PERDAS - AFERICAO: 150 - 100 + 5 - 1 - 2 = 52. With no closing
  // reading the result goes negative, 0 - 1000, and is kept that way, not clamped to zero.
  for (const Caso& c : {Caso{100, 150, 5, 1, 2, 52}, Caso{1000, 0, 0, 0, 0, -1000}}) {
    b.Edit();
    b.FieldByName("EI").SetAsFloat(c.ei);
    b.FieldByName("EF").SetAsFloat(c.ef);
    b.FieldByName("MNT").SetAsFloat(c.mnt);
    b.FieldByName("PERDAS").SetAsFloat(c.perdas);
    b.FieldByName("AFERICAO").SetAsFloat(c.afericao);
    // The litres and the value are worked out when the row is posted, so they are read only after
    // this.
    b.Post();
    EXPECT_DOUBLE_EQ(b.FieldByName("VENDAS_LITRO").AsFloat(), c.litros);
    EXPECT_NEAR(b.FieldByName("VENDAS_VALOR").AsFloat(), c.litros * 5.79, 1e-9);
  }

  Planilha().AdicionarBico();
  // The added row shares the code 001 with the imported one, so the description is what tells them
  // apart.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM BICOS_MOVIMENTO WHERE DESCRICAO = 'VAZIO' AND BICO = '001' AND "
                   "VENDAS_LITRO = 0"),
            1);

  // The voucher line is written only by the voucher total.
  db::TTable& caixa = Planilha().DESPESAS_POSTO;
  ASSERT_TRUE(caixa.Locate("DESCRICAO", {rtl::Variant("VALE")}));
  caixa.Edit();
  caixa.FieldByName("VALOR").SetAsFloat(999);
  try {
    caixa.Post();
    ADD_FAILURE() << "voucher line edited by hand";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), fuel::Tdmplanilha::kErroVale);
  }
  // Drops the refused 999 from the row being edited before the voucher total writes to the same
  // line.
  caixa.Cancel();
  EXPECT_DOUBLE_EQ(Planilha().AtualizarVales(), 50);
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM DESPESAS_POSTO WHERE DESCRICAO = 'VALE'"), 50);

  // Shop lines keyed on the worksheet, and the search over them.
  Sql("UPDATE PRODUTOS SET ID_CONTRIBUINTE = 1, ESTOQUE = 40, ID_GRUPO_GERAL = 3 WHERE ID = 3");
  fuel::TItemPlanilha item;
  item.Produto = 3;
  item.Descricao = "REFRIGERANTE 100%";
  item.Qtd = 2;
  item.Valor = 5;
  item.Desconto = 0.5;
  item.DescontoRat = 0.25;
  item.Total = 9.25;
  Planilha().LancarVendas({item}, 1);
  // Stock goes from 40 to 38 for the 2 sold, and the two discounts are stored as one, 0.5 + 0.25 =
  // 0.75. The group comes from the product and the deposit from the second argument.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM VENDAS_POSTO WHERE ESTOQUE_ANT = 40 AND ESTOQUE = 38 AND DESCONTO = 0.75 "
                   "AND ID_GRUPO_GERAL = 3 AND ID_DEPOSITO = 1"),
            1);
  Planilha().FiltrarProdutos("100%");
  EXPECT_EQ(Planilha().VENDAS_POSTO.RecordCount(), 1);
  // As a LIKE wildcard the underscore would match any description with at least one character, so
  // zero rows proves it is escaped.
  Planilha().FiltrarProdutos("_");  // taken literally
  EXPECT_EQ(Planilha().VENDAS_POSTO.RecordCount(), 0);
  Planilha().FiltrarProdutos("refri");
  EXPECT_EQ(Planilha().VENDAS_POSTO.RecordCount(), 3);
  Planilha().FiltrarProdutos("");
  EXPECT_EQ(Planilha().VENDAS_POSTO.RecordCount(), 4);
}

TEST_F(PlanilhaTest, ManualShiftTanksAndDeletion) {
  const int primeiro = Importar({10, 11});
  Planilha().CalcularTanques();
  db::TTable& t = Planilha().TANQUES_MOVIMENTO;
  ASSERT_EQ(t.RecordCount(), 2);
  ASSERT_TRUE(t.Locate("TANQUE", {rtl::Variant("001")}));
  // The calculated outflow is the net litres of nozzle 001, 1135 - 1000 - 5.
  EXPECT_DOUBLE_EQ(t.FieldByName("E_CALC").AsFloat(), 130);
  EXPECT_DOUBLE_EQ(t.FieldByName("EF").AsFloat(), 0);
  t.Edit();
  t.FieldByName("ESTOQUE_ENTRADA").SetAsFloat(5000);
  t.Post();
  // Posting recalculates the closing stock, 5000 received - 130 sold = 4870. The difference is the
  // measured closing stock less that figure, and EF is still 0, hence -4870.
  EXPECT_DOUBLE_EQ(t.FieldByName("EF_CALC").AsFloat(), 4870);
  EXPECT_DOUBLE_EQ(t.FieldByName("DIFERENCA").AsFloat(), -4870);

  // A second shift of the same day starts each nozzle at the first one's closing reading.
  Sql("INSERT INTO TABELA_PRECO_PROD (ID_PRODUTO, ID_TABELA, VALOR) VALUES (2, 1, 9)");  // not nozzle 3's product
  Sql("UPDATE PRODUTOS SET ID_CONTRIBUINTE = 1");
  const int segundo = Planilha().IncluirTurnoManual(kDia, "TARDE", "ANA, BETO");
  // The test moves to the new shift explicitly, as the calls after this work on the current one.
  ASSERT_TRUE(Planilha().IrParaTurno(segundo));
  EXPECT_DOUBLE_EQ(Bico(segundo, "001", "EI"), 1135);
  // No closing reading has been keyed yet, so the litres are 0 - 1135.
  EXPECT_DOUBLE_EQ(Bico(segundo, "001", "VENDAS_LITRO"), -1135);
  EXPECT_DOUBLE_EQ(Bico(segundo, "001", "PRECO"), 5.79);
  EXPECT_DOUBLE_EQ(Bico(segundo, "002", "EI"), 534);
  EXPECT_DOUBLE_EQ(Bico(segundo, "003", "PRECO"), 0);  // its price table has no row for the product
  EXPECT_EQ(Conn().ExecScalar("SELECT FRENTISTA FROM TURNO_MOVIMENTO WHERE ID = " + std::to_string(segundo)).AsString(),
            "ANA, BETO");
  EXPECT_EQ(Planilha().DESPESAS_POSTO.RecordCount(), 4);
  // The manual shift already has its four cash lines, so completing them again must not add
  // duplicates.
  Planilha().CompletarCaixaFisico();
  EXPECT_EQ(Planilha().DESPESAS_POSTO.RecordCount(), 4);

  Planilha().CalcularTanques();
  ASSERT_TRUE(t.Locate("TANQUE", {rtl::Variant("001")}));
  // The opening stock follows the first shift's calculated 4870, not its measured EF, which is 0.
  EXPECT_DOUBLE_EQ(t.FieldByName("EI").AsFloat(), 4870);  // the first shift's calculated closing stock

  // A change in the first shift reaches the second through "Refletir Tanques".
  ASSERT_TRUE(Planilha().IrParaTurno(primeiro));
  ASSERT_TRUE(t.Locate("TANQUE", {rtl::Variant("001")}));
  t.Edit();
  t.FieldByName("ESTOQUE_ENTRADA").SetAsFloat(6000);
  t.Post();
  Planilha().RefletirTanques();
  // The worksheet is still on the first shift, so the second one's row is read by SQL: 6000 - 130
  // = 5870.
  EXPECT_DOUBLE_EQ(Valor("SELECT EI FROM TANQUES_MOVIMENTO WHERE TANQUE = '001' AND ID_TURNO = " +
                         std::to_string(segundo)),
                   5870);

  ASSERT_TRUE(Planilha().IrParaTurno(primeiro));
  Planilha().ExcluirTurno();
  for (const char* tabela : {"BICOS_MOVIMENTO", "TANQUES_MOVIMENTO", "DESPESAS_POSTO", "VENDAS_POSTO"})
    EXPECT_EQ(Contar(std::string("SELECT COUNT(*) FROM ") + tabela + " WHERE ID_TURNO = " + std::to_string(primeiro)), 0)
        << tabela;
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TURNO_MOVIMENTO"), 1);
  // Deleting a shift removes its own rows, but an imported voucher survives and is only unlinked.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE = 1 AND ID_TURNO IS NULL"), 1);
}

TEST_F(PlanilhaTest, VouchersKeyedOnTheWorksheet) {
  const int id = Importar({10});
  fuel::TItemPlanilha vale;
  vale.Produto = 1;
  vale.Descricao = "GASOLINA COMUM";
  vale.Qtd = 10;
  vale.Valor = 5.79;
  vale.Total = 57.90;
  vale.Cliente = "50";
  vale.Vale = "777";
  vale.Placa = "ABC1D23";
  vale.Km = "12345";
  fuel::TItemPlanilha ruim = vale;
  ruim.Cliente = "5O";  // a letter O
  // Raises the key counter so that new vouchers get handles above 100, which sets them apart from
  // the seeded ones in the queries below.
  Sql("UPDATE NUMERADOR SET SEQUENCIAL = 100 WHERE TABELA = 'TNOTADUPLICATA'");
  // The bad item comes second, so the count that follows proves the valid one before it was not
  // stored either: a batch is all or nothing.
  EXPECT_THROW(Planilha().LancarVales({vale, ruim}, 2), std::invalid_argument);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 5);

  Planilha().LancarVales({vale}, 2);
  db::TParams p;
  p.Add("V").SetAsDate(kDia.IncDay(30));
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE HANDLE > 100 AND DVENCIMENTO = :V AND "
                              "FK_CLIENTE = 50 AND ID_TURNO = " + std::to_string(id) +
                                  " AND SALDO = 57.9 AND VALE = '777' AND KM = 12345 AND ID_CONTA = 2",
                              p)
                .AsInteger(),
            1);
  // LancarVales refreshes the VALE line itself: 50 imported + 57.90 keyed. ExcluirVale below
  // brings it back to 50.
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM DESPESAS_POSTO WHERE DESCRICAO = 'VALE' AND ID_TURNO = " +
                         std::to_string(id)),
                   107.90);
  // The highest handle is the voucher just keyed, thanks to the raised counter.
  EXPECT_TRUE(Planilha().ExcluirVale(static_cast<int>(Contar("SELECT MAX(HANDLE) FROM TNOTADUPLICATA"))));
  EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM DESPESAS_POSTO WHERE DESCRICAO = 'VALE' AND ID_TURNO = " +
                         std::to_string(id)),
                   50);
}

TEST_F(PlanilhaTest, FinancialMovementBalancesChainInDateAndKeyOrder) {
  db::TTable& f = Planilha().FINANCEIRO_MOV;
  // This test imports no shift, so it opens the table itself.
  f.Open();
  const auto lancar = [&f](int dia, double credito, double debito) {
    f.Append();
    f.FieldByName("DATA").SetAsDateTime(rtl::TDateTime::EncodeDate(2024, 3, dia));
    f.FieldByName("CODIGO").SetAsInteger(10);
    f.FieldByName("ID_GRUPO_GERAL").SetAsInteger(1);
    f.FieldByName("CREDITO").SetAsFloat(credito);
    f.FieldByName("DEBITO").SetAsFloat(debito);
    f.Post();
  };
  lancar(1, 100, 0);
  lancar(2, 0, 30);
  lancar(2, 10, 0);  // same day: chains on the row before it
  // This row has a higher key than the rows of day 2 but sorts before them, so their stored
  // balances must be recalculated when it is posted.
  lancar(1, 50, 0);  // an earlier day: the later rows follow
  lancar(5, 0, 0);
  std::vector<double> saldos;
  for (f.First(); !f.Eof(); f.Next()) saldos.push_back(f.FieldByName("SALDO_ATUAL").AsFloat());
  // In date and then key order: 100, +50 = 150, -30 = 120, +10 = 130, and the empty row of day 5
  // carries 130 on.
  EXPECT_EQ(saldos, (std::vector<double>{100, 150, 120, 130, 130}));
  f.First();
  f.Delete();
  // Without the first 100 the chain restarts at 50 and runs 50, 20, 30, 30, so a deletion must
  // also recalculate every row after it.
  EXPECT_DOUBLE_EQ(Valor("SELECT SALDO_ATUAL FROM FINANCEIRO_MOV ORDER BY DATA DESC, ID DESC"), 30);
}

}  // namespace
