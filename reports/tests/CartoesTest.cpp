// The card receivables reports on a seeded month: totals read back from the
// PDF and the XLSX against figures computed by hand.
#include <gtest/gtest.h>

#include <QComboBox>
#include <filesystem>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "reports/screens/FrmRelCartoesSimples.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;

// Each test starts from the same seeded cards, opens a screen with Abrir and judges it by what its
// export buttons produce, so the checks cover the filters, the query and the layout together.
class CartoesTest : public reports_test::RelatorioTest {
protected:
  void SetUp() override {
    RelatorioTest::SetUp();
    // Coupon 3 is cancelled; coupon 2 of printer S2 shares its number with
    // coupon 2 of S1. Card 3 is taken at 23:59:30 of the last day, card 5 in
    // October but due in November, card 6 is another company's.
    Executar(R"(
      INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (10, 1, '2026-11-01', 1), (11, 1, '2026-11-01', 1);
      INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (7, 'BEBIDAS'), (8, 'COMBUSTIVEIS');
      INSERT INTO GRUPOS (CODIGO, DESCRICAO, ID_PAI) VALUES (71, 'AGUAS', 7);
      INSERT INTO PRODUTOS (ID, DESCRICAO, ID_GRUPO_GERAL, ID_GRUPO) VALUES (1, 'GASOLINA', 8, NULL), (2, 'AGUA', 7, 71);
      INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, CANCELADO) VALUES
        (1, 'S1', 10, '2026-11-05', NULL), (2, 'S1', 11, '2026-11-30', 'N'), (2, 'S2', 10, '2026-11-30', NULL),
        (3, 'S1', 10, '2026-11-10', 'S'), (4, 'S1', 10, '2026-10-20', NULL), (5, 'S1', 10, '2026-11-12', NULL);
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR_LIQ) VALUES
        (1, 'S1', 1, 2, 1, 200.00), (2, 'S1', 1, 1, 1, 50.00), (2, 'S2', 1, 2, 1, 5.00), (4, 'S1', 1, 2, 1, 40.00);
      INSERT INTO CF_BANDEIRAS_FPG (ID, COO, SERIAL, HOST, REDE, DTHORA_TEF, VENCIMENTO, VALOR, TAXA, DESC_TAXA,
                                    SALDO_TAXA, ID_CONTRIBUINTE) VALUES
        (1, 1, 'S1', 'VISA CREDITO', 'CIELO', '2026-11-05 10:00:00', '2026-12-05', 100.00, 2, 2.00, 98.00, 1),
        (2, 1, 'S1', 'VISA CREDITO', 'CIELO', '2026-11-05 10:00:00', '2026-12-05', 100.00, 2, 2.00, 98.00, 1),
        (3, 2, 'S1', 'MASTER DEBITO', 'REDE', '2026-11-30 23:59:30', '2026-12-01', 50.00, 1, 0.50, 49.50, 1),
        (4, 3, 'S1', 'VISA CREDITO', 'CIELO', '2026-11-10 09:00:00', '2026-12-10', 70.00, 2, 1.40, 68.60, 1),
        (5, 4, 'S1', 'ELO VISA', 'CIELO', '2026-10-20 12:00:00', '2026-11-20', 40.00, 2.5, 1.00, 39.00, 1),
        (6, 5, 'S1', 'VISA CREDITO', 'CIELO', '2026-11-12 08:00:00', '2026-12-12', 1000.00, 2, 20.00, 980.00, 2)
    )");
  }

  template <class TTela>
  std::unique_ptr<TTela> Abrir() {
    auto tela = std::make_unique<TTela>(Dm());
    tela->show();
    // The dates are set after show(), because showing the screen puts the business date in both
    // boxes and would overwrite a period set earlier.
    tela->Data1->setDate(QDate(2026, 11, 1));
    tela->data2->setDate(QDate(2026, 11, 30));
    return tela;
  }

  // Runs both exports and returns the PDF's text; the workbook stays on disk for the caller to
  // read. A message from the screen fails the test, and so does opening the files in another order
  // than PDF, then workbook.
  std::string Exportar(reports::TRelatorioGerencial& tela) {
    // The list keeps growing from one export to the next, so it is emptied for the exact
    // comparison below.
    abertos_.clear();
    tela.btnExportarPDF->click();
    tela.btnExcel->click();
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
    EXPECT_EQ(abertos_, (std::vector<std::string>{tela.ArquivoPdf(), tela.ArquivoExcel()}));
    return testing_support::PdfText(tela.ArquivoPdf());
  }

  // The card ids the detailed report lists with the screen's filters.
  std::vector<std::string> Cupons(reports::TFrmRelCartoes& tela) {
    // A workbook left by an earlier call would otherwise be read as the result of the current
    // filters.
    std::filesystem::remove(tela.ArquivoExcel());
    tela.btnExcel->click();
    // With no rows the screen writes no workbook, which is how an empty selection becomes an empty
    // list here.
    if (!std::filesystem::exists(tela.ArquivoExcel())) return {};
    // The values are coupon numbers, not the ids of the card rows: card 5 comes back as "4", and
    // the two cards of coupon 1 as "1" twice.
    return Coluna(LerPlanilha(tela.ArquivoExcel()), "Nº cupom");
  }
};

