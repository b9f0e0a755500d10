// The sales ranking by group on a seeded month: each layout's rows and
// totals read back from the PDF and the XLSX.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "reports/screens/FrmRelVendasGrupoProd.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using reports_test::TPlanilha;
using Textos = std::vector<std::string>;

// The sales that count are water 9,00 on coupon 1 and 6,00 on the order, cola 5,00 and guaraná
// 8,00: 28,00 in all. Coupon 3 is seeded without a company and is another's only through its
// opening 20. The order, paid at 22:00 on the 30th, counts only if the period runs to the end of
// its last day.
class RankingTest : public reports_test::RelatorioTest {
protected:
  void SetUp() override {
    RelatorioTest::SetUp();
    // Water sells on a coupon and on an order paid on the last evening; a
    // cancelled item, a cancelled coupon and another company's coupon do not
    // count.
    Executar(R"(
      INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (10, 1, '2026-11-02', 1), (11, 1, '2026-11-03', 1),
        (20, 1, '2026-11-02', 2);
      INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (7, 'BEBIDAS');
      INSERT INTO GRUPOS (CODIGO, DESCRICAO, ID_PAI) VALUES (71, 'AGUAS', 7), (72, 'REFRIS', 7);
      INSERT INTO PRODUTOS (ID, DESCRICAO, ID_GRUPO_GERAL, ID_GRUPO) VALUES (1, 'AGUA', 7, 71), (2, 'COLA', 7, 72),
        (3, 'GUARANA', 7, 72);
      INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, CANCELADO) VALUES
        (1, 'S1', 10, '2026-11-02', NULL), (2, 'S1', 11, '2026-11-03', 'N'), (3, 'S1', 20, '2026-11-03', NULL),
        (4, 'S1', 10, '2026-11-04', 'S');
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, ID_PRODUTO, QTD, VALOR_LIQ, CANCELADO) VALUES
        (1, 'S1', 1, 1, 3, 9.00, NULL), (1, 'S1', 2, 2, 1, 5.00, NULL), (2, 'S1', 1, 3, 2, 8.00, NULL),
        (2, 'S1', 2, 1, 10, 30.00, 'S'), (3, 'S1', 1, 1, 50, 150.00, NULL), (4, 'S1', 1, 1, 9, 27.00, NULL);
      INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, DATA_PAG, ID_CAIXA, ID_CONTRIBUINTE) VALUES
        (1, 'P', '2026-11-30 22:00:00', 11, 1);
      INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, QTD, TOTAL, ID_CONTRIBUINTE) VALUES
        (1, 'P', 1, 1, 2, 6.00, 1)
    )");
  }

  // `opcao` picks the layout: 0 ranks products within their sub-groups, 1 gives a line per
  // sub-group, 2 a line per day.
  std::unique_ptr<reports::TFrmRelVendasGrupoProd> Abrir(int opcao) {
    auto tela = std::make_unique<reports::TFrmRelVendasGrupoProd>(Dm());
    tela->show();
    tela->Data1->setDate(QDate(2026, 11, 1));
    tela->data2->setDate(QDate(2026, 11, 30));
    tela->opRel->setCurrentIndex(opcao);
    return tela;
  }

  // Compares the message count with the one before the click, not with zero, so it also works
  // after an expected message. ASSERT macros need a function returning void, so a failure here is
  // noted and the file is read all the same.
  TPlanilha Planilha(reports::TFrmRelVendasGrupoProd& tela) {
    const std::size_t antes = mensagens_.Messages().size();
    tela.btnExcel->click();
    EXPECT_EQ(mensagens_.Messages().size(), antes) << mensagens_.Texts().back();
    const TPlanilha planilha = LerPlanilha(tela.ArquivoExcel());
    EsperaTitulos(tela, planilha);
    return planilha;
  }

  // Unlike Planilha, this fails on any message already recorded, so call it before a step that
  // provokes one. The streamed text is built only on failure, so front() is not called on an empty
  // list.
  std::string Pdf(reports::TFrmRelVendasGrupoProd& tela) {
    tela.btnExportarPDF->click();
    EXPECT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
    return testing_support::PdfText(tela.ArquivoPdf());
  }
};

using reports_test::EsperaTextos;

// Water adds up to 3 + 2 = 5 units and 9,00 + 6,00. Within REFRIS, guaraná (2 units, 8,00) ranks
// before cola (1 unit, 5,00).
TEST_F(RankingTest, ProductsRankedWithinTheirSubGroups) {
  auto tela = Abrir(0);
  EsperaTextos(Pdf(*tela), {"Relatório de vendas por grupo de 01/11/2026 até 30/11/2026", "Grupo: BEBIDAS",
                            "Sub-Grupo: REFRIS", "Totais por Grupo", "Totais Gerais", "28,00"});
  const TPlanilha p = Planilha(*tela);
  EXPECT_EQ(Coluna(p, "Código"), (Textos{"1", "3", "2"})) << "coupon and order sales of a product in one line";
  EXPECT_EQ(Coluna(p, "Quantidade"), (Textos{"5", "2", "1"}));
  EXPECT_DOUBLE_EQ(SomaColuna(p, "Total"), 28);

  // This order puts cola before guaraná, while the sub-groups stay where they were.
  tela->cbxOrdem->setCurrentIndex(2);
  EXPECT_EQ(Coluna(Planilha(*tela), "Código"), (Textos{"1", "2", "3"}));
}

