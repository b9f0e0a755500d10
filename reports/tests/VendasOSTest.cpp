// The order desk's sales report on a seeded month: products by kind, the
// sellers less their share of the exchanges, the tenders and the net after
// the credit notes, for the whole period and for one cashier opening.
#include <gtest/gtest.h>

#include <QTest>

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "reports/screens/FrmRelVendasOS.h"
#include "reports/tests/RelatorioTeste.h"
#include "sales/dmpedido.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using Linhas = std::vector<std::string>;

// A test calls CaixaPorTurno first if it wants the opening box, then Abrir, then exports. Ler
// comes last, because the tests read the screen's queries only after a click on the export button
// has run the report.
class VendasOSTest : public reports_test::RelatorioTest {
protected:
  // Order 2 is paid at 21:00 on 30 November, so a period that ended at the start of its last day
  // would lose its 30.00. Number 7 exists on printers S1 and S2, so an order finds its coupon only
  // by COO and SERIAL together. The items say OLEO but the product says OLEO 1L, which shows where
  // the report takes its descriptions from.
  void SetUp() override {
    RelatorioTest::SetUp();
    // Opening 10 (MARIA, open) has order 1 and order 3, which became coupon
    // 7 of printer S1. Order 2 and coupons 8/S1 and 7/S2 belong elsewhere.
    // Left out: the order that became a coupon (its coupon counts), a
    // cancelled order, another company's, a cancelled coupon, December.
    Executar(R"(
      INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (1, 'MARIA'), (2, 'JOAO');
      INSERT INTO CAIXA (ID, ID_USUARIO, DATA, DATA_FECHA, ID_CONTRIBUINTE) VALUES (10, 1, '2026-11-10', NULL, 1),
        (11, 2, '2026-11-11', '2026-11-30', 1);
      INSERT INTO VENDEDOR (ID, NOME, COMISSAO) VALUES (1, 'ANA', 0), (2, 'BRUNO', 10);
      INSERT INTO PRODUTOS (ID, DESCRICAO, TIPO) VALUES (1, 'OLEO 1L', '0'), (2, 'TROCA DE OLEO', '3'),
        (3, 'X-BURGUER', '8'), (4, 'GASOLINA', '2');
      INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, DATA_PAG, DATA_EMISSAO, CANCELADO, ID_CAIXA, COO, SERIAL, ID_CONTRIBUINTE)
      VALUES (1, 'P', '2026-11-10 10:00:00', NULL, NULL, 10, NULL, NULL, 1),
        (2, 'P', '2026-11-30 21:00:00', NULL, 'N', 11, NULL, NULL, 1),
        (3, 'P', '2026-11-11 10:00:00', '2026-11-11 10:01:00', NULL, 10, 7, 'S1', 1),
        (4, 'P', '2026-11-12 10:00:00', NULL, 'S', 10, NULL, NULL, 1),
        (5, 'P', '2026-11-12 10:00:00', NULL, NULL, 10, NULL, NULL, 2),
        (6, 'O', '2026-12-01 08:00:00', NULL, NULL, 10, NULL, NULL, 1);
      INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, DESCRICAO, QTD, VALOR, TOTAL, TIPO_PRODUTO,
                                  ID_VENDEDOR, CANCELADO) VALUES
        (1, 'P', 1, 1, 'OLEO', 2, 50, 100, '0', 1, NULL), (1, 'P', 2, 2, 'SERVICO', 1, 100, 100, '3', 2, NULL),
        (1, 'P', 3, 1, 'OLEO', 5, 50, 250, '0', 1, 'S'), (2, 'P', 1, 3, 'LANCHE', 1, 30, 30, '8', 1, NULL),
        (3, 'P', 1, 1, 'OLEO', 1, 50, 50, '0', 1, NULL), (4, 'P', 1, 1, 'OLEO', 9, 50, 450, '0', 1, NULL),
        (5, 'P', 1, 1, 'OLEO', 9, 50, 450, '0', 1, NULL), (6, 'O', 1, 1, 'OLEO', 9, 50, 450, '0', 1, NULL);
      INSERT INTO QX_PEDIDO_FPG (ID, TIPO_PEDIDO, ITEM, DESCRICAO, VALOR) VALUES
        (1, 'P', 1, 'DINHEIRO', 150), (1, 'P', 2, 'Nota de Crédito', 50), (2, 'P', 1, 'CARTAO', 30),
        (3, 'P', 1, 'DINHEIRO', 50), (4, 'P', 1, 'DINHEIRO', 450), (5, 'P', 1, 'DINHEIRO', 450),
        (6, 'O', 1, 'DINHEIRO', 450);
      INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, CANCELADO) VALUES
        (7, 'S1', 10, '2026-11-11', NULL), (8, 'S1', 11, '2026-11-12', NULL), (7, 'S2', 11, '2026-11-12', NULL),
        (9, 'S1', 11, '2026-11-13', 'S');
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR, VALOR_LIQ, ID_VENDEDOR) VALUES
        (7, 'S1', 1, 1, 1, 50, 50, 1), (8, 'S1', 1, 3, 2, 15, 30, 2), (8, 'S1', 2, 4, 10, 6, 60, 2),
        (7, 'S2', 1, 1, 1, 50, 50, 2), (9, 'S1', 1, 1, 4, 50, 200, 2);
      INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, DESCRICAO, VALOR) VALUES (7, 'S1', 1, 'nota', 10),
        (7, 'S1', 2, 'DINHEIRO', 40), (8, 'S1', 1, 'DINHEIRO', 90), (7, 'S2', 1, 'DINHEIRO', 50),
        (9, 'S1', 1, 'DINHEIRO', 200)
    )");
    // User 1 is MARIA, whose opening 10 has no DATA_FECHA, so it is the one the screen proposes
    // when openings go by shift.
    Dm().FIDUsuario = 1;
  }

  void TearDown() override {
    // The global points into pedido_, which dies with the fixture after TearDown. Without this
    // reset the next test would start with a dangling pointer.
    sales::dmpedido = nullptr;
    RelatorioTest::TearDown();
  }

  // The order terminal works with one opening per shift.
  void CaixaPorTurno() {
    // Call this before Abrir, so the flag is already set when the screen is built and shown. The
    // fixture keeps the ownership, and the global only borrows the pointer.
    pedido_ = std::make_unique<sales::Tdmpedido>(Dm());
    pedido_->FCaixaturnoPV = true;
    sales::dmpedido = pedido_.get();
  }

  std::unique_ptr<reports::TFrmRelVendasOS> Abrir() {
    auto tela = std::make_unique<reports::TFrmRelVendasOS>(Dm());
    tela->show();
    // The dates are set after show(), so a default that showing might put in the boxes cannot
    // replace the seeded month.
    tela->Data1->setDate(QDate(2026, 11, 1));
    tela->data2->setDate(QDate(2026, 11, 30));
    return tela;
  }

  std::string Pdf(reports::TFrmRelVendasOS& tela) {
    tela.btnExportarPDF->click();
    // The streamed part of a gtest assertion runs only when it fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
    return testing_support::PdfText(tela.ArquivoPdf());
  }

  // The rows of a section as "field|field|...", numbers with two decimals.
  static Linhas Ler(db::TQuery& q, std::initializer_list<const char*> campos) {
    Linhas linhas;
    // Rewinding first lets a test read the same query again, whatever row it was left on.
    for (q.First(); !q.Eof(); q.Next()) {
      std::string linha;
      for (const char* campo : campos) {
        const db::TField& f = q.FieldByName(campo);
        // The names are compared as std::string because == on two const char* would compare
        // addresses. A new numeric column must be added here, or its value is compared as the raw
        // text of the field.
        const bool numero = std::string(campo) == "QTD" || std::string(campo) == "TOTAL" ||
                            std::string(campo) == "TROCAS";
        if (!linha.empty()) linha += '|';
        if (numero) {
          char texto[32];
          // The shares of the exchanges come from divisions, so the value is rounded to cents
          // before it is printed and compared as text.
          std::snprintf(texto, sizeof texto, "%.2f", std::round(f.AsFloat() * 100) / 100);
          linha += texto;
        } else {
          linha += f.AsString();
        }
      }
      linhas.push_back(linha);
    }
    return linhas;
  }

  std::unique_ptr<sales::Tdmpedido> pedido_;
};

