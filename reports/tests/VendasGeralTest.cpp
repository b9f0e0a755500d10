// The general sales report and its cost run on a seeded month: the totals of
// every section and the closing statement read back from the PDF and the
// XLSX against figures computed by hand.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/Exec.h"
#include "reports/screens/FrmRelVendasGeral.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::LerPlanilha;
using reports_test::TPlanilha;

// The sum of `coluna` over the rows of one section of the workbook.
double Soma(const TPlanilha& planilha, const std::string& secao, const std::string& coluna) {
  // The two lists can be paired by index because Coluna returns one entry per data row. An unknown
  // column throws, but an unknown section simply sums to 0, so a section's name must match the
  // workbook's exactly, accents and case included.
  const auto secoes = Coluna(planilha, "Seção");
  const auto valores = Coluna(planilha, coluna);
  double soma = 0;
  for (std::size_t i = 0; i < secoes.size(); ++i)
    if (secoes[i] == secao && !valores[i].empty()) soma += std::stod(valores[i]);
  return soma;
}

// The value of a closing-statement line of the workbook.
double Resultado(const TPlanilha& planilha, const std::string& linha) {
  // The first row with this description wins, whatever its section. A missing line throws below,
  // so it cannot pass for a result of 0.
  const auto descricoes = Coluna(planilha, "Descrição");
  const auto valores = Coluna(planilha, "Valor");
  for (std::size_t i = 0; i < descricoes.size(); ++i)
    if (descricoes[i] == linha) return std::stod(valores[i]);
  throw std::runtime_error("no line " + linha);
}

