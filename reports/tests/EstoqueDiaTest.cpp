// The stock of one day: fuels from the fuel book, other products from the
// daily snapshot, read back from the PDF and the XLSX.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include "reports/screens/FrmRelEstoqueDia.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using Textos = std::vector<std::string>;

class EstoqueDiaTest : public reports_test::RelatorioTest {};

TEST_F(EstoqueDiaTest, FuelBookAndSnapshotOfTheDay) {
  // Two variants of the shirt with the same quantity and price are two
  // lines; the soap's stock is negative; the diesel's page is another
  // company's and the other day's snapshot is not this day's.
  Executar(R"(
    INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO) VALUES (1, 'GASOLINA', '2'), (2, 'DIESEL', '2'), (5, 'CAMISETA', '0'),
      (6, 'SABAO', NULL);
    INSERT INTO LMC (CODIGO_LMC, PRODUTO, DATA, ESTOQUEFECHAMENTO, ID_CONTRIBUINTE) VALUES
      (1, 1, '2026-11-10 00:00:00', 1000, 1), (2, 2, '2026-11-10 00:00:00', 500, 2), (3, 1, '2026-11-09', 1200, 1);
    INSERT INTO PRODUTOS_MES (DATA, ID_PRODUTO, COD_GRADE, QTD_ESTOQUE, VALOR_VENDA, VALOR_CUSTO) VALUES
      ('2026-11-10', 5, 'P', 2, 50.00, 20.00), ('2026-11-10', 5, 'M', 2, 50.00, 20.00),
      ('2026-11-10', 6, '0', -3, 4.00, 2.00), ('2026-11-09', 6, '0', 7, 4.00, 2.00);
    INSERT INTO CF_CUPOM (COO, SERIAL, DATA_MOVIMENTO, CANCELADO) VALUES (1, 'S1', '2026-11-10', NULL);
    INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR, VL_CUSTO, VALOR_LIQ) VALUES
      (1, 'S1', 1, 1, 10, 6.00, 5.00, 60.00)
  )");
  reports::TfrmRelEstoqueDia tela(Dm());
  tela.show();
  tela.Dia->setDate(QDate(2026, 11, 10));
  tela.btnExportarPDF->click();
  tela.btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela.ArquivoPdf());
  for (const char* esperado : {"RELATÓRIO DE ESTOQUE DIA 10/11/2026 SOMA POR VENDA", "Tipo: COMBUSTIVEL",
                               "Tipo: PRODUTOS", "TOTAIS", "6.000,00", "188,00"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  auto planilha = LerPlanilha(tela.ArquivoExcel());
  EsperaTitulos(tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Código"), (Textos{"1", "5", "5", "6"}));
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Total"), 6000 + 100 + 100 - 12);

  tela.cbxOrdem->setCurrentIndex(1);
  tela.chkZeraEstoque->setChecked(true);
  tela.btnExcel->click();
  planilha = LerPlanilha(tela.ArquivoExcel());
  EsperaTitulos(tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Estoque"), (Textos{"1000", "2", "2", "0"})) << "fuels are never zeroed";
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Total"), 5000 + 40 + 40);
}

}  // namespace
