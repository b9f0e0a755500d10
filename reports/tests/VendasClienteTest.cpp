// Sales per customer on a seeded month: each identified customer's items per
// sale, read back from the PDF and the XLSX.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include "reports/screens/FrmRelVendasCliente.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using Textos = std::vector<std::string>;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class VendasClienteTest : public reports_test::RelatorioTest {};

// Exports the month to both formats, checks rows and totals, then narrows the same screen to one
// customer and exports again.
TEST_F(VendasClienteTest, EachCustomersItemsPerSale) {
  // Coupon 1 has no flag on its item (counts), coupon 2 no customer, coupon
  // 3 is cancelled; the order is paid on the last evening.
  Executar(R"(
    INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (10, 1, '2026-11-01', 1);
    INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (1, 1, 'TRANSPORTES ALFA'), (2, 1, 'BETA LTDA');
    INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, CANCELADO, ID_CLIENTE) VALUES
      (1, 'S1', 10, '2026-11-05', 'N', 1), (2, 'S1', 10, '2026-11-05', NULL, NULL), (3, 'S1', 10, '2026-11-06', 'S', 1);
    INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, DESCRICAO, QTD, VALOR, VALOR_LIQ, CANCELADO) VALUES
      (1, 'S1', 1, 7, 'FILTRO', 1, 30.00, 30.00, NULL), (1, 'S1', 2, 8, 'PALHETA', 2, 10.00, 20.00, 'N'),
      (2, 'S1', 1, 7, 'FILTRO', 1, 30.00, 30.00, NULL), (3, 'S1', 1, 7, 'FILTRO', 5, 30.00, 150.00, NULL);
    INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, DATA_PAG, ID_CLIENTE, ID_CONTRIBUINTE) VALUES
      (9, 'P', '2026-11-30 21:00:00', 2, 1);
    INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, DESCRICAO, QTD, VALOR, TOTAL, ID_CONTRIBUINTE) VALUES
      (9, 'P', 1, 8, 'PALHETA', 3, 10.00, 27.00, 1)
  )");
  reports::TFrmRelVendasCliente tela(Dm());
  tela.show();
  tela.Data1->setDate(QDate(2026, 11, 1));
  // The order was paid at 21:00 on this day, so the totals below hold only if the end date covers
  // the whole day.
  tela.data2->setDate(QDate(2026, 11, 30));
  tela.btnExportarPDF->click();
  tela.btnExcel->click();
  // The text after << is evaluated only on failure, when there is at least one message for front()
  // to return.
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela.ArquivoPdf());
  for (const char* esperado : {"Relatório de Vendas por Cliente de 01/11/2026 a 30/11/2026", "Cliente 1 TRANSPORTES ALFA",
                               "Sequencial da Venda: 1 CUPOM", "Sequencial da Venda: 9 PEDIDO", "TOTAL POR VENDA",
                               "TOTAL POR CLIENTE", "TOTAL GERAL", "77,00"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  const auto planilha = LerPlanilha(tela.ArquivoExcel());
  EsperaTitulos(tela, planilha);
  // One row per item: the two of coupon 1, then the single item of order 9. Coupon 2 has no
  // customer and coupon 3 is cancelled.
  EXPECT_EQ(Coluna(planilha, "Cliente"), (Textos{"TRANSPORTES ALFA", "TRANSPORTES ALFA", "BETA LTDA"}));
  // 30.00 + 20.00 from coupon 1 and 27.00 from the order. The order's item is 3 x 10.00 with a
  // TOTAL of 27.00, so a sum of quantity times price would give 80.
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Valor líquido"), 77);

  // Customer 2 has only order 9, so a single PEDIDO row must remain. The workbook is read again
  // because the click exports it anew.
  tela.EditCliente->setText("2");
  tela.btnExcel->click();
  EXPECT_EQ(Coluna(LerPlanilha(tela.ArquivoExcel()), "Tipo"), Textos{"PEDIDO"});
}

}  // namespace