using reports_test::EsperaTextos;

TEST_F(CartoesTest, DetailedCardsByBrandWithTheirFeesAndNetAmounts) {
  auto tela = Abrir<reports::TFrmRelCartoes>();
  const std::string pdf = Exportar(*tela);
  EsperaTextos(pdf, {"Relatório dos Cartões Por Emissão de 01/11/2026 até 30/11/2026", "BANDEIRA MASTER DEBITO",
                     "BANDEIRA VISA CREDITO", "TOTAL POR GRUPO", "200,00", "196,00", "49,50", "TOTAL GERAL", "250,00",
                     "4,50", "245,50"});
  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  // Coupon 2 comes first because its brand, MASTER DEBITO, is listed before VISA CREDITO.
  EXPECT_EQ(Coluna(planilha, "Nº cupom"), (std::vector<std::string>{"2", "1", "1"}))
      << "two cards of one coupon both count; the card of the last day's last minute is in";
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Valor da venda"), 250.00);
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Valor a receber"), 245.50);
}

TEST_F(CartoesTest, SimpleCardsPerNetworkAndBrand) {
  auto tela = Abrir<reports::TFrmRelCartoesSimples>();
  const std::string pdf = Exportar(*tela);
  EsperaTextos(pdf, {"Relatório dos Cartões Simples Por Emissão de 01/11/2026 até 30/11/2026", "REDE: CIELO",
                     "REDE: REDE", "TOTAL POR REDE", "TOTAL GERAL", "250,00", "4,50", "245,50"});
  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  // Rows are ordered by network before brand, so VISA CREDITO of CIELO precedes MASTER DEBITO of
  // REDE, the reverse of the detailed report.
  EXPECT_EQ(Coluna(planilha, "Bandeira"), (std::vector<std::string>{"VISA CREDITO", "MASTER DEBITO"}));
  EXPECT_EQ(Coluna(planilha, "Quantidade"), (std::vector<std::string>{"2", "1"}));
  // One row per brand carries the summed fees: 2.00 + 2.00 for VISA CREDITO and 0.50 for MASTER
  // DEBITO.
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Descontos"), 4.50);
}

