// The order-cashier closing: the 40-column text and the detailed report,
// with cash counted the same way everywhere and the opening's filter on
// every figure.

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cashier/CaixaPedidos.h"
#include "cashier/screens/FormRelCaixaPedidos.h"
#include "cashier/tests/DiaCaixa.h"
#include "core/Exec.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/rtl/Format.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using cashier_test::kDia;

// Seeds one day with two openings, 20 and 21, of the same operator. The tests ask for opening 20;
// the other rows carry amounts such as 999, 888, 777 and 500, so that one slipping into a figure
// visibly changes it.
class CaixaPedidosTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    Sql("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL) VALUES (1, 'LOJA MODELO LTDA')");
    Sql("INSERT INTO USUARIO (ID, NOMEUSUARIO) VALUES (7, 'CAIXA1')");
    Datado("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (20, 7, :DD, 1)");
    Datado("INSERT INTO CAIXA (ID, ID_USUARIO, DATA, ID_CONTRIBUINTE) VALUES (21, 7, :DD, 1)");
    const char* pedido =
        "INSERT INTO QX_PEDIDO (ID, TIPO_PEDIDO, DATA_PAG, DATA_EMISSAO, CANCELADO, MESA, NOME, ID_CAIXA) VALUES ";
    // Orders 1 and 2 are the ones that count, and between them they cover CANCELADO as 'N' and as
    // null. Order 3 is cancelled, order 4 has an issue date and so counts as invoiced, and order 5
    // belongs to opening 21.
    Datado(std::string(pedido) + "(1, 'P', :D, NULL, 'N', NULL, 'JOAO', 20)");
    Datado(std::string(pedido) + "(2, 'P', :D, NULL, NULL, 'M5', 'MESA CINCO', 20)");
    Datado(std::string(pedido) + "(3, 'P', :D, NULL, 'S', NULL, 'CANCELADO', 20)");
    Datado(std::string(pedido) + "(4, 'P', :D, :D, 'N', NULL, 'NOTA', 20)");
    Datado(std::string(pedido) + "(5, 'P', :D, NULL, 'N', NULL, 'OUTRO CAIXA', 21)");
    const char* forma = "INSERT INTO QX_PEDIDO_FPG (ID, TIPO_PEDIDO, ITEM, DESCRICAO, VALOR, ID_CAIXA) VALUES ";
    // The counted orders bring 50 + 30 + 5 + 45 = 130, of which 55 is cash under two different
    // descriptions.
    Sql(std::string(forma) + "(1, 'P', 1, 'DINHEIRO', 50, 20)");
    Sql(std::string(forma) + "(1, 'P', 2, 'PIX', 30, 20)");
    Sql(std::string(forma) + "(2, 'P', 1, 'DIN. TROCO', 5, 20)");
    Sql(std::string(forma) + "(2, 'P', 2, 'CARTAO', 45, 20)");
    Sql(std::string(forma) + "(3, 'P', 1, 'DINHEIRO', 999, 20)");
    Sql(std::string(forma) + "(4, 'P', 1, 'DINHEIRO', 888, 20)");
    Sql(std::string(forma) + "(5, 'P', 1, 'DINHEIRO', 777, 21)");
    // The discount has two parts, 2 and 0.5, which the closing text must add up to 2,50.
    Sql("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, DESCONTO, DESCONTO_RAT) VALUES (1, 'P', 1, 1, 2, 0.5)");
    Sql("INSERT INTO QX_PEDIDO_ITEM (ID, TIPO_PEDIDO, ITEM, ID_PRODUTO, DESCONTO) VALUES (5, 'P', 1, 1, 9)");
    // The coupon is a second source of sales beside the orders; its 20 in cash raises the gross
    // from 130 to 150.
    Datado("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CAIXA, DATA_MOVIMENTO, CANCELADO, NOME) VALUES (300, 'S9', 20, :DD, 'N', 'CONSUMIDOR')");
    Sql("INSERT INTO CF_CUPOM_FPG (COO, SERIAL, ITEM, VALOR, CANCELADO, ID_CAIXA, DESCRICAO) VALUES (300, 'S9', 1, 20, 'N', 20, 'DINHEIRO')");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (1, 'DINHEIRO')");
    Sql("INSERT INTO TIPOS_PAG (ID, DESCRICAO) VALUES (2, 'CHEQUE')");
    const char* recebimento = "INSERT INTO TNOTADUPLICATA_PAG (ID_FORMA, VALOR_PAG, DATA_PAG, NUMEROCAIXA) VALUES ";
    Datado(std::string(recebimento) + "(1, 100, :DD, 20)");
    Datado(std::string(recebimento) + "(2, 40, :DD, 20)");
    Datado(std::string(recebimento) + "(1, 500, :DD, 21)");
    const char* despesa =
        "INSERT INTO DESPESAS_MOVIMENTO (VALOR, DATA, DATA_PAG, REFERENCIA, COD_TIPO, ID_CONTA, ID_CAIXA, GRUPO, FLAG_PEDIDO) VALUES ";
    // GRUPO decides the line: 'CAIXA' is expected as SANGRIA and 'DESPESAS' as DESPESA, together
    // 25 of outgoings for opening 20.
    Datado(std::string(despesa) + "(10, :DD, :DD, 'SANGRIA 1', 1, 1, 20, 'CAIXA', 'S')");
    Datado(std::string(despesa) + "(15, :DD, :DD, 'CONTA DE LUZ', 1, 1, 20, 'DESPESAS', 'S')");
    Datado(std::string(despesa) + "(99, :DD, :DD, 'LUZ OUTRO', 1, 1, 21, 'DESPESAS', 'S')");
  }
  void Sql(const std::string& sql) { Conn().ExecSQL(sql); }
  // Binds just the parameters the statement mentions: :DD as the plain date, :D as the same day at
  // 10:00. A search for a bare ":D" would also hit ":DD", hence the comma and the parenthesis; a
  // :D followed by anything else stays unbound.
  void Datado(const std::string& sql) {
    db::TParams p;
    if (sql.find(":DD") != std::string::npos) p.Add("DD").SetAsDate(kDia);
    if (sql.find(":D,") != std::string::npos || sql.find(":D)") != std::string::npos)
      p.Add("D").SetAsDateTime(kDia + 10.0 / 24);
    Conn().ExecSQL(sql, p);
  }
  // Builds an amount line as the closing text lays it out: 23 columns of name, a space and 15 of
  // value. The total lines below spell out the same first 24 columns literally.
  static std::string Linha(const std::string& d, const std::string& v) {
    return core::TExec::AjustaDireita(d, 23, ' ') + " " + core::TExec::AjustaEsquerda(v, 15, ' ');
  }
  // Compares whole lines, padding included, so a wrong column width fails as well as a wrong
  // amount.
  static bool Tem(const std::vector<std::string>& l, const std::string& s) {
    return std::find(l.begin(), l.end(), s) != l.end();
  }
};