// Seeds the same month for each test and offers the steps they share: opening the screen on
// November, exporting, and reading a stored cost. Many rows sit on the edges of the period or
// belong to company 2, so a wrong bound or a lost company filter changes a total. Changing a
// seeded row means working out the expected figures of several tests again.
class VendasGeralTest : public reports_test::RelatorioTest {
protected:
  void SetUp() override {
    // Has to run first: it prepares the data module and adds companies 1 and 2, to which the rows
    // below belong.
    RelatorioTest::SetUp();
    // Fuel: tank 1 (gasoline) got 8000 l on two notes and sold 30 l (a
    // calibration pour and another month's fuelling left out), tank 2
    // (diesel) 50 l, tank 3 (ethanol) 10 l; nozzle 9 is another company's. Shop: water and
    // soft drink on coupons and an order paid on the last evening, an item
    // of a deleted product (5), and what must not count: a cancelled item,
    // a fuel item, a cancelled coupon, another company's coupon, an order
    // that became a note, a cancelled order and one paid in December.
    Executar(R"(
      INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (10, 1, '2026-11-01', 1), (20, 1, '2026-11-01', 2);
      INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (7, 'BEBIDAS'), (8, 'COMBUSTIVEIS');
      INSERT INTO GRUPOS (CODIGO, DESCRICAO, ID_PAI) VALUES (71, 'AGUAS', 7), (72, 'REFRIGERANTES', 7);
      INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO, ID_GRUPO_GERAL, ID_GRUPO) VALUES
        (1, 'GASOLINA COMUM', '2', 8, NULL), (2, 'DIESEL S10', '2', 8, NULL), (3, 'AGUA MINERAL', '0', 7, 71),
        (4, 'REFRIGERANTE LATA', NULL, 7, 72), (6, 'ETANOL', '2', 8, NULL);
      INSERT INTO BICOS (NRBICO, NRTANQUE, CODIGO, ID_CONTRIBUINTE) VALUES (1, 1, 1, 1), (2, 2, 2, 1), (3, 3, 6, 1), (9, 1, 1, 2);
      INSERT INTO TNOTA (HANDLE, CTIPONFE, DDATAEMIT, ID_CONTRIBUINTE) VALUES
        (100, '2', '2026-11-01 10:00:00', 1), (101, '2', '2026-11-15 09:30:00', 1), (102, '2', '2026-11-03 09:00:00', 2);
      INSERT INTO TNOTAITEM (HANDLE, TNOTA, FK_PRODUTO, NCUSTOUNITARIO, ID_CONTRIBUINTE) VALUES
        (1, 100, 1, 5.00, 1), (2, 101, 1, 5.50, 1), (3, 102, 2, 9.00, 2);
      INSERT INTO TNOTATANQUE (TNOTA, NRTANQUE, QTD) VALUES (100, '001', 5000), (101, '001', 3000), (102, '002', 700);
      INSERT INTO BICOSABASTHIST (ID, NRBICO, DATA, HORA, TOTAL_LITROS_AJUSTADO, TOTAL_PAGAR, TOTAL_LIQUIDO, VL_CUSTO, CUPOM) VALUES
        (1, 1, '2026-11-01', '2026-11-01 08:00:00', 10, 60.00, NULL, 5.00, NULL),
        (2, 1, '2026-11-20', '2026-11-20 10:00:00', 20, 130.00, 128.00, 5.50, 'S'),
        (3, 1, '2026-11-20', '2026-11-20 11:00:00', 20, 130.00, NULL, 9.99, 'F'),
        (4, 2, '2026-11-30', '2026-11-30 15:00:00', 50, 300.00, 0, 4.00, NULL),
        (5, 9, '2026-11-10', '2026-11-10 10:00:00', 70, 420.00, NULL, 5.00, NULL),
        (6, 1, '2026-10-31', '2026-10-31 10:00:00', 10, 60.00, NULL, 4.80, NULL),
        (7, 2, '2026-10-20', '2026-10-20 10:00:00', 10, 60.00, NULL, 3.90, NULL),
        (8, 3, '2026-11-12', '2026-11-12 10:00:00', 10, 50.00, NULL, 4.20, NULL);
      INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, DATAHORA, CANCELADO) VALUES
        (1, 'S1', 10, '2026-11-05', '2026-11-05 10:00:00', 'N'), (2, 'S1', 10, '2026-11-30', '2026-11-30 21:00:00', NULL),
        (3, 'S1', 10, '2026-11-06', '2026-11-06 10:00:00', 'S'), (4, 'S1', 20, '2026-11-07', '2026-11-07 10:00:00', NULL);
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, DESCRICAO, QTD, VALOR, VALOR_LIQ, VL_CUSTO, CANCELADO) VALUES
        (1, 'S1', 1, 3, 'AGUA', 2, 3.00, 6.00, 1.00, NULL), (1, 'S1', 2, 4, 'REFRI', 1, 5.00, 5.00, 2.50, 'N'),
        (1, 'S1', 3, 3, 'AGUA', 10, 3.00, 30.00, 1.00, 'S'), (1, 'S1', 4, 1, 'GASOLINA', 8, 6.25, 50.00, 5.00, NULL),
        (1, 'S1', 5, 5, 'SALGADO ASSADO', 1, 4.00, 4.00, NULL, NULL), (2, 'S1', 1, 3, 'AGUA', 1, 3.00, 3.00, 1.00, NULL),
        (3, 'S1', 1, 3, 'AGUA', 1, 100.00, 100.00, 1.00, NULL), (4, 'S1', 1, 3, 'AGUA', 1, 77.00, 77.00, 1.00, NULL);
      INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, DATA_ABERTURA, DATA_PAG, DATA_EMISSAO, CANCELADO, ID_CONTRIBUINTE) VALUES
        (1, 'P', '2026-11-30 18:00:00', '2026-11-30 18:30:00', NULL, NULL, 1),
        (2, 'P', '2026-11-10 10:00:00', '2026-11-10 10:30:00', '2026-11-10 11:00:00', NULL, 1),
        (3, 'P', '2026-11-11 10:00:00', '2026-11-11 10:30:00', NULL, 'S', 1),
        (4, 'P', '2026-11-30 23:00:00', '2026-12-01 00:10:00', NULL, NULL, 1);
      INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, DESCRICAO, QTD, VALOR, TOTAL, VL_CUSTO, ID_CONTRIBUINTE) VALUES
        (1, 'P', 1, 4, 'REFRI', 2, 5.00, 10.00, 2.50, 1), (2, 'P', 1, 4, 'REFRI', 9, 5.00, 45.00, 2.50, 1),
        (3, 'P', 1, 4, 'REFRI', 9, 5.00, 45.00, 2.50, 1), (4, 'P', 1, 4, 'REFRI', 9, 5.00, 45.00, 2.50, 1);
      INSERT INTO DESPESAS (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'ENERGIA', 'DESPESAS'), (2, 'ALUGUEL', 'DESPESAS'),
        (3, 'MERCADORIA', 'FORNECEDOR');
      INSERT INTO DESPESAS_MOVIMENTO (COD_DESPESA, DATA, VALOR, REFERENCIA, NOME, ID_CONTRIBUINTE) VALUES
        (1, '2026-11-10', 250.00, 'CONTA DE LUZ', 'COPEL', 1), (2, '2026-11-30', 1000.00, 'ALUGUEL NOV', 'IMOBILIARIA', 1),
        (3, '2026-11-15', 500.00, 'NOTA 55', 'DISTRIBUIDORA', 1), (1, '2026-11-12', 99.00, 'OUTRA', 'COPEL', 2);
      INSERT INTO CF_DESPESAS (ID, ID_CAIXA, DATA, VALOR, HISTORICO, TIPO, ID_CONTRIBUINTE) VALUES
        (1, 10, '2026-11-30 22:00:00', 20.00, 'LANCHE', 'DESPESA', 1), (2, 10, '2026-11-30 22:00:00', 80.00, 'SANGRIA', 'SANGRIA', 1);
      INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, HOST, REDE, DTHORA_TEF, VALOR, DESC_TAXA, SALDO_TAXA, ID_CONTRIBUINTE) VALUES
        (1, 1, 'S1', 'VISA CREDITO', 'CIELO', '2026-11-05 10:00:00', 11.00, 0.22, 10.78, 1),
        (2, 2, 'S1', 'MASTER DEBITO', 'REDE', '2026-11-30 23:59:30', 3.00, 0.06, 2.94, 1),
        (3, 3, 'S1', 'VISA CREDITO', 'CIELO', '2026-11-06 10:00:00', 100.00, 2.00, 98.00, 1),
        (4, 4, 'S1', 'VISA CREDITO', 'CIELO', '2026-11-07 10:00:00', 77.00, 1.54, 75.46, 2)
    )");
  }

  // The period is the whole of November and the hour fields stay untouched; a test that wants
  // hours sets them afterwards.
  std::unique_ptr<reports::TFrmRelVendasGeral> Abrir() {
    auto tela = std::make_unique<reports::TFrmRelVendasGeral>(Dm());
    tela->show();
    tela->Data1->setDate(QDate(2026, 11, 1));
    tela->data2->setDate(QDate(2026, 11, 30));
    return tela;
  }

  // Prints to PDF and XLSX; the PDF's text.
  std::string Exportar(reports::TFrmRelVendasGeral& tela) {
    // Cleared so that the comparison below sees only the files this export opens, since a test may
    // export more than once.
    abertos_.clear();
    // Messages from earlier steps may already be recorded, such as the one for an invalid hour, so
    // only an increase counts as a failure.
    const std::size_t antes = mensagens_.Messages().size();
    tela.btnExportarPDF->click();
    tela.btnExcel->click();
    EXPECT_EQ(mensagens_.Messages().size(), antes) << mensagens_.Texts().back();
    // The order matters: the PDF is exported first, then the workbook, and each must be opened
    // exactly once.
    EXPECT_EQ(abertos_, (std::vector<std::string>{tela.ArquivoPdf(), tela.ArquivoExcel()}));
    return testing_support::PdfText(tela.ArquivoPdf());
  }

  // A NULL cost reads as 0 here, which is how the tests recognise a fuelling the cost run has not
  // written.
  double Custo(int id) {
    return Conn().ExecScalar("SELECT VL_CUSTO FROM BICOSABASTHIST WHERE ID = " + std::to_string(id)).AsFloat();
  }
};

