// The payment-form and operator reports on a seeded month: totals read back
// from the PDF and the XLSX against figures computed by hand.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include "reports/screens/FormRelVendasPorFPG.h"
#include "reports/screens/FormRelVendasPorFPGSimples.h"
#include "reports/screens/frmRelVendasPorOP.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;

// Every test opens one screen on the same seed through Abrir and reads the results back from the
// exported files, so a change to a seeded amount moves the expected figures of several tests.
class VendasPorFormaTest : public reports_test::RelatorioTest {
protected:
  // The amounts left out differ from one another, so a wrong total points to the row that slipped
  // in: 30.00 is the cancelled coupon 4, 7.00 coupon 5 without items, 1000.00 the other company,
  // 9.00 December, 50.00 the cancelled tender and 100.00 the cancelled item. VALOR_LIQ is the
  // value of the whole line, not of one unit.
  void SetUp() override {
    RelatorioTest::SetUp();
    // November 2026. Openings 10 (ANA) and 11 (BRUNO) are the company's, 20
    // another company's. Coupon 1: two tenders of one form; 2: two equal
    // tenders, an item of a deleted product; 3 (last day): a cancelled item
    // and a cancelled tender; 4 cancelled; 5 without items; 6 of the other
    // company; 7 after the period; 8: an item whose opening is gone.
    Executar(R"(
      INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (1, 'Ana'), (2, 'BRUNO');
      INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES
        (10, 1, '2026-11-01', 1), (11, 2, '2026-11-01', 1), (20, 1, '2026-11-01', 2);
      INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO) VALUES (1, 'GASOLINA', '2'), (2, 'AGUA', '0');
      INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, NUMERONFCE, CANCELADO) VALUES
        (1, 'S1', 10, '2026-11-03', 101, NULL), (2, 'S1', 11, '2026-11-15', 102, 'N'),
        (3, 'S1', 10, '2026-11-30', 103, NULL), (4, 'S1', 10, '2026-11-10', 104, 'S'),
        (5, 'S1', 10, '2026-11-11', 105, NULL), (6, 'S1', 20, '2026-11-12', 106, NULL),
        (7, 'S1', 10, '2026-12-01', 107, NULL), (8, 'S1', 10, '2026-11-20', 108, NULL);
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_CAIXA, ID_PRODUTO, DESCRICAO, QTD, VALOR_LIQ, CANCELADO) VALUES
        (1, 'S1', 1, 10, 1, 'GASOLINA', 2, 10.00, NULL), (1, 'S1', 2, 10, 2, 'AGUA', 1, 5.50, NULL),
        (2, 'S1', 1, 11, 1, 'GASOLINA', 1, 20.00, NULL), (2, 'S1', 2, 11, 99, 'PRODUTO APAGADO', 1, 20.00, 'N'),
        (3, 'S1', 1, 10, 2, 'AGUA', 3, 16.50, NULL), (3, 'S1', 2, 10, 1, 'GASOLINA', 10, 100.00, 'S'),
        (4, 'S1', 1, 10, 2, 'AGUA', 1, 30.00, NULL), (6, 'S1', 1, 20, 2, 'AGUA', 1, 1000.00, NULL),
        (7, 'S1', 1, 10, 2, 'AGUA', 1, 9.00, NULL), (8, 'S1', 1, 999, 2, 'AGUA', 1, 4.00, NULL);
      INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, ID_CAIXA, DESCRICAO, VALOR, CANCELADO, ID_CONTRIBUINTE) VALUES
        (1, 'S1', 1, 10, 'DINHEIRO', 10.00, NULL, 1), (1, 'S1', 2, 10, 'DINHEIRO', 5.50, NULL, 1),
        (2, 'S1', 1, 11, 'CARTAO', 20.00, NULL, 1), (2, 'S1', 2, 11, 'CARTAO', 20.00, NULL, 1),
        (3, 'S1', 1, 10, 'DINHEIRO', 16.50, NULL, 1), (3, 'S1', 2, 10, 'PIX', 50.00, 'S', 1),
        (4, 'S1', 1, 10, 'DINHEIRO', 30.00, NULL, 1), (5, 'S1', 1, 10, 'DINHEIRO', 7.00, NULL, 1),
        (6, 'S1', 1, 20, 'DINHEIRO', 1000.00, NULL, 2), (7, 'S1', 1, 10, 'DINHEIRO', 9.00, NULL, 1),
        (8, 'S1', 1, 10, 'DINHEIRO', 4.00, NULL, 1)
    )");
  }

  // The screen type is a parameter because the three reports share the same date boxes. The dates
  // follow show() so that they have the last word over any default.
  template <class TTela>
  std::unique_ptr<TTela> Abrir() {
    auto tela = std::make_unique<TTela>(Dm());
    tela->show();
    tela->Data1->setDate(QDate(2026, 11, 1));
    tela->data2->setDate(QDate(2026, 11, 30));
    return tela;
  }

  // Writes the PDF and the XLSX of the screen; the PDF's text.
  std::string Exportar(reports::TRelatorioGerencial& tela) {
    tela.btnExportarPDF->click();
    tela.btnExcel->click();
    EXPECT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
    // The files must have been opened in the order of the clicks, PDF and then XLSX. The whole
    // list is compared, so Exportar fits only a test that has opened nothing before.
    EXPECT_EQ(abertos_, (std::vector<std::string>{tela.ArquivoPdf(), tela.ArquivoExcel()}));
    return testing_support::PdfText(tela.ArquivoPdf());
  }
};