TEST_F(CaixaPedidosTest, TheClosingTextCountsEveryCashTenderAsCashOfThatOpening) {
  cashier::TCaixaPedidos calculo(Conn());
  cashier::TFechamentoPedidos f = calculo.Calcular(kDia, kDia, 20);
  // Operator and printing time are filled in by hand, which keeps the heading lines fixed; 18.0 /
  // 24 of a day is 18:00:00.
  f.Operador = "CAIXA1";
  f.Impressao = kDia + 18.0 / 24;
  const std::vector<std::string> l = cashier::ImprimirFechamentoCaixa(f);
  EXPECT_EQ(l[0], "FECHAMENTO DE CAIXA");
  EXPECT_EQ(l[1], "CAIXA Nº 20 - CAIXA1");
  EXPECT_EQ(l[4], "IMPRESSO EM 05/03/2024 18:00:00");
  // Returns the lines from the title up to the next blank one, so an amount checked in one section
  // cannot be satisfied by the same line in another.
  const auto secao = [&l](const std::string& titulo) {
    const auto at = std::find(l.begin(), l.end(), titulo);
    EXPECT_NE(at, l.end()) << titulo;
    return std::vector<std::string>(at, std::find(at, l.end(), std::string()));
  };
  // 1: both "DIN" tenders (orders 50 + 5, coupon 20) make the cash line; cancelled,
  // invoiced and other openings' orders stay out.
  const std::vector<std::string> vendas = secao("1. ENTRADAS VENDAS");
  // Index 3 is the first amount line, after the title and two more heading lines; 50 + 5 + 20 =
  // 75.
  EXPECT_EQ(vendas[3], Linha("DINHEIRO", "75,00"));
  EXPECT_TRUE(Tem(vendas, Linha("CARTAO", "45,00")));
  EXPECT_TRUE(Tem(vendas, Linha("PIX", "30,00")));
  // The second cash tender is merged into the line above, so it must not appear under its own
  // description too.
  EXPECT_FALSE(Tem(vendas, Linha("DIN. TROCO", "5,00")));
  // 75 + 45 + 30 = 150 gross; less the 25 of outgoings that leaves the 125 of the CAIXA FISICO
  // line.
  EXPECT_TRUE(Tem(vendas, "TOTAL  BRUTO            " + core::TExec::AjustaEsquerda("150,00", 15, ' ')));
  EXPECT_TRUE(Tem(vendas, "SAIDAS                  " + core::TExec::AjustaEsquerda("25,00", 15, ' ')));
  EXPECT_TRUE(Tem(vendas, "CAIXA FISICO            " + core::TExec::AjustaEsquerda("125,00", 15, ' ')));
  // 2: this opening's receipts only.
  const std::vector<std::string> crediario = secao("2. ENTRADAS CREDIARIO");
  EXPECT_EQ(crediario[3], Linha("DINHEIRO", "100,00"));
  EXPECT_TRUE(Tem(crediario, Linha("CHEQUE", "40,00")));
  // 3: the same cash in the general section, whose total adds up its lines.
  const std::vector<std::string> geral = secao("<b>3. CAIXA GERAL");
  // Cash is now 75 from sales plus 100 from receipts. Comparing the four lines as one range checks
  // their order as well as their amounts, and they add up to 175 + 45 + 30 + 40 = 290.
  EXPECT_EQ(std::vector<std::string>(geral.begin() + 3, geral.begin() + 7),
            (std::vector<std::string>{Linha("DINHEIRO", "175,00"), Linha("CARTAO", "45,00"), Linha("PIX", "30,00"),
                                      Linha("CHEQUE", "40,00")}));
  EXPECT_TRUE(Tem(geral, "TOTAL                   " + core::TExec::AjustaEsquerda("290,00", 15, ' ')));
  const std::vector<std::string> vista = secao("<b>5. CAIXA A VISTA");
  // This section starts from the cash alone and takes the outgoings off: 175 - 15 - 10 - 0 = 150.
  EXPECT_EQ(vista[3], Linha("DINHEIRO", "175,00"));
  EXPECT_EQ(vista[4], Linha("-DESPESA", "15,00"));
  EXPECT_EQ(vista[5], Linha("-SANGRIA", "10,00"));
  EXPECT_EQ(vista[6], Linha("-OUTRAS SAIDAS", "0,00"));
  EXPECT_TRUE(Tem(vista, "TOTAL                   " + core::TExec::AjustaEsquerda("150,00", 15, ' ')));
  // 4 and 6: the other opening's expense (99,00) and discount (9,00) stay out.
  const std::vector<std::string> saidas = secao("4. SAIDAS");
  EXPECT_EQ(saidas[3], Linha("DESPESA", "15,00"));
  EXPECT_EQ(saidas[4], Linha("SANGRIA", "10,00"));
  // The discount total must also be the last line of the whole text.
  EXPECT_EQ(l.back(), "TOTAL DE DESCONTOS           " + core::TExec::AjustaEsquerda("2,50", 10, ' '));
  EXPECT_TRUE(Tem(l, "DINHEIRO " + core::TExec::AjustaDireita("SANGRIA 1", 20, ' ') + " " +
                         core::TExec::AjustaEsquerda("10,00", 10, ' ')));
}

