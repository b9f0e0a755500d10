// The payables of a seeded month by expense type with their cost-centre
// apportionment, read back from the PDF and the XLSX.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/EditorData.h"
#include "reports/screens/FrmRelDespesas.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using Textos = std::vector<std::string>;

// Checks how the expense report picks its period, splits a payable among cost centres and mixes in
// the cashier's expenses. Each test seeds its own rows, types the dates as a user would, exports,
// and reads the result back from the worksheet, the PDF or the on-screen grid. One screen serves a
// whole test, so the boxes filled in earlier still apply to later exports, and the order of the
// steps matters.
class DespesasTest : public reports_test::RelatorioTest {};

TEST_F(DespesasTest, PayablesApportionedToTheirCostCentres) {
  // The rent is split 60/40 between two cost centres; the energy bill is
  // paid in December; another company's payable stays out.
  Executar(R"(
    INSERT INTO CENTROCUSTO (CODIGO, DESCRICAO) VALUES (1, 'PISTA'), (2, 'LOJA');
    INSERT INTO DESPESAS (CODIGO, DESCRICAO, GRUPO, TIPO) VALUES (1, 'ALUGUEL', 'DESPESAS', 'FIXA'),
      (2, 'ENERGIA', 'DESPESAS', 'VARIÁVEL');
    INSERT INTO DESPESAS_MOVIMENTO (ID, COD_DESPESA, DATA, DATA_PAG, VALOR, REFERENCIA, NOME, TIPO, GRUPO, ID_CONTRIBUINTE) VALUES
      (1, 1, '2026-11-05', '2026-11-05', 1000.00, 'ALUGUEL NOV', 'IMOBILIARIA', 'FIXA', 'DESPESAS', 1),
      (2, 2, '2026-11-20', '2026-12-02', 300.00, 'CONTA NOV', 'COPEL', 'VARIÁVEL', 'DESPESAS', 1),
      (3, 2, '2026-11-20', NULL, 99.00, 'OUTRA', 'COPEL', 'VARIÁVEL', 'DESPESAS', 2);
    INSERT INTO DESPESAS_RATEIO (COD_CC, COD_DESPESA, PERCENTUAL) VALUES (1, 1, 60), (2, 1, 40);
    INSERT INTO CF_DESPESAS (ID, ID_CAIXA, DATA, VALOR, HISTORICO, TIPO, ID_CONTRIBUINTE) VALUES
      (1, 10, '2026-11-30 22:00:00', 20.00, 'LANCHE', 'DESPESA', 1)
  )");
  SeguirChaves("DESPESAS_MOVIMENTO");
  reports::TFrmRelDespesas tela(Dm());
  tela.show();
  // The date boxes start empty and are filled by keystrokes, digits only, day first: 01112026 is
  // 01/11/2026.
  QTest::keyClicks(tela.DataInicial, "01112026");
  QTest::keyClicks(tela.DataFinal, "30112026");
  tela.btnExportarPDF->click();
  tela.btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela.ArquivoPdf());
  // The grand total is 1000.00 + 300.00. The rent has two apportionment rows but counts once;
  // adding its value per row would give 2.300,00.
  for (const char* esperado : {"RELATÓRIO DE DESPESAS", "Período de 01/11/2026 até 30/11/2026", "Despesa ALUGUEL",
                               "TOTAL POR DESPESA:", "TOTAL GERAL", "1.300,00"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  auto planilha = LerPlanilha(tela.ArquivoExcel());
  EsperaTitulos(tela, planilha);
  // ENERGIA has no apportionment, so it keeps a single row under NENHUM with its full 300. The
  // rent gives one row per cost centre: 60% and 40% of 1000.
  EXPECT_EQ(Coluna(planilha, "Centro de custo"), (Textos{"PISTA", "LOJA", "NENHUM"}));
  EXPECT_EQ(Coluna(planilha, "Valor rateado"), (Textos{"600", "400", "300"}));
  // The grid shows money with its cents, whatever type the database gave.
  EXPECT_EQ(reports_test::ColunaDaGrade(tela, "Valor rateado"), (Textos{"600,00", "400,00", "300,00"}));
  // The expense's own value is repeated on each of its split rows, so this column cannot be
  // summed; the apportioned one can.
  EXPECT_EQ(reports_test::ColunaDaGrade(tela, "Valor da despesa"), (Textos{"1.000,00", "1.000,00", "300,00"}));

  // Index 2 keeps the paid payables and moves the period to the payment date, which puts the
  // energy bill, paid on 2 December, outside it.
  tela.cbxSituacao->setCurrentIndex(2);
  tela.chkDespesaPDV->setChecked(true);
  tela.btnExcel->click();
  planilha = LerPlanilha(tela.ArquivoExcel());
  EsperaTitulos(tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Despesa"), (Textos{"ALUGUEL", "ALUGUEL", "LANÇAMENTOS NO PDV"}))
      << "paid ones by their payment day: the energy bill was paid in December";
  // 600 + 400 of the rent and 20 from the cashier, whose expense of the last evening is still in
  // the period.
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Valor rateado"), 1020);

  tela.editDespesa->setText("2");
  // The lookup hangs on editingFinished, which setText does not emit. Code 2 is ENERGIA,
  // registered as VARIÁVEL.
  emit tela.editDespesa->editingFinished();
  EXPECT_EQ(tela.editTIpo->currentText().toStdString(), "VARIÁVEL") << "the type presets its kind";
  tela.editDespesa->setText("9");
  emit tela.editDespesa->editingFinished();
  EXPECT_EQ(mensagens_.Texts().back(), "Despesa não encontrada.");
}

// The boxes start empty; without both dates there is no period, for the
// payables and the cashier expenses alike.
TEST_F(DespesasTest, WithoutBothDatesThereIsNoPeriod) {
  // The rows fall in three different months, so each way of applying a date would leave a
  // different set of references.
  Executar(R"(
    INSERT INTO DESPESAS (CODIGO, DESCRICAO, GRUPO, TIPO) VALUES (1, 'ALUGUEL', 'DESPESAS', 'FIXA');
    INSERT INTO DESPESAS_MOVIMENTO (ID, COD_DESPESA, DATA, VALOR, REFERENCIA, NOME, TIPO, GRUPO, ID_CONTRIBUINTE) VALUES
      (1, 1, '2026-10-05', 1000.00, 'ALUGUEL OUT', 'IMOBILIARIA', 'FIXA', 'DESPESAS', 1),
      (2, 1, '2026-11-05', 1000.00, 'ALUGUEL NOV', 'IMOBILIARIA', 'FIXA', 'DESPESAS', 1);
    INSERT INTO CF_DESPESAS (ID, ID_CAIXA, DATA, VALOR, HISTORICO, TIPO, ID_CONTRIBUINTE) VALUES
      (1, 10, '2026-09-30 22:00:00', 20.00, 'LANCHE', 'DESPESA', 1)
  )");
  reports::TFrmRelDespesas tela(Dm());
  tela.show();
  rtl::TDateTime data;
  // LerData returns false for a box without a date, so data is not meant to be used here.
  EXPECT_FALSE(ui::LerData(*tela.DataInicial, data));
  EXPECT_FALSE(ui::LerData(*tela.DataFinal, data));
  tela.chkDespesaPDV->setChecked(true);
  // Exports again on each call, so every comparison sees the boxes as they stand at that moment.
  const auto referencias = [&tela] {
    tela.btnExcel->click();
    return Coluna(LerPlanilha(tela.ArquivoExcel()), "Referência");
  };
  // The cashier's expense comes after the payables although its September date is the earliest.
  EXPECT_EQ(referencias(), (Textos{"ALUGUEL OUT", "ALUGUEL NOV", "LANCHE"}));
  QTest::keyClicks(tela.DataInicial, "01112026");
  // Used as an open-ended start, 1 November would have dropped the October rent and the September
  // snack.
  EXPECT_EQ(referencias(), (Textos{"ALUGUEL OUT", "ALUGUEL NOV", "LANCHE"})) << "one date alone is no period";
  tela.btnExportarPDF->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  // With no period in force the heading must not print one, even though the first date is filled
  // in.
  EXPECT_EQ(testing_support::PdfText(tela.ArquivoPdf()).find("Período"), std::string::npos);
  QTest::keyClicks(tela.DataFinal, "30112026");
  // The second date completes the period, and it cuts both sources at once: LANCHE goes along with
  // the October rent.
  EXPECT_EQ(referencias(), Textos{"ALUGUEL NOV"});
}

}  // namespace