using reports_test::EsperaTextos;

// Runs with no filter but the period. The same figures are looked for in the PDF as formatted text
// and in the workbook as sums per section.
TEST_F(VendasGeralTest, EverySectionAndTheClosingStatementOfTheMonth) {
  auto tela = Abrir();
  const std::string pdf = Exportar(*tela);
  EsperaTextos(pdf, {"Relatório Geral de Vendas de 01/11/2026 até 30/11/2026", "1 - GASOLINA COMUM",
                     "2 - DIESEL S10", "3 - ETANOL", "TOTAL COMBUSTÍVEIS", "8.000,00", "538,00", "136,00", "Grupo: AGUAS",
                     "Grupo: REFRIGERANTES", "SALGADO ASSADO", "Totais por Grupo", "Totais Gerais", "28,00", "17,50",
                     "Despesa: ALUGUEL", "Despesa: ENERGIA", "TOTAL DESPESAS GERAL", "1.250,00", "Vendas em Cartão",
                     "TOTAL CARTÕES", "14,00", "0,28", "13,72", "(+)LUCRO COMBUSTIVEIS", "153,50", "(=)LUCRO LÍQUIDO",
                     "-1.096,78"});
  // Coupon 1 has a fuel item, 8 of GASOLINA, which must not be listed among the shop's products.
  EXPECT_EQ(pdf.find("GASOLINA 8"), std::string::npos);

  const TPlanilha planilha = LerPlanilha(tela->ArquivoExcel());
  reports_test::EsperaTitulos(*tela);  // the workbook is the report's lines, not the grid's
  EXPECT_EQ(Coluna(planilha, "Descrição")[0], "TQ.  1 - GASOLINA COMUM");
  // The notes of 5000 and 3000 into tank 1; the 700 of note 102 belong to company 2.
  EXPECT_DOUBLE_EQ(Soma(planilha, "COMBUSTÍVEIS", "Entradas"), 8000);
  // Gasoline 10 + 20, diesel 50 and ethanol 10. Fuelling 3, marked 'F', and the two from October
  // are left out.
  EXPECT_DOUBLE_EQ(Soma(planilha, "COMBUSTÍVEIS", "Quantidade"), 90);
  // Each fuelling at its own cost: 10 x 5.00 + 20 x 5.50 + 50 x 4.00 + 10 x 4.20 = 50 + 110 + 200
  // + 42.
  EXPECT_DOUBLE_EQ(Soma(planilha, "COMBUSTÍVEIS", "Total de custo"), 402);
  // 60 + 128 + 300 + 50. Fuelling 2 counts by its net total of 128, not 130, while a net total
  // that is NULL or 0, as on fuelling 4, gives way to TOTAL_PAGAR.
  EXPECT_DOUBLE_EQ(Soma(planilha, "COMBUSTÍVEIS", "Total de venda"), 538);
  EXPECT_DOUBLE_EQ(Soma(planilha, "COMBUSTÍVEIS", "Lucro"), 136);
  // Water 2 + 1, soft drink 1 on the coupon and 2 on order 1, and one item of the deleted product.
  EXPECT_DOUBLE_EQ(Soma(planilha, "PRODUTOS", "Quantidade"), 7);
  // Water 3 x 1.00 and soft drink 3 x 2.50; the deleted product's item has no cost and counts as
  // 0.
  EXPECT_DOUBLE_EQ(Soma(planilha, "PRODUTOS", "Total de custo"), 10.50);
  // 6 + 5 + 4 from coupon 1, 3 from coupon 2 and 10 from order 1.
  EXPECT_DOUBLE_EQ(Soma(planilha, "PRODUTOS", "Total de venda"), 28);
  EXPECT_DOUBLE_EQ(Soma(planilha, "PRODUTOS", "Lucro"), 17.50);
  // 250 + 1000. The FORNECEDOR entry and company 2's are left out, and so is the cashier's LANCHE,
  // because its check box is off here.
  EXPECT_DOUBLE_EQ(Soma(planilha, "DESPESAS", "Valor"), 1250);
  // 11 + 3: the card of the cancelled coupon and that of company 2 do not count. The fee, 0.22 +
  // 0.06, is under the cost heading and the balance under "Valor".
  EXPECT_DOUBLE_EQ(Soma(planilha, "CARTÕES", "Total de venda"), 14);
  EXPECT_DOUBLE_EQ(Soma(planilha, "CARTÕES", "Total de custo"), 0.28);
  EXPECT_DOUBLE_EQ(Soma(planilha, "CARTÕES", "Valor"), 13.72);
  EXPECT_DOUBLE_EQ(Resultado(planilha, "(+)LUCRO COMBUSTIVEIS"), 136);
  EXPECT_DOUBLE_EQ(Resultado(planilha, "(=)LUCRO BRUTO"), 153.50);
  // 153.50 gross, less 1250 of expenses and 0.28 of card fees. The tolerance allows for binary
  // rounding in the subtraction.
  EXPECT_NEAR(Resultado(planilha, "(=)LUCRO LÍQUIDO"), -1096.78, 1e-9);
}

