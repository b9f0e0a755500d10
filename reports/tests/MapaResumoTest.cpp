// The ECF summary map of a seeded month: each printer's reductions with its
// day's coupon totals by tax situation, empty coupon columns on a day
// without coupons, cancellations empty rather than 0 when there are none,
// and one printer chosen; read back from the PDF and the XLSX.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include "reports/screens/FrmRelMapaResumo.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using Textos = std::vector<std::string>;

class MapaResumoTest : public reports_test::RelatorioTest {
protected:
  void SetUp() override {
    RelatorioTest::SetUp();
    // SER1 on the 4th: 101 taxed at 17 % (100, surcharges 2 + 1), substituted
    // 50, exempt 20, not taxed 10 and a cancelled line of 30 with discounts
    // 3 + 1; the cancelled coupon 102; 103 taxed at 12 % (25). SER2 on the
    // 4th: 80 at 17 %. SER1 on the 5th has a reduction and no coupon; the
    // reduction of February is outside the month.
    Executar(R"(
      UPDATE CONTRIBUINTE SET CIDADE = 'CAMPINAS', UF = 'SP', CNPJ = '11444777000161', RESPONSAVEL = 'JOÃO',
        QUALIFICACAO_RESP = 'GERENTE' WHERE ID = 1;
      INSERT INTO ECF (SERIAL, ECF_CAIXA) VALUES ('SER1', 1), ('SER2', 2);
      INSERT INTO CF_RZ (SERIAL, DATA_MOVIMENTO, CRZ, COO_FINAL, VENDABRUTA, GT_INICIAL, GT_FINAL) VALUES
        ('SER1', '2024-03-04', 10, 105, 300, 1000, 1300), ('SER2', '2024-03-04', 5, 201, 80, 500, 580),
        ('SER1', '2024-03-05', 11, 110, 50, 1300, 1350), ('SER1', '2024-02-28', 9, 99, 999, 1, 2);
      INSERT INTO CF_CUPOM (COO, SERIAL, DATA_MOVIMENTO, CANCELADO) VALUES
        (101, 'SER1', '2024-03-04', 'N'), (102, 'SER1', '2024-03-04', 'S'), (103, 'SER1', '2024-03-04', NULL),
        (200, 'SER2', '2024-03-04', NULL), (90, 'SER1', '2024-02-28', NULL);
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, STB, ALIQ, VALOR_LIQ, ACRESCIMO, ACRESCIMO_RAT, DESCONTO,
        DESCONTO_RAT, CANCELADO) VALUES
        (101, 'SER1', 1, 'T', 17, 100, 2, 1, NULL, NULL, 'N'), (101, 'SER1', 2, 'F', 0, 50, NULL, NULL, NULL, NULL, NULL),
        (101, 'SER1', 3, 'I', 0, 20, NULL, NULL, NULL, NULL, NULL), (101, 'SER1', 4, 'N', 0, 10, NULL, NULL, NULL, NULL, NULL),
        (101, 'SER1', 5, 'T', 17, 30, NULL, NULL, 3, 1, 'S'), (102, 'SER1', 1, 'T', 17, 40, NULL, NULL, NULL, NULL, NULL),
        (103, 'SER1', 1, 'T', 12, 25, NULL, NULL, NULL, NULL, NULL), (200, 'SER2', 1, 'T', 17, 80, NULL, NULL, NULL, NULL, NULL),
        (90, 'SER1', 1, 'T', 17, 999, NULL, NULL, NULL, NULL, NULL)
    )");
  }

  std::unique_ptr<reports::TFrmRelMapaResumo> Tela() {
    auto tela = std::make_unique<reports::TFrmRelMapaResumo>(Dm());
    tela->show();
    tela->Data1->setDate(QDate(2024, 3, 1));
    tela->data2->setDate(QDate(2024, 3, 31));
    return tela;
  }
};

TEST_F(MapaResumoTest, ReductionsWithTheDaysCouponsBySituation) {
  auto tela = Tela();
  EXPECT_EQ(tela->cbxECF->count(), 3);  // empty, SER1, SER2
  tela->btnExportarPDF->click();
  tela->btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();

  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Nº de série do ECF"), (Textos{"SER1", "SER2", "SER1"}));
  EXPECT_EQ(Coluna(planilha, "COO inicial"), (Textos{"101", "200", ""}));
  EXPECT_EQ(Coluna(planilha, "Cancelamentos"), (Textos{"34", "", ""}));  // 30 + 3 + 1; none elsewhere
  const std::vector<std::pair<const char*, double>> totais{
      {"Movimento do dia", 430}, {"Acréscimo", 3},  {"Cancelamentos", 34},   {"Valor contábil", 285},
      {"Substituição tributária", 50}, {"Isento ou não tributado", 30}, {"17,00 %", 180}, {"Imposto debitado", 30.6}};
  for (const auto& [coluna, total] : totais) EXPECT_NEAR(SomaColuna(planilha, coluna), total, 1e-9) << coluna;

  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  for (const char* esperado :
       {"MAPA RESUMO", "PERÍODO: 01/03/2024 a 31/03/2024", "NOME/RAZÃO SOCIAL:", "MUNICÍPIO: CAMPINAS", "UF: SP",
        "CNPJ / MF: 11444777000161", "000101", "000105", "0010", "001", "1.300,00", "TOTAL", "430,00", "285,00",
        "180,00", "30,60", "34,00", "OBSERVAÇÃO", "RESPONSÁVEL PELO ESTABELECIMENTO", "NOME: JOÃO", "FUNÇÃO: GERENTE"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  EXPECT_EQ(pdf.find("999,00"), std::string::npos);
}

TEST_F(MapaResumoTest, OnePrinterOrNothing) {
  auto tela = Tela();
  tela->cbxECF->setCurrentText("SER2");
  tela->btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Nº de série do ECF"), (Textos{"SER2"}));
  EXPECT_NEAR(SomaColuna(planilha, "Imposto debitado"), 13.6, 1e-9);

  tela->cbxECF->setCurrentText("SER9");
  tela->btnExportarPDF->click();
  EXPECT_TRUE(mensagens_.Saw("Não existe informação para este relatório")) << mensagens_.Texts().size();
}

}  // namespace
