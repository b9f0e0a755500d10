// Restaurant tables: the bill with the service charge and the split as a
// table of cases, the stay across midnight and past a day, the transfer of
// lines (a new table, the origin closed when emptied, the refusals and a
// failure rolled back), and the desk's bill and transfer screens.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <deque>

#include "core/Exec.h"
#include "sales/GravacaoPedido.h"
#include "sales/ImpressosPedido.h"
#include "sales/MesaPedido.h"
#include "sales/screens/FormConferenciaMesa.h"
#include "sales/screens/FormConsultaPedido.h"
#include "sales/screens/FormTransferenciaMesa.h"
#include "sales/tests/PedidoFixture.h"
#include "sales/tests/RespostasEntrada.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::Currency;
using rtl::TDateTime;

// A date counts whole days and a time is a fraction of one, so their sum is the moment wanted. The
// month is fixed, and only the day varies between cases.
TDateTime Hora(int dia, int hora, int minuto) {
  return TDateTime::EncodeDate(2026, 12, dia) + TDateTime::EncodeTime(hora, minuto, 0, 0).Value();
}

// Hours go on past 24 instead of starting again: from 23:00 to 01:30 two days later is 26:30. An
// end before the start gives zero, not a negative time.
TEST(ContaMesaTest, TheStayCountsAcrossMidnightAndPastADay) {
  EXPECT_EQ(sales::DuracaoMesa(Hora(10, 23, 0), Hora(11, 1, 30)), "02:30:00");
  EXPECT_EQ(sales::DuracaoMesa(Hora(10, 23, 0), Hora(12, 1, 30)), "26:30:00");
  EXPECT_EQ(sales::DuracaoMesa(Hora(10, 23, 0), Hora(10, 22, 0)), "00:00:00");
}

// The cancelled 5,00 is printed but not added: 12 + 8 = 20, a charge of 2,00 makes 22, and 22 / 4
// = 5,50 for each person. Descriptions are cut to 15 characters to keep the columns in line.
TEST(ContaMesaTest, TheBillAddsTheServiceChargeAndSplitsItPerPerson) {
  sales::TContaMesa conta;
  conta.TipoRestaurante = "Mesa";
  conta.Mesa = "12";
  conta.Abertura = Hora(10, 20, 0);
  conta.Agora = Hora(10, 21, 15);
  conta.Linhas = {{1, "PICANHA NA CHAPA GRANDE", 1, Currency::FromDouble(12), Currency::FromDouble(12), false},
                  {2, "SUCO", 2, Currency::FromDouble(4), Currency::FromDouble(8), false},
                  {3, "AGUA", 1, Currency::FromDouble(5), Currency::FromDouble(5), true}};
  conta.Pessoas = 4;
  EXPECT_EQ(sales::LinhasConferenciaMesa(conta),
            (std::vector<std::string>{"CONFERENCIA Mesa", "ABERTURA: 10/12/2026 20:00:00", "DURACAO: 01:15:00",
                                      "Mesa: 12", std::string(39, '-'), "Nº DESCRICAO       QTD Preco   Total",
                                      "001 PICANHA NA CHAP 1     12,00    12,00",
                                      "002 SUCO            2      4,00     8,00",
                                      "003 AGUA            1      5,00     5,00", "  ITEM: 003 - CANCELADO",
                                      std::string(39, '-'), "SUB-TOTAL:                         20,00",
                                      "TAXA DE SERVICO:                    2,00",
                                      "TOTAL:                             22,00", "",
                                      "RATEIO PARA 4 PESSOA(S)             5,50"}));

  struct TCaso {
    double Pessoas;
    bool ComLinhas;
    std::string Ultima;
  };
  // For 1 or 0 people there is no split, which also avoids a division by zero, and the blank line
  // after the total is the last one. A fraction is accepted: 22 / 2.5 = 8,80. A table without
  // lines splits to 0,00.
  for (const TCaso& caso : {TCaso{1, true, ""}, TCaso{0, true, ""}, TCaso{2.5, true, "RATEIO PARA 2,5 PESSOA(S)           8,80"},
                            TCaso{3, false, "RATEIO PARA 3 PESSOA(S)             0,00"}}) {
    sales::TContaMesa c = conta;
    c.Pessoas = caso.Pessoas;
    if (!caso.ComLinhas) c.Linhas.clear();
    const std::vector<std::string> linhas = sales::LinhasConferenciaMesa(c);
    EXPECT_EQ(linhas.back(), caso.Ultima) << caso.Pessoas;
    if (!caso.ComLinhas) {
      // Counted from the end, the split is last and a blank line comes before it, so the total is
      // third.
      EXPECT_EQ(linhas[linhas.size() - 3], "TOTAL:                              0,00");
    }
  }
}