// One screen goes through three states in turn: limited by hours, refused for an invalid hour,
// then limited by group and expense type. What a step sets stays set until it is cleared, so the
// order of the steps matters.
TEST_F(VendasGeralTest, FiltersNarrowEverySectionAlike) {
  auto tela = Abrir();
  // From 08:00 of the first day to 12:00 of the last: the last day's diesel,
  // water coupon, order and card fall outside, in every section alike.
  tela->EditHoraI->setText("08:00:00");
  tela->EditHoraF->setText("12:00:00");
  // Adds the cashier's own expenses to the section. The box stays checked to the end of the test,
  // so the last expense total includes them too.
  tela->chkDespesaPDV->setChecked(true);
  std::string pdf = Exportar(*tela);
  EsperaTextos(pdf, {"Relatório Geral de Vendas de 01/11/2026 08:00:00 até 30/11/2026 12:00:00", "188,00",
                     "LANÇAMENTOS NO PDV", "LANCHE", "1.270,00", "11,00"});
  TPlanilha planilha = LerPlanilha(tela->ArquivoExcel());
  // 60 + 128 + 50, without the 300 of diesel sold at 15:00 on the last day. Fuelling 1 is at
  // exactly 08:00:00, so the lower bound is inclusive.
  EXPECT_DOUBLE_EQ(Soma(planilha, "COMBUSTÍVEIS", "Total de venda"), 238);
  // 6 + 5 + 4 from coupon 1.
  EXPECT_DOUBLE_EQ(Soma(planilha, "PRODUTOS", "Total de venda"), 15) << "the 05/11 coupon only";
  // 1250 plus the 20 of LANCHE. That entry is stamped 22:00 on the last day and still counts, so
  // the hours do not cut it off; the 80 of SANGRIA is not an expense.
  EXPECT_DOUBLE_EQ(Soma(planilha, "DESPESAS", "Valor"), 1270) << "the opening's expense, not its withdrawal";
  EXPECT_DOUBLE_EQ(Soma(planilha, "CARTÕES", "Total de venda"), 11);

  // Only the workbook is asked for here, because Exportar would report the expected message as a
  // failure.
  tela->EditHoraF->setText("25:00:00");
  tela->btnExcel->click();
  EXPECT_EQ(mensagens_.Texts().back(), "Horário inválido: 25:00:00");
  // Both hours are emptied so that the next export is accepted and covers whole days again.
  tela->EditHoraI->clear();
  tela->EditHoraF->clear();

  // Group and sub-group: the soft drink alone, and the cards of its coupon.
  tela->EditGrupo->setText("7");
  tela->EditDescGrupo->setText("BEBIDAS");
  tela->EditSubGrupo->setText("72");
  tela->EditDescSub->setText("REFRIGERANTES");
  tela->EditDespesa->setText("1");
  tela->EditDescDesp->setText("ENERGIA");
  pdf = Exportar(*tela);
  EsperaTextos(pdf, {"Grupo: BEBIDAS Sub-Grupo: REFRIGERANTES Grupo Despesa: ENERGIA", "LANÇAMENTOS NO PDV"});
  planilha = LerPlanilha(tela->ArquivoExcel());
  EXPECT_EQ(Coluna(planilha, "Descrição")[0], "REFRIGERANTE LATA") << "no fuel with a shop group";
  // The same 15 as above from other sales: 5 on coupon 1 and 10 on order 1, which is back now that
  // the hours are cleared.
  EXPECT_DOUBLE_EQ(Soma(planilha, "PRODUTOS", "Total de venda"), 15);
  // ENERGIA's 250 plus the cashier's 20.
  EXPECT_DOUBLE_EQ(Soma(planilha, "DESPESAS", "Valor"), 270) << "the expense type leaves the cashier's expense in";
  // Coupon 2 sold only water, so its card of 3 drops out with it.
  EXPECT_DOUBLE_EQ(Soma(planilha, "CARTÕES", "Total de venda"), 11);
}

