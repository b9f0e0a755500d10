// Seller commissions on a seeded month: exchanges deducted once per sale and
// shared among its sellers, the commission on the net, read back from the
// PDF and the XLSX of each layout.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "reports/screens/FrmRelComissaoOS.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using reports_test::TPlanilha;
using Textos = std::vector<std::string>;

// Seeds one November of sales whose commissions can be worked out by hand, then drives the
// commission screen as a user would: choose the period and layout, press an export button, read
// the file back. SetUp fills the tables before each test, Abrir hands over a screen set to that
// month, and Planilha and Pdf export and parse what the screen wrote. The expected figures hang on
// the seeded rows, so changing an amount there moves literals in several tests. Settings are
// changed on the same open screen between exports and stay in force until the test undoes them.
class ComissaoTest : public reports_test::RelatorioTest {
protected:
  // Worked through: order 1 sells 200.00 with 50.00 of exchange, so 25.00 falls on each seller.
  // Coupon 1 sells 140.00 with 14.00 of exchange: 40/140 of it, 4.00, falls on ANA's oil and 10.00
  // on the fuel. ANA nets 190.00 - 29.00 = 161.00 and BRUNO 100.00 - 25.00 = 75.00.
  void SetUp() override {
    RelatorioTest::SetUp();
    // Order 1: ANA's oil and BRUNO's service, 50.00 of it paid with a credit
    // note; order 2 paid on the last evening; the coupon's fuel earns no
    // commission but takes its share of the coupon's exchange. Left out: an
    // order that became a note, a cancelled order, another company's, a
    // cancelled coupon.
    Executar(R"(
      INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (10, 1, '2026-11-01', 1);
      INSERT INTO VENDEDOR (ID, NOME, COMISSAO) VALUES (1, 'ANA', 0), (2, 'BRUNO', 10);
      INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO, COMISSAO) VALUES (1, 'OLEO 1L', '0', 5), (2, 'TROCA DE OLEO', '3', 20),
        (3, 'GASOLINA', '2', 50);
      INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, DATA_PAG, DATA_EMISSAO, CANCELADO, ID_CONTRIBUINTE) VALUES
        (1, 'P', '2026-11-10 10:00:00', NULL, NULL, 1), (2, 'P', '2026-11-30 21:00:00', NULL, 'N', 1),
        (3, 'P', '2026-11-11 10:00:00', '2026-11-11 11:00:00', NULL, 1), (4, 'P', '2026-11-12 10:00:00', NULL, 'S', 1),
        (5, 'P', '2026-11-12 10:00:00', NULL, NULL, 2);
      INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, DESCRICAO, QTD, VALOR, TOTAL, TIPO_PRODUTO,
                                  ID_VENDEDOR, ID_CONTRIBUINTE) VALUES
        (1, 'P', 1, 1, 'OLEO', 2, 50.00, 100.00, '0', 1, 1), (1, 'P', 2, 2, 'SERVICO', 1, 100.00, 100.00, '3', 2, 1),
        (2, 'P', 1, 1, 'OLEO', 1, 50.00, 50.00, '0', 1, 1), (3, 'P', 1, 1, 'OLEO', 9, 50.00, 450.00, '0', 1, 1),
        (4, 'P', 1, 1, 'OLEO', 9, 50.00, 450.00, '0', 1, 1), (5, 'P', 1, 1, 'OLEO', 9, 50.00, 450.00, '0', 1, 1);
      INSERT INTO QX_PEDIDO_FPG (ID, TIPO_PEDIDO, ITEM, DESCRICAO, VALOR) VALUES
        (1, 'P', 1, 'DINHEIRO', 150.00), (1, 'P', 2, 'Nota de Crédito', 50.00), (2, 'P', 1, 'DINHEIRO', 50.00);
      INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, CANCELADO) VALUES
        (1, 'S1', 10, '2026-11-15', NULL), (2, 'S1', 10, '2026-11-16', 'S');
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR, VALOR_LIQ, ID_VENDEDOR) VALUES
        (1, 'S1', 1, 1, 1, 40.00, 40.00, 1), (1, 'S1', 2, 3, 16, 6.25, 100.00, 1), (2, 'S1', 1, 1, 5, 40.00, 200.00, 1);
      INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, DESCRICAO, VALOR) VALUES (1, 'S1', 1, 'NOTA', 14.00),
        (1, 'S1', 2, 'DINHEIRO', 126.00)
    )");
  }

  // The index picks the layout: 0 is per product, 1 per seller, 2 per sale. The period is set
  // after show(), so the test's dates stand whatever the screen fills in on opening. The caller
  // owns the screen.
  std::unique_ptr<reports::TFrmRelComissaoOS> Abrir(int opcao) {
    auto tela = std::make_unique<reports::TFrmRelComissaoOS>(Dm());
    tela->show();
    tela->Data1->setDate(QDate(2026, 11, 1));
    tela->data2->setDate(QDate(2026, 11, 30));
    tela->opRel->setCurrentIndex(opcao);
    return tela;
  }

  // Compares the number of messages before and after the click instead of asking for none, because
  // the filter test has already provoked one when it exports. The titles are checked on every
  // export, so each layout and filter is covered without a separate test.
  TPlanilha Planilha(reports::TFrmRelComissaoOS& tela) {
    const std::size_t antes = mensagens_.Messages().size();
    tela.btnExcel->click();
    EXPECT_EQ(mensagens_.Messages().size(), antes) << mensagens_.Texts().back();
    const TPlanilha planilha = LerPlanilha(tela.ArquivoExcel());
    EsperaTitulos(tela, planilha);
    return planilha;
  }

  // Stricter than Planilha: it expects no message since the test began, so it must run before a
  // step that provokes one.
  std::string Pdf(reports::TFrmRelComissaoOS& tela) {
    tela.btnExportarPDF->click();
    EXPECT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
    return testing_support::PdfText(tela.ArquivoPdf());
  }
};

