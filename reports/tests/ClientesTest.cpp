// The charge customers' receivable reports on a seeded month: totals read
// back from the PDF and the XLSX against figures computed by hand.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "reports/screens/FrmRelClientesDetalhado.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;

// The seed keeps receivables, receipts and customer payments in separate tables, and the tests
// show which amounts each report and situation takes from them.
class ClientesTest : public reports_test::RelatorioTest {
protected:
  void SetUp() override {
    RelatorioTest::SetUp();
    // Receivable 2 is partly paid (50 of 80 on 15/11); 4 falls due in
    // December; 5 is a supplier's. Payments of 0 or after the period do not
    // count.
    Executar(R"(
      INSERT INTO CLIENTES (ID, CPF_CNPJ, RAZAOSOCIAL, CTF, TIPO_CAD) VALUES
        (1, '111', 'ANA TRANSPORTES', 'S', 1), (2, '222', 'BETO', 'N', 1), (3, '333', 'FORNECEDOR X', NULL, 2);
      INSERT INTO CF_CUPOM (COO, SERIAL, NUMERONFCE, PLACA, HODOMETRO) VALUES
        (50, 'S1', 500, 'ABC1234', '1000'), (51, 'S1', 501, 'XYZ9876', '1200');
      INSERT INTO CF_CUPOM_ITEM (COO, SERIAL, ITEM, DESCRICAO, QTD, VALOR_LIQ) VALUES
        (50, 'S1', 1, 'DIESEL', 40, 240.00), (51, 'S1', 1, 'DIESEL', 10, 60.00), (51, 'S1', 2, 'ARLA', 2, 20.00);
      INSERT INTO TNOTADUPLICATA (HANDLE, FK_CLIENTE, NVALOR, SALDO, VALE, DVENCIMENTO, DATA_VENDA, DATA_PAG_ULT,
                                  N_CUPOM, SERIAL) VALUES
        (1, 1, 240.00, 240.00, 'V1', '2026-11-10', '2026-11-01', NULL, 50, 'S1'),
        (2, 1, 80.00, 30.00, 'V2', '2026-11-20', '2026-11-05', '2026-11-15', 51, 'S1'),
        (3, 2, 100.00, 100.00, 'V3', '2026-11-25', '2026-11-02', NULL, NULL, NULL),
        (4, 2, 70.00, 70.00, 'V4', '2026-12-10', '2026-11-03', NULL, NULL, NULL),
        (5, 3, 500.00, 500.00, 'V5', '2026-11-10', '2026-11-03', NULL, NULL, NULL);
      INSERT INTO TNOTADUPLICATA_REC (HANDLE, NVALOR, DATA_PAG_ULT) VALUES (2, 50.00, '2026-11-15');
      INSERT INTO TNOTADUPLICATA_PAG (ID_CLIENTE, VALOR, DATA_PAG) VALUES
        (1, 50.00, '2026-11-15'), (2, 25.00, '2026-11-28'), (2, 0, '2026-11-28'), (1, 10.00, '2026-12-02')
    )");
  }

  template <class TTela>
  std::unique_ptr<TTela> Abrir() {
    auto tela = std::make_unique<TTela>(Dm());
    tela->show();
    // Showing the screen resets the period to the business date, so November has to be entered
    // afterwards.
    tela->Data1->setDate(QDate(2026, 11, 1));
    tela->data2->setDate(QDate(2026, 11, 30));
    return tela;
  }

  // The PDF's text and the workbook of the screen's current filters.
  std::pair<std::string, reports_test::TPlanilha> Exportar(reports::TRelatorioGerencial& tela) {
    // Removing the old workbook matters because tests export several times from one screen: a
    // failed export must not pass on the previous rows.
    std::filesystem::remove(tela.ArquivoExcel());
    tela.btnExportarPDF->click();
    tela.btnExcel->click();
    EXPECT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
    // EXPECT_TRUE does not stop the test, so this returns an empty pair instead of going on to
    // read a workbook that may not have been written.
    if (!mensagens_.Messages().empty()) return {};
    reports_test::TPlanilha planilha = LerPlanilha(tela.ArquivoExcel());
    // Checked on each export, so a change of filter that alters the columns has its headings
    // verified too.
    reports_test::EsperaTitulos(tela, planilha);
    return {testing_support::PdfText(tela.ArquivoPdf()), std::move(planilha)};
  }
};

using reports_test::EsperaTextos;