// Clears three costs, refuses the run once, then accepts it and checks each way a fuelling can get
// or keep its cost. Fuellings 3, 5 and 8 are not cleared, so that an unwanted write to them would
// show.
TEST_F(VendasGeralTest, TheCostRunGivesEachFuellingItsPurchaseCost) {
  Conn().ExecSQL("UPDATE BICOSABASTHIST SET VL_CUSTO = NULL WHERE ID IN (1, 2, 4)");
  auto tela = Abrir();
  // Scripted answers are button positions: 1 is "NÃO", so the question ends the run.
  mensagens_.Script({1});
  tela->btncusto->click();
  EXPECT_EQ(Custo(1), 0) << "\"NÃO\" changes nothing";

  // The first 0 accepts the question, the second answers the message that reports success.
  mensagens_.Script({0, 0});
  tela->btncusto->click();
  EXPECT_EQ(mensagens_.Texts().back(), "Custo atualizado com sucesso!");
  EXPECT_EQ(mensagens_.Messages().back().kind, core::MessConfirma);
  // Note 100 is from the same day, so a purchase on the first day of the period already applies to
  // that day's fuellings.
  EXPECT_DOUBLE_EQ(Custo(1), 5.00) << "the first day's purchase";
  // Note 101 of the 15th, at 5.50, is the last one before this fuelling on the 20th.
  EXPECT_DOUBLE_EQ(Custo(2), 5.50) << "the latest purchase before the day";
  EXPECT_DOUBLE_EQ(Custo(3), 9.99) << "a calibration pour is left alone";
  // The only diesel note belongs to company 2, so the cost comes from fuelling 7, sold in October
  // at 3.90.
  EXPECT_DOUBLE_EQ(Custo(4), 3.90) << "no purchase: the product's own earlier cost, not another product's";
  EXPECT_DOUBLE_EQ(Custo(8), 4.20) << "no known cost: the fuelling keeps its own";
  EXPECT_DOUBLE_EQ(Custo(5), 5.00) << "another company's nozzle";
  EXPECT_FALSE(tela->ProgressBar1->isVisible());
}