// The numbers of a column, for sums of money that carry binary fractions.
std::vector<double> Numeros(const TPlanilha& p, const std::string& coluna) {
  // Rounding to cents and dividing by 100 gives the same double as the literal in the test, so
  // whole vectors can be compared with EXPECT_EQ. A cell that is not a number makes std::stod
  // throw and fails the test.
  std::vector<double> v;
  for (const std::string& t : Coluna(p, coluna)) v.push_back(std::round(std::stod(t) * 100) / 100);
  return v;
}

using reports_test::EsperaTextos;

TEST_F(ComissaoTest, PerSellerOnTheNetOfTheExchanges) {
  auto tela = Abrir(1);
  // The last three amounts are the grand totals: exchanges 29 + 25, net 161 + 75, commission 8.05
  // + 7.50.
  EsperaTextos(Pdf(*tela), {"Relatório de Comissão de vendas Simples de 01/11/2026 até 30/11/2026",
                            "12.345.678/0001-90-POSTO TRUMO LTDA", "ANA", "BRUNO", "TOTAL GERAL", "54,00", "236,00",
                            "15,55"});
  const TPlanilha p = Planilha(*tela);
  EXPECT_EQ(Coluna(p, "Vendedor"), (Textos{"ANA", "BRUNO"}));
  // Deducting the 50.00 once per item instead of once per order would charge each seller the whole
  // note.
  EXPECT_EQ(Numeros(p, "Trocas"), (std::vector<double>{29, 25})) << "each sale's exchange once, shared by value";
  EXPECT_EQ(Numeros(p, "Total"), (std::vector<double>{161, 75}));
  // ANA's own rate is 0, so the oil's 5% applies: 161 * 0.05 = 8.05. BRUNO's own 10% wins over the
  // service's 20%: 75 * 0.10 = 7.50.
  EXPECT_EQ(Numeros(p, "Comissão"), (std::vector<double>{8.05, 7.5})) << "ANA at the product's rate, BRUNO at his own";
  EXPECT_DOUBLE_EQ(SomaColuna(p, "Venda bruta"), 290);

  // Ticking the box leaves the coupons out: ANA drops to 150 - 25 = 125 net, and 5% of that is
  // 6.25. BRUNO sold nothing on a coupon and keeps his figure.
  tela->chkCupom->setChecked(true);
  const TPlanilha semCupons = Planilha(*tela);
  EXPECT_EQ(Numeros(semCupons, "Comissão"), (std::vector<double>{6.25, 7.5}));
}

TEST_F(ComissaoTest, PerProductAndPerSale) {
  auto tela = Abrir(0);
  EsperaTextos(Pdf(*tela), {"Relatório de Comissão de vendas de 01/11/2026 até 30/11/2026", "VENDEDOR ANA",
                            "OLEO 1L", "TOTAL POR VENDEDOR", "8,05", "TOTAL GERAL", "15,55"});
  TPlanilha p = Planilha(*tela);
  // The names come from the product's registration, not from the order item, which says only OLEO.
  // The fuel gets no row.
  EXPECT_EQ(Coluna(p, "Produto"), (Textos{"OLEO 1L", "TROCA DE OLEO"}));
  EXPECT_EQ(Numeros(p, "Total"), (std::vector<double>{161, 75}));

  tela->opRel->setCurrentIndex(2);
  p = Planilha(*tela);
  // Rows run by seller, then by day: ANA's order 1, coupon and order 2, then BRUNO's part of order
  // 1. The shared order thus appears twice, each time with only that seller's net of 75.
  EXPECT_EQ(Coluna(p, "Nº pedido"), (Textos{"1", "", "2", "1"})) << "the coupon has no order";
  EXPECT_EQ(Numeros(p, "Total da OS"), (std::vector<double>{75, 36, 50, 75}));
  EXPECT_EQ(Numeros(p, "Comissão serviços"), (std::vector<double>{0, 0, 0, 7.5}));
  EXPECT_NEAR(SomaColuna(p, "Total da comissão"), 15.55, 1e-9);
}

TEST_F(ComissaoTest, FiltersChooseTheItems) {
  auto tela = Abrir(1);
  tela->EditVendedor->setText("9");
  // setText does not emit editingFinished, so the test emits it to run the seller lookup. Code 9
  // is not seeded: the screen reports it and empties the box, which leaves no filter behind.
  emit tela->EditVendedor->editingFinished();
  EXPECT_EQ(mensagens_.Texts(), Textos{"Vendedor não encontrado."});
  EXPECT_TRUE(tela->EditVendedor->text().isEmpty());
  tela->EditVendedor->setText("2");
  EXPECT_EQ(Coluna(Planilha(*tela), "Vendedor"), Textos{"BRUNO"});
  // The seller filter is cleared first, so that BRUNO comes back through the product text alone.
  // Lower-case "troca" has to match TROCA DE OLEO.
  tela->EditVendedor->clear();
  tela->eDITprODUTO->setText("troca");
  EXPECT_EQ(Coluna(Planilha(*tela), "Vendedor"), Textos{"BRUNO"});
  // The same text now excludes: BRUNO sold nothing but the matching service and disappears, while
  // ANA's oil remains.
  tela->chkNaoContem->setChecked(true);
  EXPECT_EQ(Coluna(Planilha(*tela), "Vendedor"), Textos{"ANA"});
}

}  // namespace