TEST_F(CaixaPedidosTest, WithoutReceiptsThereIsNoCreditSectionAndNoCashLineWithoutCash) {
  Sql("DELETE FROM TNOTADUPLICATA_PAG");
  // The pattern catches both DINHEIRO and DIN. TROCO; with the coupon changed as well and the
  // receipts deleted, no cash is left in any source.
  Sql("UPDATE QX_PEDIDO_FPG SET DESCRICAO = 'PIX' WHERE DESCRICAO LIKE 'DIN%'");
  Sql("UPDATE CF_CUPOM_FPG SET DESCRICAO = 'PIX'");
  cashier::TCaixaPedidos calculo(Conn());
  const std::vector<std::string> l = cashier::ImprimirFechamentoCaixa(calculo.Calcular(kDia, kDia, 20));
  EXPECT_FALSE(Tem(l, "2. ENTRADAS CREDIARIO"));
  const auto geral = std::find(l.begin(), l.end(), "<b>3. CAIXA GERAL");
  ASSERT_NE(geral, l.end());
  // The general section keeps its cash line even at zero, unlike the sales section checked next.
  EXPECT_EQ(*(geral + 3), Linha("DINHEIRO", "0,00"));
  const auto vendas = std::find(l.begin(), l.end(), "1. ENTRADAS VENDAS");
  // PIX now holds 80 + 5 + 20 = 105, yet CARTAO with 45 comes first, so the tenders are not listed
  // by descending amount.
  EXPECT_EQ(*(vendas + 3), Linha("CARTAO", "45,00"));
}