TEST_F(RankingTest, PerGroupAndPerDay) {
  auto tela = Abrir(1);
  EsperaTextos(Pdf(*tela), {"Relatório de vendas por grupo Simples de 01/11/2026 até 30/11/2026", "BEBIDAS AGUAS",
                            "BEBIDAS REFRIS", "28,00"});
  TPlanilha p = Planilha(*tela);
  // AGUAS is 9 + 6 and REFRIS 8 + 5.
  EXPECT_EQ(Coluna(p, "Total"), (Textos{"15", "13"}));

  tela->opRel->setCurrentIndex(2);
  const std::string pdf = Pdf(*tela);
  // Shares of the 28,00: 14 on Monday the 2nd is 50,00% and 6 on Monday the 30th is 21,43%.
  EsperaTextos(pdf, {"Relatório de vendas por dia de 01/11/2026 até 30/11/2026", "Segunda", "Terça", "50,00%",
                     "21,43%", "100%"});
  p = Planilha(*tela);
  // The two Mondays stay apart because lines are per date, not per weekday.
  EXPECT_EQ(Coluna(p, "Dia"), (Textos{"Segunda", "Terça", "Segunda"})) << "a day without sales has no line";
  EXPECT_EQ(Coluna(p, "Total"), (Textos{"14", "8", "6"}));
}

TEST_F(RankingTest, OneCashierOpeningAndOneSubGroup) {
  auto tela = Abrir(1);
  tela->EditCaixa->setText("11");
  const std::string pdf = Pdf(*tela);
  EsperaTextos(pdf, {"Relatório de vendas por grupo Simples N° CAIXA 11 de 01/11/2026"});
  EXPECT_DOUBLE_EQ(SomaColuna(Planilha(*tela), "Total"), 14) << "the opening's coupon and its order";
  tela->EditCaixa->setText("11; DROP TABLE CAIXA");
  // Clicked directly, because Planilha would fail on the message expected here.
  tela->btnExcel->click();
  EXPECT_EQ(mensagens_.Texts().back(), "N° Caixa inválido: 11; DROP TABLE CAIXA");
  tela->EditCaixa->clear();
  tela->opRel->setCurrentIndex(0);
  tela->cbxGrupo->setCurrentIndex(tela->cbxGrupo->findText("REFRIS"));
  EXPECT_EQ(Coluna(Planilha(*tela), "Código"), (Textos{"3", "2"}));
}

// Ctrl+F5 asks a percentage that reduces the coupons' values in every
// layout (the order stays whole); a text that is no number gives 0 and a
// cancelled question keeps the percentage.
TEST_F(RankingTest, ADiscountTypedWithCtrlF5ReducesTheCoupons) {
  auto tela = Abrir(1);
  testing_ui::ModalAnswerer respostas;
  // The handler holds this by reference, so each call of `desconto` changes its answer. A null
  // string means cancel, which is not the same as an empty text.
  QString resposta;
  respostas.On<QInputDialog>([&resposta](QInputDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Informar Desconto"));
    EXPECT_EQ(d.labelText(), QStringLiteral("Percentual do Desconto (%)"));
    // The prompt offers 0,00 each time, even while 10 is in force.
    EXPECT_EQ(d.textValue(), QStringLiteral("0,00"));
    if (resposta.isNull()) return int(QDialog::Rejected);
    d.setTextValue(resposta);
    return int(QDialog::Accepted);
  });
  const auto desconto = [&](const char* texto) {
    resposta = texto ? QString::fromUtf8(texto) : QString();
    // The key goes to a field, so the shortcut has to work while a child of the form has the
    // focus.
    QTest::keyClick(tela->EditCaixa, Qt::Key_F5, Qt::ControlModifier);
  };
  desconto("10");
  EXPECT_DOUBLE_EQ(tela->FDesconto, 10);
  // Coupons 9,00 and 5,00 + 8,00 lose 10 %; the order's 6,00 stays.
  EXPECT_EQ(Coluna(Planilha(*tela), "Total"), (Textos{"14.1", "11.7"}));
  for (int opcao : {0, 2}) {
    tela->opRel->setCurrentIndex(opcao);
    // 22,00 of coupons less 10 % is 19,80, plus the order's 6,00. The tolerance is for decimals
    // that binary numbers cannot hold exactly.
    EXPECT_NEAR(SomaColuna(Planilha(*tela), "Total"), 25.8, 1e-9) << opcao;
  }
  desconto(nullptr);  // cancelled
  EXPECT_DOUBLE_EQ(tela->FDesconto, 10);
  desconto("dez");
  EXPECT_DOUBLE_EQ(tela->FDesconto, 0);
  // "dez" replaced the 10 with 0, so the full total is back.
  EXPECT_DOUBLE_EQ(SomaColuna(Planilha(*tela), "Total"), 28);
}

// F2 anywhere on the form, and the button beside "N° Caixa", pick the opening.
TEST_F(RankingTest, TheCashierOpeningIsPickedWithF2OrTheButton) {
  auto tela = Abrir(1);
  testing_ui::ModalAnswerer respostas;
  // Set up once, this answers both picks below.
  reports_test::EscolherCaixaNoPicker(respostas, 11);
  QTest::keyClick(tela->cbxOrdem, Qt::Key_F2);
  EXPECT_EQ(tela->EditCaixa->text(), "11");
  // Emptied so that what F2 left cannot pass for the button's pick.
  tela->EditCaixa->clear();
  EXPECT_EQ(tela->btnPesquisaCliente->text(), "F2");
  tela->btnPesquisaCliente->click();
  EXPECT_EQ(tela->EditCaixa->text(), "11");
  EXPECT_DOUBLE_EQ(SomaColuna(Planilha(*tela), "Total"), 14);
}

}  // namespace
