// The accounting stock movement of a seeded month: each product's opening
// snapshot, purchases, transfers, sales and final stock, and the sales at
// average cost and price, read back from the PDF and the XLSX.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include "reports/screens/FrmRelEstoqueContabil.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using reports_test::TPlanilha;

// Builds a month of stock movement for two selling products and surrounds it with rows that must
// not count, then checks the accounting stock report against hand-made sums. SetUp seeds, Abrir
// opens the screen on November, and Planilha exports the worksheet and returns it for Valor to
// pick single cells. The tests switch the source of the sales and the layout on the same screen.
// The cost, sales and stock figures share one seed, so an altered quantity shows up in several
// expectations.
class EstoqueContabilTest : public reports_test::RelatorioTest {
protected:
  // Only the snapshot of the period's first day may open the month: water starts at 20, not at the
  // 77 of 31 October. ENTRADA decides where a purchase arrives; the water has none and is treated
  // as entering the store.
  void SetUp() override {
    RelatorioTest::SetUp();
    // Water enters the store, juice the warehouse; what must not count: a
    // cancelled item and coupon, another company's coupon and purchase, a
    // fuel, and products without movement (4, 5).
    Executar(R"(
      INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (10, 1, '2026-11-01', 1), (20, 1, '2026-11-01', 2);
      INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (7, 'BEBIDAS');
      INSERT INTO GRUPOS (CODIGO, DESCRICAO, ID_PAI) VALUES (71, 'AGUAS', 7), (72, 'SUCOS', 7);
      INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO, ENTRADA, ID_GRUPO_GERAL, ID_GRUPO, VALOR_VENDA, INATIVO) VALUES
        (1, 'AGUA', '0', NULL, 7, 71, 3.00, NULL), (2, 'SUCO', '0', 'DEPOSITO', 7, 72, 6.00, NULL),
        (3, 'GASOLINA', '2', NULL, NULL, NULL, 6.29, NULL), (4, 'PARADO', '0', NULL, 7, 71, 1.00, NULL),
        (5, 'CHOCOLATE', '0', 'LOJA', 7, 72, 4.00, 'S');
      INSERT INTO PRODUTOS_MES (DATA, ID_PRODUTO, COD_GRADE, QTD_ESTOQUE) VALUES ('2026-11-01', 1, '0', 20),
        ('2026-11-01', 2, '0', 10), ('2026-10-31', 1, '0', 77);
      INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, CANCELADO) VALUES
        (1, 'S1', 10, '2026-11-05', NULL), (2, 'S1', 20, '2026-11-05', NULL), (3, 'S1', 10, '2026-11-10', 'S'),
        (4, 'S1', 10, '2026-11-12', NULL);
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR_LIQ, VL_CUSTO, CANCELADO) VALUES
        (1, 'S1', 1, 1, 4, 12.00, 1.00, NULL), (1, 'S1', 2, 2, 2, 12.00, 3.00, 'N'), (1, 'S1', 3, 1, 100, 300.00, 1.00, 'S'),
        (2, 'S1', 1, 1, 50, 150.00, 1.00, NULL), (3, 'S1', 1, 1, 9, 27.00, 1.00, NULL), (4, 'S1', 1, 3, 30, 188.70, 5.00, NULL);
      INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, DATA_PAG, ID_CONTRIBUINTE) VALUES (1, 'P', '2026-11-30 20:00:00', 1);
      INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, QTD, VALOR, TOTAL, VL_CUSTO, ID_CONTRIBUINTE) VALUES
        (1, 'P', 1, 1, 2, 3.50, 7.00, 1.20, 1);
      INSERT INTO TNOTA (HANDLE, CTIPONFE, DDATAENTSAIDA, ID_CONTRIBUINTE) VALUES
        (10, '2', '2026-11-03 09:00:00', 1), (11, '2', '2026-11-03 09:00:00', 2);
      INSERT INTO TNOTAITEM (HANDLE, TNOTA, FK_PRODUTO, NQTDECOMERCIALIZADA, ID_CONTRIBUINTE) VALUES
        (1, 10, 1, 24, 1), (2, 10, 2, 12, 1), (3, 11, 1, 99, 2);
      INSERT INTO PRODUTOS_TRANSF (DATA, ID_PRODUTO, QTD_TRANSF, ORIGEM, DESTINO) VALUES
        ('2026-11-04 10:00:00', 2, 5, 'DEPOSITO', 'LOJA'), ('2026-11-04 10:00:00', 1, 3, 'LOJA', 'DEPOSITO');
      INSERT INTO VENDAS_POSTO (ID_CONTRIBUINTE, DATA, ID_PRODUTO, QTD, TOTAL) VALUES
        (1, '2026-11-20 08:00:00', 1, 5, 15.00), (2, '2026-11-20 08:00:00', 1, 40, 120.00)
    )");
  }

  // The period is set after show(), so it does not depend on the dates the screen opens with.
  std::unique_ptr<reports::TFrmRelEstoqueContabil> Abrir() {
    auto tela = std::make_unique<reports::TFrmRelEstoqueContabil>(Dm());
    tela->show();
    tela->Data1->setDate(QDate(2026, 11, 1));
    tela->data2->setDate(QDate(2026, 11, 30));
    return tela;
  }

  // Expects no message since the test began, not just from this click, so a complaint from an
  // earlier export is caught here too.
  TPlanilha Planilha(reports::TFrmRelEstoqueContabil& tela) {
    tela.btnExcel->click();
    EXPECT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
    const TPlanilha planilha = LerPlanilha(tela.ArquivoExcel());
    EsperaTitulos(tela, planilha);
    return planilha;
  }
};