using reports_test::EsperaTextos;

// Orders 1 and 2 bring 200.00 and 30.00, coupons 7/S1, 8/S1 and 7/S2 bring 50.00, 90.00 and 50.00:
// 420.00 in all. The credit notes of 50.00 and 10.00 leave 360.00 net.
TEST_F(VendasOSTest, ThePeriodByKindSellerAndTender) {
  auto tela = Abrir();
  EXPECT_FALSE(tela->EditCaixa->isVisible()) << "no opening per shift";
  EsperaTextos(Pdf(*tela), {"Relatório de Vendas do período de 01/11/2026 e 30/11/2026", "COZINHA", "X-BURGUER",
                            "PRODUTOS", "SERVICOS", "TROCA DE OLEO", "BRUNO", "Nota de Crédito",
                            "TOTAL LIQUIDO - DEVOLUÇÕES", "420,00", "360,00"});
  // OLEO 1L is 2 from order 1 and 1 from each coupon numbered 7, so 4 for 200.00. Counting order 3
  // beside its coupon 7/S1 would make it 5 for 250.00.
  EXPECT_EQ(Ler(tela->sqlRelatorio, {"TIPOPRODUTO", "DESCRICAO", "QTD", "TOTAL"}),
            (Linhas{"COZINHA|X-BURGUER|3.00|60.00", "PRODUTOS|GASOLINA|10.00|60.00", "PRODUTOS|OLEO 1L|4.00|200.00",
                    "SERVICOS|TROCA DE OLEO|1.00|100.00"}))
      << "a kitchen item of an order by its kind, of a coupon by its product's";
  // Order 1 has a 50.00 credit note over two equal items, 25.00 for each seller. Coupon 7/S1 adds
  // its 10.00 to ANA alone: 100 + 30 + 50 - 35 = 145.00. BRUNO has 100 + 90 + 50 - 25 = 215.00, so
  // his 10 percent commission is not taken off.
  EXPECT_EQ(Ler(tela->sqlvendedor, {"NOME", "QTD", "TROCAS", "TOTAL"}),
            (Linhas{"ANA|4.00|35.00|145.00", "BRUNO|14.00|25.00|215.00"}))
      << "each sale's exchanges once, shared among its sellers by value";
  // The two spellings of the credit note stay separate rows here, though FValorNota adds them up.
  EXPECT_EQ(Ler(tela->sqlPagos, {"DESCRICAO", "TOTAL"}),
            (Linhas{"CARTAO|30.00", "DINHEIRO|330.00", "Nota de Crédito|50.00", "nota|10.00"}));
  EXPECT_DOUBLE_EQ(tela->FTotalGeral, 420);
  EXPECT_DOUBLE_EQ(tela->FValorNota, 60) << "credit notes in any letter case";
}