TEST_F(VendasGeralTest, AFailingCostRunChangesNothing) {
  Conn().ExecSQL("UPDATE BICOSABASTHIST SET VL_CUSTO = NULL WHERE ID IN (1, 2, 4)");
  // Comes after the UPDATE above, which also touches fuelling 4 on nozzle 2 and would be refused
  // itself.
  RecusarInsercao("BICOSABASTHIST", "NEW.NRBICO = 2", "UPDATE");
  auto tela = Abrir();
  mensagens_.Script({0, 0});
  tela->btncusto->click();
  // The question and the error, with no success message after them.
  ASSERT_EQ(mensagens_.Messages().size(), 2u);
  EXPECT_NE(mensagens_.Texts().back().find("falha injetada"), std::string::npos) << mensagens_.Texts().back();
  // Fuelling 1 is on nozzle 1, which is not refused, so a cost left here would mean that part of
  // the run had been kept.
  EXPECT_EQ(Custo(1), 0) << "rolled back with the nozzle that failed";
  EXPECT_FALSE(tela->ProgressBar1->isVisible());
}

TEST(IntervalosBico, SpansOfOneNozzle) {
  const auto dia = [](int d) { return rtl::TDateTime::EncodeDate(2026, 11, d); };
  // A cost that no purchase in the cases has, so a 4.0 in a result shows that the earlier cost was
  // asked for.
  const auto anterior = [](rtl::TDateTime) { return 4.0; };
  struct Caso {
    const char* nome;
    std::vector<reports::TCompraCusto> compras;
    std::vector<std::tuple<int, int, double>> esperado;
  };
  // Days before the first purchase take that purchase's cost, not the earlier one, as in 1 to 9 at
  // 5. Each purchase then holds until the day before the next. The last one gets a span for its
  // own day and another for the days after it, if there are any. Without purchases the earlier
  // cost fills the period, with the first day still apart.
  const Caso casos[] = {
      {"none", {}, {{1, 1, 4.0}, {2, 30, 4.0}}},
      {"first and last day", {{dia(1), 5}, {dia(30), 6}}, {{1, 29, 5}, {30, 30, 6}}},
      {"mid-month", {{dia(10), 5}, {dia(20), 6}}, {{1, 9, 5}, {10, 19, 5}, {20, 20, 6}, {21, 30, 6}}},
      {"two costs on a day", {{dia(10), 5}, {dia(10), 7}}, {{1, 9, 5}, {10, 10, 5}, {10, 10, 7}, {11, 30, 7}}},
  };
  for (const Caso& c : casos) {
    // The same 30 days and nozzle serve each case, so only the purchases make the results differ.
    const auto intervalos = reports::IntervalosBico(1, c.compras, dia(1), dia(30), anterior);
    std::vector<std::tuple<int, int, double>> obtido;
    // The day numbers are enough to compare, since the period lies within one month.
    for (const auto& i : intervalos) obtido.emplace_back(i.D1.Day(), i.D2.Day(), i.CUSTO);
    EXPECT_EQ(obtido, c.esperado) << c.nome;
  }
}

}  // namespace