TEST_F(CartoesTest, FiltersChooseTheCards) {
  auto tela = Abrir<reports::TFrmRelCartoes>();
  // Index 0 selects by due date. Only card 5, due on 20/11, falls in the period; card 3 is due on
  // 01/12, one day too late. Index 1 goes back to the issue date for the rest of the test.
  tela->cbxTipo->setCurrentIndex(0);
  EXPECT_EQ(Cupons(*tela), std::vector<std::string>{"4"}) << "by due date";
  tela->cbxTipo->setCurrentIndex(1);

  tela->EditDescBandeira->setText("visa");
  EXPECT_EQ(Cupons(*tela), (std::vector<std::string>{"1", "1"})) << "the brand begins the terminal's text";
  tela->EditDescBandeira->setText("V_SA");
  tela->btnExcel->click();
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{"Não existe informação para este relatório"})
      << "the user's wildcard matches itself";
  // Each filter is cleared before the next is tried, since filters left in their boxes would
  // combine.
  tela->btnLimpaBandeira->click();

  // Opening 11 holds only coupon 2 of printer S1, the one paid with card 3.
  tela->EditCaixa->setText("11");
  EXPECT_EQ(Cupons(*tela), std::vector<std::string>{"2"});
  tela->EditCaixa->setText("11 OR 1=1");
  tela->btnExcel->click();
  // back() is used because the message of the empty report above is still in the list.
  EXPECT_EQ(mensagens_.Texts().back(), "N° Caixa inválido: 11 OR 1=1");
  tela->EditCaixa->clear();

  // Coupon 1 sold product 2 of group 7. Coupon 2 of printer S2 did too, but card 3 belongs to
  // coupon 2 of S1, which sold only product 1 of group 8; matching items by number alone would add
  // a "2" here.
  tela->EditGrupo->setText("7");
  EXPECT_EQ(Cupons(*tela), (std::vector<std::string>{"1", "1"})) << "items match their own coupon, printer included";
  tela->EditSubGrupo->setText("71");
  EXPECT_EQ(Cupons(*tela), (std::vector<std::string>{"1", "1"}));
  // The sub-group box still holds 71, so both conditions apply. Product 1 is in group 8 but has no
  // sub-group, and product 2 has sub-group 71 but group 7.
  tela->EditGrupo->setText("8");
  EXPECT_EQ(Cupons(*tela), std::vector<std::string>{}) << "group 8 has no sub-group 71";
}

// In both reports the search button beside "N° Caixa" and F2 anywhere on
// the form pick the cashier opening.
TEST_F(CartoesTest, TheCashierOpeningIsPickedWithF2OrTheButton) {
  testing_ui::ModalAnswerer respostas;
  // The answer is arranged before any key or button is pressed, because a modal picker holds up
  // the call that opens it until it is closed.
  reports_test::EscolherCaixaNoPicker(respostas, 11);
  auto detalhado = Abrir<reports::TFrmRelCartoes>();
  // The key goes to the combo box rather than to "N° Caixa", which shows that the form handles F2
  // wherever the focus is.
  QTest::keyClick(detalhado->cbxTipo, Qt::Key_F2);
  EXPECT_EQ(detalhado->EditCaixa->text(), "11");
  EXPECT_EQ(Cupons(*detalhado), std::vector<std::string>{"2"});
  auto simples = Abrir<reports::TFrmRelCartoesSimples>();
  simples->btnPesquisaCaixa->click();
  EXPECT_EQ(simples->EditCaixa->text(), "11");
  // Emptied so that the 11 picked with the button cannot satisfy the check of the F2 key.
  simples->EditCaixa->clear();
  QTest::keyClick(simples->EditCaixa, Qt::Key_F2);
  EXPECT_EQ(simples->EditCaixa->text(), "11");
}

TEST_F(CartoesTest, TheSubGroupAsksForTheGroupFirst) {
  auto tela = Abrir<reports::TFrmRelCartoes>();
  // Nothing has been typed in the group box of the newly opened screen, so the button answers with
  // the message.
  tela->btnSubGrupo->click();
  EXPECT_EQ(mensagens_.Texts(), std::vector<std::string>{"Selecione primeiro o Grupo."});
}

}  // namespace