// The screen starts on the open situation. ANA owes 240.00 + 30.00 = 270.00 and BETO 100.00, as
// his 70.00 falls due only in December; the supplier's 500.00 stays out, giving 370.00.
TEST_F(ClientesTest, SimpleOpenBalancesAndPaymentsPerCustomer) {
  auto tela = Abrir<reports::TFrmRelClientesSimples>();
  auto [pdf, planilha] = Exportar(*tela);
  EsperaTextos(pdf, {"Relatório de Recebimento de Correntistas EM ABERTO de 01/11/2026 a 30/11/2026",
                     "111 ANA TRANSPORTES", "CTF", "270,00", "222 BETO", "100,00", "TOTAL GERAL", "370,00"});
  EXPECT_EQ(Coluna(planilha, "Razão social"), (std::vector<std::string>{"ANA TRANSPORTES", "BETO"}));
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Total"), 370.00) << "a partly paid receivable keeps its balance";

  // Index 1 lists what was paid in the period: 50.00 from ANA and 25.00 from BETO, 75.00 in all.
  // ANA's 10.00 of 02/12 lies after the period, and the payment of 0 adds nothing.
  tela->cbxSituacao->setCurrentIndex(1);
  // pdf and planilha are already bound to the first export, so std::tie assigns the new pair to
  // them.
  std::tie(pdf, planilha) = Exportar(*tela);
  EsperaTextos(pdf, {"Relatório de Recebimento de Correntistas PAGOS de 01/11/2026 a 30/11/2026", "50,00", "25,00",
                     "TOTAL GERAL", "75,00"});
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Total"), 75.00);
}

TEST_F(ClientesTest, DetailedReceivablesPerCustomerAndSituation) {
  auto tela = Abrir<reports::TFrmRelClientesDetalhado>();
  auto [pdf, planilha] = Exportar(*tela);
  // V2 still has 30.00 open but is left out after its payment, so the balance is 240.00 + 100.00 =
  // 340.00, not the 370.00 of the simple report.
  EXPECT_EQ(Coluna(planilha, "Nº vale"), (std::vector<std::string>{"V1", "V3"}))
      << "a receivable with a payment is no longer open in the detail";
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Saldo"), 340.00);

  // Index 2 shows both situations. V2 now appears as paid with the 50.00 received, not its
  // remaining 30.00, so ANA totals 240.00 + 50.00 = 290.00 and the report 390.00.
  tela->cbxSituacao->setCurrentIndex(2);
  std::tie(pdf, planilha) = Exportar(*tela);
  EsperaTextos(pdf, {"Relatório de Recebimento de Correntistas Detalhado TODOS de 01/11/2026 a 30/11/2026",
                     "SITUAÇÃO: ABERTO", "SITUAÇÃO: PAGO", "TOTAL POR SITUAÇÃO", "TOTAL POR CLIENTE", "ABC1234",
                     "290,00", "TOTAL GERAL", "390,00"});
  // Situations are grouped within each customer: ANA's open V1 and paid V2 come before BETO's open
  // V3.
  EXPECT_EQ(Coluna(planilha, "Situação"), (std::vector<std::string>{"ABERTO", "PAGO", "ABERTO"}));
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Saldo"), 390.00);
  // V1 takes 40 from coupon 50 and V2 takes 10 + 2 from the two items of coupon 51. V3 has no
  // coupon and adds no quantity.
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Quantidade"), 40 + 12) << "the quantities of each receivable's coupon";
}

TEST_F(ClientesTest, OneCustomerGetsTheQuantitiesPerProductAndThePlateFilter) {
  auto tela = Abrir<reports::TFrmRelClientesDetalhado>();
  tela->cbxSituacao->setCurrentIndex(2);
  tela->EditCliente->setText("1");
  tela->EditNomeCliente->setText("ANA TRANSPORTES");
  auto [pdf, planilha] = Exportar(*tela);
  // The open list counts both coupons, 40 + 10 = 50 of DIESEL and 2 of ARLA, because V2 still has
  // a balance. The paid list counts coupon 51 alone, 10 and 2.
  EsperaTextos(pdf, {"QUANTIDADE POR PRODUTO", "DIESEL", "50,000", "ARLA", "2,000", "10,000", "290,00"});
  EXPECT_EQ(pdf.find("TOTAL GERAL"), std::string::npos) << "no summary for one customer";
  // Two products in each of the two lists make the 4 records; a product found in both is not
  // merged.
  EXPECT_EQ(tela->sqlProdutos.RecordCount(), 4) << "the open and the paid lists one after the other";

  // The plate is stored as ABC1234, so the typed hyphen must not prevent the match. It belongs to
  // coupon 50, hence V1 alone.
  tela->EditPlaca->setText("ABC-1234");
  std::tie(pdf, planilha) = Exportar(*tela);
  EXPECT_EQ(Coluna(planilha, "Nº vale"), std::vector<std::string>{"V1"});
  EXPECT_EQ(pdf.find("QUANTIDADE POR PRODUTO"), std::string::npos) << "no product list with a plate";

  // Without a customer the plate no longer narrows the list, and BETO's V3 returns along with V2.
  // The situation is still set to both, which is why paid V2 is among them.
  tela->btnLimpaCliente->click();
  std::tie(pdf, planilha) = Exportar(*tela);
  EXPECT_EQ(Coluna(planilha, "Nº vale"), (std::vector<std::string>{"V1", "V2", "V3"})) << "a plate needs a customer";
}

}  // namespace