// With opening 10 only order 1 and coupon 7/S1 feed the products and sellers. The tenders still
// cover the whole period, so the net in the PDF stays at 360,00.
TEST_F(VendasOSTest, OneOpeningLimitsProductsAndSellersNotTheTenders) {
  CaixaPorTurno();
  auto tela = Abrir();
  ASSERT_TRUE(tela->EditCaixa->isVisible());
  EXPECT_EQ(tela->EditCaixa->text(), "10") << "the user's open opening";
  EsperaTextos(Pdf(*tela), {"Relatório de Vendas do período de 01/11/2026 e 30/11/2026 Caixa Nº 10 - MARIA",
                            "TOTAL LIQUIDO - DEVOLUÇÕES", "360,00"});
  EXPECT_EQ(Ler(tela->sqlRelatorio, {"TIPOPRODUTO", "DESCRICAO", "QTD", "TOTAL"}),
            (Linhas{"PRODUTOS|OLEO 1L|3.00|150.00", "SERVICOS|TROCA DE OLEO|1.00|100.00"}))
      << "the coupon its order became counts, not the other printer's of the same number";
  // ANA sells 100 + 50 less 35 of exchanges, and BRUNO 100 less 25. The shares equal those of the
  // whole period, because both sales with a credit note belong to opening 10.
  EXPECT_EQ(Ler(tela->sqlvendedor, {"NOME", "QTD", "TROCAS", "TOTAL"}),
            (Linhas{"ANA|3.00|35.00|115.00", "BRUNO|1.00|25.00|75.00"}));
  EXPECT_DOUBLE_EQ(tela->FTotalGeral, 420);
  EXPECT_DOUBLE_EQ(tela->FValorNota, 60);

  // The answer to the picker is prepared before F2 is pressed, since keyClick returns only after
  // the key has been handled.
  testing_ui::ModalAnswerer respostas;
  reports_test::EscolherCaixaNoPicker(respostas, 11);
  QTest::keyClick(tela->EditCaixa, Qt::Key_F2);
  EXPECT_EQ(tela->EditCaixa->text(), "11");
  tela->btnExportarPDF->click();
  // Coupons 8/S1 and 7/S2 carry opening 11 too, and counting them would add a BRUNO row of 140.00.
  EXPECT_EQ(Ler(tela->sqlvendedor, {"NOME", "TOTAL"}), (Linhas{"ANA|30.00"})) << "order 2 only: coupons of 11 came from no order";
}

TEST_F(VendasOSTest, RefusesAWrongOpeningAndAnEmptyPeriod) {
  CaixaPorTurno();
  auto tela = Abrir();
  // The text begins with a valid opening number, so a check that stopped at the leading digits
  // would accept it.
  tela->EditCaixa->setText("10 OR 1=1");
  tela->btnExportarPDF->click();
  EXPECT_EQ(mensagens_.Texts(), Linhas{"Nº Caixa inválido: 10 OR 1=1"});
  EXPECT_TRUE(abertos_.empty());
  // An empty box is no wrong number: the export gets past that check and is refused for the period
  // instead.
  tela->EditCaixa->clear();
  tela->Data1->setDate(QDate(2025, 1, 1));
  tela->data2->setDate(QDate(2025, 1, 31));
  tela->btnExportarPDF->click();
  // The first refusal is still in the list, so only the last message is compared.
  EXPECT_EQ(mensagens_.Texts().back(), "Não existe informação para este relatório");
  EXPECT_TRUE(abertos_.empty());
}

}  // namespace