// The row is zero-based in the order of the sheet. A missing row makes at() throw, which is why
// the tests assert the list of products before reading cells by position.
double Valor(const TPlanilha& p, const std::string& coluna, std::size_t linha) {
  return std::stod(Coluna(p, coluna).at(linha));
}

TEST_F(EstoqueContabilTest, EachProductsMovementFromCouponsAndOrders) {
  auto tela = Abrir();
  tela->btnExportarPDF->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  // The money is the grand total of cost, sales and profit. Cost: water 4 * 1.00 + 2 * 1.20 = 6.40
  // and juice 2 * 3.00 = 6.00, together 12.40. Sales: 12 + 7 + 12 = 31.00, which leaves 18.60.
  for (const char* esperado : {"Relatório Estoque Contábil de 01/11/2026 até 30/11/2026", "Grupo: BEBIDAS",
                               "Sub-Grupo: AGUAS", "Total por Grupo", "Total Geral", "12,40", "31,00", "18,60",
                               "Quantide Geral: 2"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;

  const TPlanilha p = Planilha(*tela);
  ASSERT_EQ(Coluna(p, "Descrição"), (std::vector<std::string>{"AGUA", "SUCO"}));
  // Water: 20 at the start + 24 bought - 6 sold - 3 sent to the warehouse.
  EXPECT_DOUBLE_EQ(Valor(p, "Compras", 0), 24);
  // 4 on the coupon and 2 on the order. The cancelled item of 100, the cancelled coupon's 9 and
  // the other company's 50 are each large enough to show if they slipped in.
  EXPECT_DOUBLE_EQ(Valor(p, "Vendas", 0), 6);
  EXPECT_DOUBLE_EQ(Valor(p, "Estoque", 0), 35);
  // The plain average of the coupon's unit price 3.00 and the order's 3.50. Weighted by quantity
  // it would be 19 / 6, about 3.17. The average cost below follows the same rule: (1.00 + 1.20) /
  // 2.
  EXPECT_DOUBLE_EQ(Valor(p, "Valor de venda", 0), 3.25);
  EXPECT_NEAR(Valor(p, "Custo médio", 0), 1.10, 1e-9);
  // The margin is measured over the cost, not over the price: 2.15 / 1.10 is about 195.45%.
  EXPECT_NEAR(Valor(p, "Margem %", 0), (3.25 - 1.10) * 100 / 1.10, 1e-6);
  // Juice enters the warehouse: its purchase stays out, the transfer in counts.
  EXPECT_DOUBLE_EQ(Valor(p, "Compras", 1), 0);
  // 10 at the start - 2 sold + 5 received from the warehouse; the 12 bought are not added.
  EXPECT_DOUBLE_EQ(Valor(p, "Estoque", 1), 13);
  // Sold at 6.00 and costing 3.00, the juice earns its cost once over.
  EXPECT_DOUBLE_EQ(Valor(p, "Margem %", 1), 100);
  EXPECT_DOUBLE_EQ(SomaColuna(p, "Custo das vendas"), 12.40);
  EXPECT_DOUBLE_EQ(SomaColuna(p, "Valor das vendas"), 31.00);
  EXPECT_DOUBLE_EQ(SomaColuna(p, "Lucro"), 18.60);

  // Adds PARADO and the inactive CHOCOLATE to the two that moved. GASOLINA sold 30 on a valid
  // coupon and is still left out.
  tela->CheckImprimeTudo->setChecked(true);
  EXPECT_EQ(Coluna(Planilha(*tela), "Código").size(), 4u) << "inactive and still products too; never a fuel";
}

TEST_F(EstoqueContabilTest, WorksheetSalesAndTheSimpleReport) {
  auto tela = Abrir();
  // Index 1 takes the sold quantities and values from VENDAS_POSTO. The juice has no row there and
  // drops out, although it was transferred in the month.
  tela->opRef->setCurrentIndex(1);
  const TPlanilha p = Planilha(*tela);
  ASSERT_EQ(Coluna(p, "Descrição"), std::vector<std::string>{"AGUA"});
  EXPECT_DOUBLE_EQ(Valor(p, "Vendas", 0), 5);
  EXPECT_DOUBLE_EQ(Valor(p, "Valor das vendas", 0), 15);
  EXPECT_DOUBLE_EQ(Valor(p, "Custo das vendas", 0), 6.40) << "the cost still comes from coupons and orders";
  // 20 + 24 - 5 - 3: the worksheet's 5 sold replace the 6 of coupons and orders in the balance as
  // well.
  EXPECT_DOUBLE_EQ(Valor(p, "Estoque", 0), 36);

  // The source goes back to coupons and orders before the layout changes, so the simple report
  // must repeat the 31,00 of the full one.
  tela->opRef->setCurrentIndex(0);
  tela->OpTipo->setCurrentIndex(1);
  tela->btnExportarPDF->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  for (const char* esperado : {"Relatório Estoque Contábil Simples de 01/11/2026 até 30/11/2026", "BEBIDAS AGUAS",
                               "BEBIDAS SUCOS", "Total Geral", "31,00", "Quantide Geral: 2"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  // The summary names its sums on the line over them.
  const std::size_t rotulos = pdf.find("R$ TOTAL CUSTO");
  // Fatal, because the position is used below to cut out the line.
  ASSERT_NE(rotulos, std::string::npos) << pdf;
  // Cuts out the whole line holding the label: from just after the previous line break to the next
  // one. With no earlier break rfind gives npos, and adding 1 wraps to 0, the start of the text.
  const std::size_t inicio = pdf.rfind('\n', rotulos) + 1;
  const std::size_t fim = pdf.find('\n', rotulos);
  const std::string linha = pdf.substr(inicio, fim - inicio);
  EXPECT_NE(linha.find("R$ TOTAL VENDA"), std::string::npos) << linha;
  EXPECT_NE(linha.find("R$ TOTAL LUCRO"), std::string::npos) << linha;
  // The line right after the labels must begin with Total Geral (11 characters), so that the
  // labels stand directly over the sums they name.
  EXPECT_EQ(pdf.compare(fim + 1, 11, "Total Geral"), 0) << pdf;
}

}  // namespace