// Opens tables through the real save and reads the lines back as a short text, so a transfer can
// be checked on both tables with one comparison each.
class MesaPedidoTest : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    produto_ = NovoProduto("CERVEJA", 9);
  }
  // An open table of three lines (9,00 each).
  long long AbrirMesa(const std::string& mesa) {
    db::TClientDataSet& itens = Pedido().cdsItem;
    itens.EmptyDataSet();
    for (int item = 1; item <= 3; ++item) NovaLinha(itens, item, produto_, 1, 9);
    sales::TCabecalhoPedido c;
    c.TipoPedido = "R";
    c.Mesa = mesa;
    return sales::GravarPedido(Pedido(), c, itens);
  }
  // Ticks rows by their position in the list, counted from 1, not by item number. The two differ
  // once some lines of a table have been moved. Only the list in memory changes.
  void Marcar(db::TClientDataSet& itens, std::vector<int> linhas) {
    for (int linha : linhas) {
      itens.SetRecNo(linha);
      itens.Edit();
      itens.FieldByName("SELECIONAR").SetAsBoolean(true);
      itens.Post();
    }
  }
  // Gives item number and cancelled flag in item order, with a space after each pair: "1S 2S 3N "
  // means that only the third line is still live.
  std::string Cancelados(long long id) {
    std::string texto;
    db::TQuery q(Dm().RESTDataBase);
    q.SetSQL("SELECT ITEM, CANCELADO FROM QX_PEDIDO_ITEM WHERE ID = :ID AND TIPO_PEDIDO = 'R' ORDER BY ITEM");
    q.ParamByName("ID").SetAsInteger(id);
    q.Open();
    for (; !q.Eof(); q.Next()) texto += q.FieldByName("ITEM").AsString() + q.FieldByName("CANCELADO").AsString() + " ";
    return texto;
  }

  long long produto_ = 0;
};

// Moves a table in two steps, first two of its three lines and then the last, so both a new and an
// already open destination are covered.
TEST_F(MesaPedidoTest, LinesMoveToANewTableAndTheEmptiedOriginCloses) {
  const long long origem = AbrirMesa("5");
  db::TClientDataSet itens("cdsItemTransf");
  // Gives the list its columns, SELECIONAR among them, before any line is loaded.
  sales::CriarItensTransf(Pedido(), itens);
  sales::CarregarItensMesa(Pedido(), origem, itens);
  ASSERT_EQ(itens.RecordCount(), 3);
  Marcar(itens, {1, 2});
  sales::TransferirItensMesa(Pedido(), "5", "9", itens);
  const long long destino = Pedido().GetIDMesa("9");
  ASSERT_GT(destino, origem);
  EXPECT_EQ(Cancelados(destino), "1N 2N ");
  // Moved lines are not deleted from the origin. They stay there marked as cancelled, and the
  // destination gets lines of its own.
  EXPECT_EQ(Cancelados(origem), "1S 2S 3N ");
  EXPECT_EQ(Pedido().GetIDMesa("5"), origem) << "still open with its third line";

  // The last line joins the open destination after its own.
  sales::CarregarItensMesa(Pedido(), origem, itens);
  // Loading again brings only the line that is still live, so it sits in row 1 although its item
  // number is 3.
  ASSERT_EQ(itens.RecordCount(), 1);
  Marcar(itens, {1});
  sales::TransferirItensMesa(Pedido(), "5", "9", itens);
  EXPECT_EQ(Cancelados(destino), "1N 2N 3N ");
  // GetIDMesa gives 0 when no open order holds the table.
  EXPECT_EQ(Pedido().GetIDMesa("5"), 0);
  EXPECT_EQ(Valor("SELECT CANCELADO FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'R'", {{"ID", origem}}).AsString(), "S");

  // The bill of the destination.
  const sales::TContaMesa conta = sales::CarregarMesa(Pedido(), destino);
  EXPECT_EQ(conta.Mesa, "9");
  EXPECT_EQ(conta.TipoRestaurante, "Mesa");
  EXPECT_EQ(conta.Linhas.size(), 3u);
  // CarregarMesa also fills the module's own item list, replacing what was in it.
  EXPECT_EQ(Pedido().cdsItem.RecordCount(), 3);
  EXPECT_TRUE(sales::CarregarMesa(Pedido(), 0).Linhas.empty());
}

// All the checks use one origin table: after two refusals and one failure its three lines must
// still be live and the table still open.
TEST_F(MesaPedidoTest, ATransferIsRefusedOrRolledBackWhole) {
  const long long origem = AbrirMesa("5");
  db::TClientDataSet itens("cdsItemTransf");
  sales::CriarItensTransf(Pedido(), itens);
  sales::CarregarItensMesa(Pedido(), origem, itens);
  EXPECT_THROW(sales::TransferirItensMesa(Pedido(), "5", "9", itens), sales::ERecusaPedido) << "nothing ticked";
  Marcar(itens, {1, 2, 3});
  // Spaces around the name are ignored, so " 5 " is the origin itself.
  EXPECT_THROW(sales::TransferirItensMesa(Pedido(), "5", " 5 ", itens), sales::ERecusaPedido) << "same table";

  // From here on inserts into the item table fail, so the transfer breaks when it writes the lines
  // of the new table.
  RecusarInsercao("QX_PEDIDO_ITEM");
  EXPECT_ANY_THROW(sales::TransferirItensMesa(Pedido(), "5", "9", itens));
  // No order for table 9 is left over: its head was undone along with the lines.
  EXPECT_EQ(Pedido().GetIDMesa("9"), 0);
  EXPECT_EQ(Cancelados(origem), "1N 2N 3N ");
  EXPECT_EQ(Pedido().GetIDMesa("5"), origem);
}

