// Purchases and stock transfers of a seeded month, read back from the PDF
// and the XLSX.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <variant>

#include "platform/report/PreparedReport.h"
#include "reports/screens/FrmRelComprasDetalhadas.h"
#include "reports/screens/FrmRelComprasSimples.h"
#include "reports/screens/FrmRelProdutosTransf.h"
#include "reports/tests/RelatorioTeste.h"
#include "tests/TestSupport.h"

namespace {

using reports_test::Coluna;
using reports_test::EsperaTitulos;
using reports_test::LerPlanilha;
using reports_test::SomaColuna;
using Textos = std::vector<std::string>;

// Seeds purchase notes and stock transfers around the edges of November and checks three report
// screens against them. Each test opens its screen through Abrir, exports by clicking the buttons,
// and compares the text of the PDF and the columns of the worksheet with sums worked out from the
// seed. The heading test also looks at the prepared pages, since line breaks and heights are not
// visible in the extracted text. Rows that must stay out sit beside those that count, so a lost
// condition changes a total or a row count.
class ComprasTest : public reports_test::RelatorioTest {
protected:
  // The notes that count are 1, 2 and 3: 30000.00 + 850.50 + 15000.00 = 45850.50. Product 9 of
  // note 1 is deliberately absent from PRODUTOS, and the supplier of notes 1 and 3 is the same,
  // which the heading test relies on.
  void SetUp() override {
    RelatorioTest::SetUp();
    // Note 3 is issued on the last evening; note 4 is an outgoing note, note
    // 5 another company's, note 6 of December.
    Executar(R"(
      INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, CPF_CNPJ) VALUES (1, 2, 'DISTRIBUIDORA SUL', '11.111.111/0001-11'),
        (2, 2, 'ATACADO NORTE', '22.222.222/0001-22');
      INSERT INTO TNOTA (HANDLE, CTIPONFE, FK_CLIENTE, DDATAEMIT, NUMERONF, NSERIE, NTVNF, ID_CONTRIBUINTE) VALUES
        (1, '2', 1, '2026-11-03 10:00:00', 101, '1', 30000.00, 1), (2, '2', 2, '2026-11-10 09:00:00', 55, '1', 850.50, 1),
        (3, '2', 1, '2026-11-30 22:30:00', 102, '1', 15000.00, 1), (4, '1', 1, '2026-11-12 10:00:00', 900, '1', 99.00, 1),
        (5, '2', 1, '2026-11-12 10:00:00', 7, '1', 77.00, 2), (6, '2', 1, '2026-12-01 08:00:00', 103, '1', 66.00, 1);
      INSERT INTO PRODUTOS_TRANSF (DATA, HORA, USUARIO, ESTOQUE_ANT, QTD_TRANSF, ESTOQUE_ATUAL, ID_PRODUTO, DESCRICAO,
                                   ORIGEM, DESTINO) VALUES
        ('2026-11-04 10:00:00', '2026-11-04 10:00:00', 'ANA', 10, 5, 15, 1, 'AGUA', 'DEPÓSITO', 'LOJA'),
        ('2026-11-30 23:00:00', '2026-11-30 23:00:00', 'ANA', 15, 3, 12, 1, 'AGUA', 'LOJA', 'DEPÓSITO'),
        ('2026-12-01 10:00:00', '2026-12-01 10:00:00', 'ANA', 12, 1, 11, 1, 'AGUA', 'LOJA', 'DEPÓSITO');
      INSERT INTO GRUPOSGERAL (ID, DESCRICAO) VALUES (8, 'COMBUSTIVEIS');
      INSERT INTO PRODUTOS (ID, DESCRICAO, ID_GRUPO_GERAL) VALUES (1, 'GASOLINA', 8), (2, 'DIESEL', 8);
      INSERT INTO TNOTAITEM (HANDLE, TNOTA, NORDEMITEM, FK_PRODUTO, CDESCRICAOPRODUTO, NQTDECOMERCIALIZADA,
                             NVLRUNITCOMERCIALIZACAO, NVLRBRUTOPRODUTO, NCUSTOUNITARIO) VALUES
        (1, 1, 1, 1, 'GASOLINA C', 3000, 5.00, 15000.00, 5.10), (2, 1, 2, 2, 'DIESEL S10', 2000, 5.50, 11000.00, 5.60),
        (3, 1, 3, 9, 'ADITIVO', 100, 40.00, 4000.00, 40.00), (4, 2, 1, 1, 'GASOLINA C', 170, 5.00, 850.50, 5.00),
        (5, 3, 1, 1, 'GASOLINA C', 3000, 5.00, 15000.00, 5.20)
    )");
  }