using reports_test::EsperaTextos;

TEST_F(VendasPorFormaTest, DetailedPaymentFormsListEveryTenderOfTheSoldCoupons) {
  auto tela = Abrir<reports::TFormRelVendasPorFPG>();
  const std::string pdf = Exportar(*tela);
  EsperaTextos(pdf, {"VENDAS POR FORMA DE PAGAMENTO DETALHADO DE 01/11/2026 À 30/11/2026", "FORMA: CARTAO",
                     "FORMA: DINHEIRO", "TOTAL POR FORMA", "40,00", "36,00", "TOTAL GERAL", "76,00"});
  // PIX belongs to coupon 3, which is itself sold, so this row is left out by the tender's own
  // CANCELADO and not by the coupon's.
  EXPECT_EQ(pdf.find("PIX"), std::string::npos) << "a cancelled tender";
  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  // The forms come in alphabetical order and the coupons within a form by date: coupon 8 of 20
  // November stands before coupon 3 of 30 November.
  EXPECT_EQ(Coluna(planilha, "COO"), (std::vector<std::string>{"2", "2", "1", "1", "8", "3"}))
      << "equal tenders of one coupon are two rows; no cancelled, empty, foreign or later coupon";
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Total"), 76.00);
  // The label counts the rows listed, one for each tender, not the four coupons behind them.
  EXPECT_EQ(tela->lblQtdRegistros->text(), "6");
}

TEST_F(VendasPorFormaTest, SimplePaymentFormsGiveTheSameTotalsPerForm) {
  auto tela = Abrir<reports::TFormRelVendasPorFPGSimples>();
  const std::string pdf = Exportar(*tela);
  EsperaTextos(pdf, {"VENDAS POR FORMA DE PAGAMENTO SIMPLES DE 01/11/2026 À 30/11/2026", "CARTAO", "DINHEIRO",
                     "TOTAL GERAL", "76,00"});
  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Forma de pagamento"), (std::vector<std::string>{"CARTAO", "DINHEIRO"}));
  // The sheet holds numbers, so they read back as 40 and 36 where the PDF prints two decimals.
  EXPECT_EQ(Coluna(planilha, "Total"), (std::vector<std::string>{"40", "36"}));
}

// Ana has 15.50 from coupon 1 and 16.50 from coupon 3, BRUNO 40.00 from coupon 2. The 72.00 is
// 4.00 below the payment forms because the item of coupon 8 points to opening 999, which has no
// user.
TEST_F(VendasPorFormaTest, OperatorRankingCountsTheSoldItemsOfEachOpeningsUser) {
  auto tela = Abrir<reports::TfrmRelVendasPorOP>();
  const std::string pdf = Exportar(*tela);
  EsperaTextos(pdf, {"VENDAS POR OPERADOR DE 01/11/2026 À 30/11/2026", "Ana", "BRUNO", "32,00", "40,00",
                     "TOTAL GERAL", "72,00"});
  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  // BRUNO sold for more money but comes second, so the ranking goes by items and not by value.
  EXPECT_EQ(Coluna(planilha, "Operador"), (std::vector<std::string>{"Ana", "BRUNO"})) << "most items first";
  // This column counts item lines: Ana has three live ones, although their QTD adds up to 6.
  EXPECT_EQ(Coluna(planilha, "Quantidade"), (std::vector<std::string>{"3", "2"}));
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Total"), 72.00);
}

TEST_F(VendasPorFormaTest, OperatorDetailSumsEachProductPerOperator) {
  auto tela = Abrir<reports::TfrmRelVendasPorOP>();
  // The index picks the detailed layout and has to be set before the export, which reads it on the
  // click.
  tela->opRel->setCurrentIndex(1);
  const std::string pdf = Exportar(*tela);
  // Ana is seeded in mixed case and the ranking prints her so, but the group heading is in
  // capitals.
  EsperaTextos(pdf, {"VENDAS POR OPERADOR DETALHADO DE 01/11/2026 À 30/11/2026", "OPERADOR(A): ANA",
                     "OPERADOR(A): BRUNO", "PRODUTO APAGADO", "Total Por Operador", "32,00", "40,00", "Total Geral",
                     "72,00"});
  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  // Product 99 is not in PRODUTOS, so its name can only come from the description kept in the
  // coupon item.
  EXPECT_EQ(Coluna(planilha, "Produto"), (std::vector<std::string>{"GASOLINA", "AGUA", "GASOLINA", "PRODUTO APAGADO"}));
  // Unlike in the ranking, QTD is summed here: AGUA is 1 from coupon 1 plus 3 from coupon 3.
  EXPECT_EQ(Coluna(planilha, "Quantidade"), (std::vector<std::string>{"2", "4", "1", "1"}));
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Total"), 72.00);
}

TEST_F(VendasPorFormaTest, AnEmptyPeriodIsRefused) {
  auto tela = Abrir<reports::TFormRelVendasPorFPG>();
  // No seeded row falls in January 2025, so the refusal comes from an empty result and not from an
  // invalid date.
  tela->Data1->setDate(QDate(2025, 1, 1));
  tela->data2->setDate(QDate(2025, 1, 31));
  tela->btnExportarPDF->click();
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{"Não existe informação para este relatório"});
  EXPECT_TRUE(abertos_.empty());
  EsperaTitulos(*tela);  // the empty grid is headed for the user too
}

}  // namespace