// Drives the same transfers and bills through the desk's keys. The screens they open are modal and
// would wait for a user, so respostas_ runs a prepared function for them and textos_ supplies what
// is typed in the input boxes.
class MesaTelaTest : public MesaPedidoTest {
protected:
  void SetUp() override {
    MesaPedidoTest::SetUp();
    testing_ui::App();
    ResponderEntradas(respostas_, textos_);
    for (int funcao : {71, 81}) Permitir(PerfilCaixa(), funcao);
  }
  // The type is set before the desk is shown, so it opens as the restaurant's desk.
  std::unique_ptr<sales::TFormConsultaPedido> Desk() {
    auto desk = std::make_unique<sales::TFormConsultaPedido>(Dm(), Pedido());
    desk->pTipoPedido = "R";
    desk->show();
    return desk;
  }
  static void Tecla(sales::TFormConsultaPedido& desk, int tecla) {
    bool tratada = false;
    desk.FormKeyDown(tecla, Qt::NoModifier, tratada);
  }
  testing_ui::ModalAnswerer respostas_;
  std::deque<std::string> textos_;
};

TEST_F(MesaTelaTest, F8ShowsTheBillOfTheTableAskedFor) {
  AbrirMesa("7");
  auto desk = Desk();
  std::vector<std::string> linhas;
  // Runs in place of the user once the bill is open. The lines are copied out because the screen
  // is gone when the key handler returns.
  respostas_.On<sales::TFormConferenciaMesa>([&linhas](sales::TFormConferenciaMesa& conta) {
    conta.show();
    EXPECT_EQ(conta.windowTitle().toStdString(), "Conferência Mesa");
    linhas = conta.Linhas();
    EXPECT_EQ(conta.vRel->toPlainText().count(QLatin1Char('\n')), static_cast<int>(linhas.size()));
    conta.btnimprimir->click();
    return conta.result();
  });
  textos_ = {"   "};  // a blank table shows nothing
  Tecla(*desk, 119);
  EXPECT_TRUE(linhas.empty());
  // The first answer is the table, the second the number of people.
  textos_ = {"7", "3"};
  Tecla(*desk, 119);
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(linhas[3], "Mesa: 7");
  // Three lines of 9,00 make 27,00, the charge of 2,70 brings it to 29,70, and a third of that is
  // 9,90.
  EXPECT_EQ(linhas.back(), "RATEIO PARA 3 PESSOA(S)             9,90");
}

TEST_F(MesaTelaTest, F7MovesTheTickedLinesAndTellsWhatIsMissing) {
  testing_ui::MessageRecorder mensagens;
  const long long origem = AbrirMesa("5");
  auto desk = Desk();
  // Presses the buttons too early on purpose, filling in one thing after each message: origin,
  // destination, then the ticks. The screen stays open through the refusals, so one visit covers
  // them all.
  respostas_.On<sales::TFormTransferenciaMesa>([&](sales::TFormTransferenciaMesa& tela) {
    tela.show();
    tela.btnNfeClick();
    EXPECT_TRUE(mensagens.Saw("Favor informar mesa de origem!"));
    tela.MesaO->setText("5");
    tela.btnNfeClick();
    EXPECT_EQ(tela.cdsItemTransf.RecordCount(), 3);
    tela.AdvGlowButton1Click();
    EXPECT_TRUE(mensagens.Saw("Favor informar mesa de destino!"));
    tela.MesaD->setText("8");
    tela.AdvGlowButton1Click();
    EXPECT_TRUE(mensagens.Saw("Nenhum item foi marcado para a transferência!"));
    // Checked before anything is ticked, so the success message seen later can only come from the
    // last click.
    EXPECT_FALSE(mensagens.Saw("Transferência realizada com sucesso!"));
    tela.chkTodos->setChecked(true);
    tela.chkTodosClick();
    tela.AdvGlowButton1Click();
    return tela.result();
  });
  Tecla(*desk, 118);
  EXPECT_TRUE(mensagens.Saw("Transferência realizada com sucesso!"));
  EXPECT_EQ(mensagens.KindOf("Transferência realizada com sucesso!"), core::MessConfirma);
  EXPECT_EQ(Pedido().GetIDMesa("5"), 0);
  EXPECT_EQ(Cancelados(Pedido().GetIDMesa("8")), "1N 2N 3N ");
  // With all lines moved at once the origin is emptied in a single transfer, and its lines remain
  // as cancelled.
  EXPECT_EQ(Cancelados(origem), "1S 2S 3S ");
}

}  // namespace