TEST_F(CaixaPedidosTest, TheDetailedReportReadBackFromThePdf) {
  testing_ui::App();
  testing_ui::MessageRecorder mensagens;
  std::vector<std::string> abertos;
  // Replaces the opening of the finished file with a recorder, so the test learns the path and can
  // read the PDF back.
  core::TfrmFiltroRelatorio::AbrirArquivo = [&abertos](const std::string& a) { abertos.push_back(a); };
  cashier::TFormRelCaixaPedidos tela(Dm());
  tela.pTipoPedido = "P";
  tela.FCaixaturnoPV = true;
  tela.show();
  tela.Data1->setDate(QDate(2024, 3, 5));
  tela.data2->setDate(QDate(2024, 3, 5));
  tela.EditCaixa->setText("20");
  tela.btnExportarPDF->click();
  // The file's place is told, and the grid shows titles, not column names.
  ASSERT_EQ(mensagens.Texts(), std::vector<std::string>{"Relatório do caixa salvo em: " + tela.ArquivoPdf()});
  EXPECT_EQ(tela.lblArquivoGerado->text().toStdString(), "Arquivo salvo em: " + tela.ArquivoPdf());
  std::vector<std::string> titulos;
  for (int posicao = 0; posicao < tela.gDados->model()->columnCount(); ++posicao) {
    // Walks the columns by visual position and maps each to its logical index, so the titles are
    // compared in the order the user sees them, hidden columns left out.
    const int coluna = tela.gDados->horizontalHeader()->logicalIndex(posicao);
    if (!tela.gDados->isColumnHidden(coluna))
      titulos.push_back(tela.gDados->model()->headerData(coluna, Qt::Horizontal).toString().toStdString());
  }
  EXPECT_EQ(titulos, (std::vector<std::string>{"Forma de Pagamento", "Nº Pedido", "Cliente", "Data Cupom", "Data Pag.",
                                               "Total"}));
  ASSERT_EQ(abertos.size(), 1u);
  const std::string texto = testing_support::PdfText(abertos.front());
  // The count of 5 is payments, not orders: two for each of orders 1 and 2 and one for the coupon.
  // The totals chain as 150 - 25 = 125, receipts 100 + 40 = 140, and 125 + 140 = 265.
  for (const char* esperado :
       {"RELATÓRIO DE CAIXA DE 05/03/2024 ATÉ 05/03/2024", "FORMA: DINHEIRO", "FORMA: PIX", "JOAO", "M5",
        "QUANTIDADE POR FORMA:", "TOTAL POR FORMA DE PAGAMENTO", "QUANTIDADE TOTAL: 5", "150,00", "DESPESAS/SAÍDAS",
        "CONTA DE LUZ", "=TOTAL GERAL", "125,00", "+TOTAL RECEBIMENTO", "140,00", "265,00"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // The customer name of order 5 stands for opening 21 here; finding it would mean the cashier
  // filter was not applied.
  EXPECT_EQ(texto.find("OUTRO CAIXA"), std::string::npos);

  // A cashier number that is no whole number stops before any statement.
  tela.EditCaixa->setText("20; DROP TABLE CAIXA");
  tela.btnExportarPDF->click();
  EXPECT_EQ(mensagens.Texts().back(), "Nº Caixa inválido: 20; DROP TABLE CAIXA");
  // Still the one file from the first export: the refused number opened no second report.
  EXPECT_EQ(abertos.size(), 1u);

  // "Simples" sends the closing text to the receipt printer.
  std::vector<std::string> impresso;
  // Captures the lines in place of a printer.
  tela.EnviarImpressao = [&impresso](const std::vector<std::string>& l) { impresso = l; };
  tela.EditCaixa->setText("20");
  tela.rbSimples->setChecked(true);
  tela.btnImprimir->click();
  ASSERT_FALSE(impresso.empty());
  // Here the screen itself has to supply the operator's name, which the first test set by hand.
  EXPECT_EQ(impresso[1], "CAIXA Nº 20 - CAIXA1");
}

// The counted-cash dialog of an opening is titled with the accent.
TEST_F(CaixaPedidosTest, TheCountedCashDialogIsTitledCaixaFisico) {
  testing_ui::App();
  cashier::TFormCaixaFisicoPedido tela(Dm());
  EXPECT_EQ(tela.windowTitle(), QString::fromUtf8("Informar Caixa Físico"));
}

}  // namespace