  // Works for any screen that is built from Dm() and has the date boxes Data1 and data2. The end
  // date carries no time, yet the rows of the last evening must be included, which the seed checks
  // with 22:30 and 23:00.
  template <class TTela>
  std::unique_ptr<TTela> Abrir() {
    auto tela = std::make_unique<TTela>(Dm());
    tela->show();
    tela->Data1->setDate(QDate(2026, 11, 1));
    tela->data2->setDate(QDate(2026, 11, 30));
    return tela;
  }
};

TEST_F(ComprasTest, TheCompanysInboundNotesOfThePeriod) {
  auto tela = Abrir<reports::TFrmRelComprasSimples>();
  tela->btnExportarPDF->click();
  tela->btnExcel->click();
  // Fatal, since reading files that an export failed to write would only bury the message under
  // later failures.
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  for (const char* esperado : {"Relatório de Compras Simples de 01/11/2026 até 30/11/2026", "ATACADO NORTE",
                               "DISTRIBUIDORA SUL", "Quantidade: 3", "45.850,50"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  // The order is not by date: note 55 is of the 10th and comes before note 101 of the 3rd.
  EXPECT_EQ(Coluna(planilha, "Nº nota"), (Textos{"55", "101", "102"}));
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Total da nota"), 45850.50);

  // The box takes the supplier's code, here ATACADO NORTE, whose only note is 55.
  tela->EditFornecedor->setText("2");
  tela->btnExcel->click();
  EXPECT_EQ(Coluna(LerPlanilha(tela->ArquivoExcel()), "Nº nota"), Textos{"55"});
}

TEST_F(ComprasTest, DetailedNotesCountOnceWithTheirItemsCosts) {
  auto tela = Abrir<reports::TFrmRelComprasDetalhadas>();
  tela->btnExportarPDF->click();
  tela->btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  for (const char* esperado : {"Relatório de Compras Detalhadas de 01/11/2026 até 30/11/2026", "ADITIVO",
                               "TOTAL GERAL", "Qtd: 3", "Total Compra: 45.850,50"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  EXPECT_EQ(tela->Totais().Notas, 3) << "a note of three items counts once";
  // The note's total is repeated on each of its items in a join, and adding it per row would give
  // 30000 three times and 105850.50 in all.
  EXPECT_DOUBLE_EQ(tela->Totais().TotalCompra, 45850.50);
  // Cost is quantity times unit cost, item by item: 3000 * 5.10, 2000 * 5.60, 100 * 40.00, 170 *
  // 5.00 and 3000 * 5.20. It differs from the purchase total because the seeded unit costs are not
  // the purchase prices.
  EXPECT_DOUBLE_EQ(tela->Totais().TotalCusto, 15300 + 11200 + 4000 + 850 + 15600);
  EXPECT_EQ(Coluna(LerPlanilha(tela->ArquivoExcel()), "Produto").size(), 5u)
      << "the item of a product no longer registered stays";

  // The simple layout is combined with the note filter, leaving note 101 alone. Its items come out
  // by description, the reverse of their order on the note, and their gross values add up to the
  // note's 30000.
  tela->chkSimples->setChecked(true);
  tela->EditNf->setText("101");
  tela->btnExcel->click();
  const auto planilha = LerPlanilha(tela->ArquivoExcel());
  EsperaTitulos(*tela, planilha);
  EXPECT_EQ(Coluna(planilha, "Produto"), (Textos{"ADITIVO", "DIESEL S10", "GASOLINA C"}));
  EXPECT_DOUBLE_EQ(SomaColuna(planilha, "Total"), 30000);
}

// A note's heading longer than the page goes on in a second line: the note's
// total is read, not cut at the right margin.
TEST_F(ComprasTest, ALongNoteHeadingWrapsInsteadOfBeingCut) {
  // Renames the supplier of notes 101 and 102 before the screen reads it, so that both headings
  // outgrow the page width.
  Executar("UPDATE CLIENTES SET RAZAOSOCIAL = 'DISTRIBUIDORA SUL DE COMBUSTIVEIS E LUBRIFICANTES LTDA' WHERE ID = 1");
  auto tela = Abrir<reports::TFrmRelComprasDetalhadas>();
  tela->btnExportarPDF->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  // Prepares the pages again in memory, to look at the lines and bounds of each text item.
  const report::TPreparedReport paginas = tela->ppReport1.Prepare();
  int cabecalhos = 0;
  for (const report::TPreparedPage& pagina : paginas.Pages)
    for (const report::TPreparedItem& item : pagina.Items) {
      const auto* t = std::get_if<report::TPreparedText>(&item);
      // Skips shapes that are not text, empty texts, and texts whose first line does not begin
      // with the supplier's name; rfind with position 0 is a starts-with test.
      if (!t || t->Lines.empty() || t->Lines[0].Text.rfind("DISTRIBUIDORA SUL DE", 0) != 0) continue;
      ++cabecalhos;
      std::string texto;
      // The lines are joined so that the label is found on whichever line the wrap has put it.
      for (const report::TPreparedLine& l : t->Lines) texto += l.Text + " ";
      EXPECT_GE(t->Lines.size(), 2u) << texto;
      EXPECT_NE(texto.find("Total NF:"), std::string::npos) << texto;
      // One line takes ascent plus descent, so two lines need at least twice that height. A band
      // left at one line's height would let the next one print over the second line.
      EXPECT_GE(t->Bounds.Height, 2 * (t->Ascent + t->Descent)) << "the band grows with the second line";
    }
  // Guards the loop: if no text matched, none of the checks inside would have run and the test
  // would pass for nothing.
  EXPECT_EQ(cabecalhos, 2) << "notes 101 and 102";
}

TEST_F(ComprasTest, TransfersByOriginAndDestination) {
  auto tela = Abrir<reports::TFrmRelProdutosTransf>();
  tela->btnExportarPDF->click();
  tela->btnExcel->click();
  ASSERT_TRUE(mensagens_.Messages().empty()) << mensagens_.Texts().front();
  const std::string pdf = testing_support::PdfText(tela->ArquivoPdf());
  for (const char* esperado : {"Relatório de transferência de produtos de 01/11/2026 a 30/11/2026", "DEPÓSITO", "23:00"})
    EXPECT_NE(pdf.find(esperado), std::string::npos) << esperado << "\n" << pdf;
  // 5 + 3; the single unit moved on the first of December stays out.
  EXPECT_DOUBLE_EQ(SomaColuna(LerPlanilha(tela->ArquivoExcel()), "Qtd. transferida"), 8);

  // Lower-case "dep" must find the origin DEPÓSITO, which keeps the transfer of 5 and drops the 3
  // that left LOJA.
  tela->EditO->setText("dep");
  tela->btnExcel->click();
  EXPECT_DOUBLE_EQ(SomaColuna(LerPlanilha(tela->ArquivoExcel()), "Qtd. transferida"), 5);
  // Taken as a SQL wildcard, the sign would match every origin and bring both transfers back. Read
  // literally it matches none, so the screen reports that there is nothing to show.
  tela->EditO->setText("%");
  tela->btnExcel->click();
  EXPECT_EQ(mensagens_.Texts().back(), "Não existe informação para este relatório") << "a typed % is a percent sign";
}

}  // namespace
