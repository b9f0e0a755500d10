// The closing screen driven offscreen: split tenders with change, the card
// and cheque dialogs, a credit sale within and beyond the limit, a print
// failure after the payment, and the desk's close, cancel and reopen.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <cmath>
#include <deque>

#include "core/DadosReferencia.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "platform/devices/FiscECF.h"
#include "platform/rtl/Format.h"
#include "sales/CreditoPedido.h"
#include "sales/CupomPedido.h"
#include "sales/screens/FormChequePedido.h"
#include "sales/GravacaoPedido.h"
#include "sales/screens/FormConfirmaPedido.h"
#include "sales/screens/FormConsultaPedido.h"
#include "sales/screens/FormNovoPedido.h"
#include "sales/tests/PedidoFixture.h"
#include "sales/tests/RespostasEntrada.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::Currency;

// Fixture for driving the closing screen without a user. SetUp registers in respostas_ a handler
// for each dialog the screen may open; a handler receives the dialog, fills or clicks what it
// needs and returns the result, so nothing waits for input. Tests open the screen with Abrir, take
// tenders with Pagar and then check labels, messages and tables. A test needing other answers
// registers its own handler or changes textos_ or supervisor_.
class FormConfirmaPedidoTest : public PedidoFixture {
protected:
  void SetUp() override {
    PedidoFixture::SetUp();
    testing_ui::App();
    cliente_ = NovoCliente("ANA LIMA");
    produto_ = NovoProduto("OLEO", 42.61);
    Conn().ExecSQL("INSERT INTO CF_BANDEIRA (ID, DESCRICAO, PRAZO) VALUES (3, 'VISA', 30)");
    // Text input boxes are answered from textos_, so a test fills that queue before the action
    // that asks.
    ResponderEntradas(respostas_, textos_, QDialog::Accepted);
    respostas_.On<sales::TFormBandeira>([](sales::TFormBandeira& b) {
      // The button is named after the brand's id, 3, inserted above. The dialog's own result is
      // returned, so the click itself has to accept it.
      b.findChild<QPushButton*>("B3")->click();
      return b.result();
    });
    respostas_.On<sales::TFormChequePedido>([](sales::TFormChequePedido& c) {
      // Just two fields are filled, and acceptance is returned directly without pressing a button
      // of the dialog.
      c.EditBanco->setText("341");
      c.EditCheque->setText("000777");
      return QDialog::Accepted;
    });
    respostas_.On<sales::TFormTroco>([this](sales::TFormTroco& t) {
      // Keeps the text shown. A troco_ that stays empty therefore means the change dialog was not
      // opened.
      troco_ = t.LabelTroco->text().toStdString();
      return QDialog::Accepted;
    });
    respostas_.On<core::TFormLogin>([this](core::TFormLogin& login) {
      // With no supervisor named the login is turned down, which is the default for a test. The
      // cast gives both returns of the lambda the same type, as its deduced return type requires.
      if (supervisor_.empty()) return static_cast<int>(QDialog::Rejected);
      return Entrar(login, supervisor_, "gerente");
    });
  }

  long long NovoPedido(double preco = 42.61) { return SalvarPedido("P", produto_, preco, cliente_); }

  // Opens the screen on one order. The order and its type are set before show() so that they are
  // in place for whatever is loaded on showing, and pending events are processed before a test
  // reads the labels.
  std::unique_ptr<sales::TFormConfirmaPedido> Abrir(long long id) {
    auto tela = std::make_unique<sales::TFormConfirmaPedido>(Dm(), Pedido());
    tela->FID = id;
    tela->pTipoPedido = "P";
    tela->show();
    QApplication::processEvents();
    return tela;
  }
  // Replaces the proposed amount and calls the tender's handler directly, given as a member
  // pointer, so one helper serves cash, card, cheque, credit sale and credit note.
  static void Pagar(sales::TFormConfirmaPedido& tela, const char* valor, void (sales::TFormConfirmaPedido::*botao)()) {
    tela.ValorPag->setText(valor);
    (tela.*botao)();
  }
  bool Pago(long long id) {
    return !Valor("SELECT DATA_PAG FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", id}}).IsNull();
  }

  testing_ui::ModalAnswerer respostas_;
  std::deque<std::string> textos_;
  std::string troco_, supervisor_;
  long long cliente_ = 0, produto_ = 0;
};

TEST_F(FormConfirmaPedidoTest, SplitTendersWithCardAndChequeAndTheChange) {
  testing_ui::MessageRecorder mensagens;
  const long long id = NovoPedido();
  auto tela = Abrir(id);
  EXPECT_EQ(tela->LabelTotalBruto->text().toStdString(), "42,61");
  EXPECT_EQ(tela->ValorPag->text().toStdString(), "42,61");

  Pagar(*tela, "20,00", &sales::TFormConfirmaPedido::btnDinClick);
  // 42,61 - 20,00 = 22,61, shown as missing and also proposed as the next payment.
  EXPECT_EQ(tela->TotalRestante->text().toStdString(), "22,61");
  EXPECT_EQ(tela->ValorPag->text().toStdString(), "22,61");
  // A card tender may not exceed the remainder, since change is given for cash alone, as the
  // second half of this test shows.
  Pagar(*tela, "22,62", &sales::TFormConfirmaPedido::btnCartaoClick);  // a cent above what is missing
  EXPECT_TRUE(mensagens.Saw("Informar o valor menor ou igual ao saldo!"));
  Pagar(*tela, "0", &sales::TFormConfirmaPedido::btnDinClick);
  EXPECT_TRUE(mensagens.Saw("Informar o valor!"));
  // This handler takes the cheque. 22,61 - 10,00 leaves 12,61, so the order has to stay open.
  Pagar(*tela, "10,00", &sales::TFormConfirmaPedido::AdvGlowButton3Click);
  EXPECT_FALSE(Pago(id));
  Pagar(*tela, "12,61", &sales::TFormConfirmaPedido::btnCartaoClick);

  // The card tender brings the remainder to zero and that alone finishes the order; no separate
  // confirmation is made.
  EXPECT_TRUE(Pago(id));
  EXPECT_EQ(tela->result(), QDialog::Accepted);
  // The two refused attempts left no line behind: three tenders are stored and the cheque is item
  // 2.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_FPG WHERE ID = :ID", {{"ID", id}}), 3);
  EXPECT_EQ(Valor("SELECT CHEQUE FROM QX_PEDIDO_FPG_CHEQUE WHERE ID = :ID AND ITEM = 2", {{"ID", id}}).AsString(),
            "000777");
  EXPECT_EQ(Valor("SELECT VALOR FROM CF_BANDEIRAS_FPG WHERE COO = :ID", {{"ID", id}}).AsCurrency(),
            Currency::FromDouble(12.61));
  EXPECT_TRUE(troco_.empty());

  // Cash above what is missing pays the rest and shows the change.
  const long long outro = NovoPedido();
  auto dinheiro = Abrir(outro);
  Pagar(*dinheiro, "50,00", &sales::TFormConfirmaPedido::btnDinClick);
  EXPECT_TRUE(Pago(outro));
  // Of the 50,00 handed over, 42,61 is recorded as the tender; 50,00 - 42,61 = 7,39 appears in the
  // change dialog and not in the table.
  EXPECT_EQ(Valor("SELECT VALOR FROM QX_PEDIDO_FPG WHERE ID = :ID", {{"ID", outro}}).AsCurrency(),
            Currency::FromDouble(42.61));
  EXPECT_EQ(troco_, "TROCO: 7,39");
}

// The closing reads as one block: the title "Valor" sits on its editor and
// each total right above its figure, the spare height left below them.
TEST_F(FormConfirmaPedidoTest, EachCaptionSitsOnWhatItNames) {
  auto tela = Abrir(NovoPedido());
  tela->resize(640, 420);  // as the desk shows it
  // Lets the layout settle at the new size before positions are read.
  QApplication::processEvents();
  QLabel* valor = nullptr;
  // The caption is found by its visible text, so rewording it makes the assertion below stop the
  // test.
  for (QLabel* rotulo : tela->findChildren<QLabel*>())
    if (rotulo->text() == "Valor") valor = rotulo;
  ASSERT_NE(valor, nullptr);
  // A caption's text is centred in its height: the caption keeps the height of its line.
  EXPECT_LE(tela->ValorPag->y() - valor->y(), valor->sizeHint().height() + 12);
  for (QLabel* figura : {tela->LabelTotalBruto, tela->lTotalPago, tela->TotalRestante}) {
    QLabel* titulo = nullptr;
    // A figure's caption is recognised by its position: another label with the same left edge,
    // higher up.
    for (QLabel* rotulo : tela->findChildren<QLabel*>())
      if (rotulo != figura && rotulo->x() == figura->x() && rotulo->y() < figura->y()) titulo = rotulo;
    ASSERT_NE(titulo, nullptr) << figura->objectName().toStdString();
    // Measured from top to top, so a caption stretched by spare height fails: with a hint of 16
    // pixels the figure may start at most 28 below it.
    EXPECT_LE(figura->y() - titulo->y(), titulo->sizeHint().height() + 12) << figura->objectName().toStdString();
  }
}

TEST_F(FormConfirmaPedidoTest, CreditSaleWithinAndBeyondTheLimit) {
  testing_ui::MessageRecorder mensagens;
  Contribuinte("FLAG_LIMITE", "S");
  Conn().ExecSQL("UPDATE CLIENTES SET LIMITE = 500 WHERE ID = :ID", {{"ID", cliente_}});
  // With the limit check switched on, a limit of 500,00 and 420,00 still owed leave 80,00. The
  // first credit sale asks for exactly that, so the test stands on the boundary.
  Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, FK_CLIENTE, NVALOR, SALDO, TIPO) VALUES (999, :C, 420, 420, 'V')",
                 {{"C", cliente_}});
  const long long id = NovoPedido(100);
  auto tela = Abrir(id);

  // 80,00 of 500,00 with 420,00 open: within the limit ("A VISTA", today).
  mensagens.Script({0});
  Pagar(*tela, "80,00", &sales::TFormConfirmaPedido::btnValeClick);
  EXPECT_FALSE(mensagens.Saw("Limite Disponível: 80,00"));
  EXPECT_EQ(tela->TotalRestante->text().toStdString(), "20,00");

  // One cent more counts the 80,00 already on the account in this closing.
  Pagar(*tela, "0,01", &sales::TFormConfirmaPedido::btnValeClick);
  // Nothing is available although the first 80,00 is not yet stored: 500,00 - 420,00 - 80,00 =
  // 0,00. The supervisor login that follows is turned down by the fixture, hence the second
  // message and the unchanged remainder.
  EXPECT_TRUE(mensagens.Saw("Limite Disponível: 0,00"));
  EXPECT_TRUE(mensagens.Saw("Acesso não autorizado."));
  EXPECT_EQ(tela->TotalRestante->text().toStdString(), "20,00");

  // A supervisor whose profile releases the limit; the release is logged.
  Conn().ExecSQL("UPDATE PERFIL SET FLAG_LIBERALIM = 'S' WHERE CODIGO = :P", {{"P", PerfilSupervisor()}});
  // From here the login handler signs in with this name instead of refusing.
  supervisor_ = "GERENTE";
  mensagens.Script({0, 0});
  Pagar(*tela, "20,00", &sales::TFormConfirmaPedido::btnValeClick);
  EXPECT_TRUE(Pago(id));
  // One receivable for each credit tender, 80,00 and 20,00. The attempt of one cent left none.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE VALE = :V", {{"V", "PED." + std::to_string(id)}}), 2);
  // The log is read through the audit connection, and the entry must carry the supervisor's id,
  // not that of the cashier at the till.
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG WHERE ID_USUARIO = :U", {{"U", kSupervisor}}).AsInteger(), 1);
}

// A due date typed that does not exist is refused with its message and
// asked again as it was typed; it never becomes today.
TEST_F(FormConfirmaPedidoTest, AnImpossibleDueDateIsAskedAgainAsTyped) {
  testing_ui::MessageRecorder mensagens;
  // Relative to today because the screen limits how far ahead a due date may lie; a fixed date
  // would in time fall outside that range.
  const QDate vencimento = QDate::currentDate().addDays(10);
  std::deque<QString> digitados = {QStringLiteral("31/02/2027"), vencimento.toString("dd/MM/yyyy")};
  // Holds the text each box opened with, which is how the test sees that the refused date was
  // offered again.
  std::vector<QString> propostas;
  // Takes over the date boxes for this test, since the fixture's text queue neither types key by
  // key nor records what was proposed.
  testing_ui::ModalAnswerer caixas;
  caixas.On<QInputDialog>([&](QInputDialog& caixa) {
    propostas.push_back(caixa.textValue());
    // Refuses a third box, so a screen that kept asking would end in a failed check and not in an
    // endless loop.
    if (digitados.empty()) return static_cast<int>(QDialog::Rejected);
    // The box is shown and its editor focused so that real key strokes reach it, passing through
    // whatever the editor does with typing, which setText would skip.
    caixa.show();
    auto* linha = caixa.findChild<QLineEdit*>();
    linha->setFocus();
    // Selecting the proposed text makes the typing replace it; otherwise the new digits would be
    // mixed into the old date.
    linha->selectAll();
    QTest::keyClicks(linha, digitados.front());
    digitados.pop_front();
    caixa.hide();
    return static_cast<int>(QDialog::Accepted);
  });
  const long long id = NovoPedido(90);
  auto tela = Abrir(id);
  mensagens.Script({0});  // "A VISTA"
  Pagar(*tela, "90,00", &sales::TFormConfirmaPedido::btnValeClick);
  EXPECT_TRUE(mensagens.Saw("Data inválida: 31/02/2027"));
  ASSERT_EQ(propostas.size(), 2u);
  EXPECT_EQ(propostas[1], QStringLiteral("31/02/2027")) << "the text typed is kept";
  ASSERT_TRUE(Pago(id));
  const rtl::TDateTime devido =
      Valor("SELECT DVENCIMENTO FROM TNOTADUPLICATA WHERE VALE = :V", {{"V", "PED." + std::to_string(id)}}).AsDateTime();
  // The whole part of a TDateTime is the day and the fraction the time, so rounding down compares
  // the dates whatever the hour stored.
  EXPECT_DOUBLE_EQ(std::floor(devido.Value()),
                   rtl::TDateTime::EncodeDate(vencimento.year(), vencimento.month(), vencimento.day()).Value());
}

// The due date typed as the date editors take it, its digits without the
// slashes, is that date: no message, asked once.
TEST_F(FormConfirmaPedidoTest, ADueDateTypedAsItsDigitsIsTaken) {
  testing_ui::MessageRecorder mensagens;
  const QDate vencimento = QDate::currentDate().addDays(20);
  int perguntas = 0;
  testing_ui::ModalAnswerer caixas;
  caixas.On<QInputDialog>([&](QInputDialog& caixa) {
    // A second question is cancelled but still counted, so the check on perguntas reports it.
    if (++perguntas > 1) return static_cast<int>(QDialog::Rejected);
    caixa.show();
    auto* linha = caixa.findChild<QLineEdit*>();
    linha->setFocus();
    linha->selectAll();
    // Eight digits without separators: 5 March 2027 would be typed as 05032027.
    QTest::keyClicks(linha, vencimento.toString("ddMMyyyy"));
    caixa.hide();
    return static_cast<int>(QDialog::Accepted);
  });
  const long long id = NovoPedido(90);
  auto tela = Abrir(id);
  mensagens.Script({0});  // "A VISTA"
  Pagar(*tela, "90,00", &sales::TFormConfirmaPedido::btnValeClick);
  EXPECT_FALSE(mensagens.Saw("Data inválida: " + vencimento.toString("ddMMyyyy").toStdString()));
  EXPECT_EQ(perguntas, 1);
  ASSERT_TRUE(Pago(id));
  const rtl::TDateTime devido =
      Valor("SELECT DVENCIMENTO FROM TNOTADUPLICATA WHERE VALE = :V", {{"V", "PED." + std::to_string(id)}}).AsDateTime();
  EXPECT_DOUBLE_EQ(std::floor(devido.Value()),
                   rtl::TDateTime::EncodeDate(vencimento.year(), vencimento.month(), vencimento.day()).Value());
}

TEST_F(FormConfirmaPedidoTest, InstalmentsAddUpAndADateOutOfRangeIsRefused) {
  const auto dia = [](int d) { return rtl::TDateTime::EncodeDate(2027, 1, d); };
  // 33,33 + 33,33 + 33,34 = 100,00, the odd cent being on the last instalment. The comparison is
  // exact, so a total of 100,01 is refused with no tolerance.
  const std::vector<sales::TParcela> tres = {{dia(10), Currency::FromDouble(33.33)},
                                             {dia(20), Currency::FromDouble(33.33)},
                                             {dia(30), Currency::FromDouble(33.34)}};
  EXPECT_TRUE(sales::ParcelasConferem(tres, Currency::FromDouble(100)));
  EXPECT_FALSE(sales::ParcelasConferem(tres, Currency::FromDouble(100.01)));

  testing_ui::MessageRecorder mensagens;
  const long long id = NovoPedido(90);
  auto tela = Abrir(id);
  mensagens.Script({0});
  // 91 days ahead is a real date but beyond what the screen accepts, so the sale is refused and
  // the order stays open.
  textos_ = {QDate::currentDate().addDays(91).toString("dd/MM/yyyy").toStdString()};
  Pagar(*tela, "90,00", &sales::TFormConfirmaPedido::btnValeClick);
  EXPECT_TRUE(mensagens.Saw("Data inválida"));
  EXPECT_FALSE(Pago(id));

  // "PARCELADO": the instalment dialog splits the amount for the customer.
  std::vector<sales::TParcela> parcelas = {{dia(10), Currency::FromDouble(30)}, {dia(20), Currency::FromDouble(30)}};
  // Records what the screen asks of the instalment step: the amount to split and the customer.
  std::vector<std::pair<Currency, std::int64_t>> pedidos;
  // Stands in for the instalment dialog. It reads parcelas by reference and returns a copy, so the
  // instalment added further down is part of the next answer.
  tela->EscolherParcelas = [&](QWidget*, Currency valor, std::int64_t cliente) {
    pedidos.emplace_back(valor, cliente);
    return std::optional(parcelas);
  };
  mensagens.Script({1});
  Pagar(*tela, "90,00", &sales::TFormConfirmaPedido::btnValeClick);  // 60,00 of 90,00
  EXPECT_TRUE(mensagens.Saw("A soma das parcelas deve ser igual ao valor a prazo."));
  // 30,00 + 30,00 = 60,00 does not cover 90,00, and neither of the two instalments may stay behind
  // as a tender.
  EXPECT_EQ(Pedido().cdsForma.RecordCount(), 0);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0], std::pair(Currency::FromDouble(90), static_cast<std::int64_t>(cliente_)));

  // The third instalment completes the 90,00, and the same sale is now taken.
  parcelas.push_back({dia(30), Currency::FromDouble(30)});
  mensagens.Script({1});
  Pagar(*tela, "90,00", &sales::TFormConfirmaPedido::btnValeClick);
  EXPECT_TRUE(Pago(id));
  db::TQuery dup(Dm().RESTDataBase);
  dup.SetSQL("SELECT CNUMERO, DVENCIMENTO, NVALOR FROM TNOTADUPLICATA WHERE VALE = :V ORDER BY CNUMERO");
  dup.ParamByName("V").SetAsString("PED." + std::to_string(id));
  dup.Open();
  std::vector<std::string> linhas;
  // Each receivable becomes one line of text, so a single comparison covers number, due date,
  // value and how many there are. The numbers run 1 to 3, one for each instalment.
  for (; !dup.Eof(); dup.Next())
    linhas.push_back(dup.FieldByName("CNUMERO").AsString() + " " + dup.FieldByName("DVENCIMENTO").AsDateTime().ToIsoDate() +
                     " " + rtl::FormatFloat("0.00", dup.FieldByName("NVALOR").AsFloat()));
  EXPECT_EQ(linhas, (std::vector<std::string>{"1 2027-01-10 30,00", "2 2027-01-20 30,00", "3 2027-01-30 30,00"}));
}

TEST_F(FormConfirmaPedidoTest, APrintFailureAfterThePaymentSaysTheOrderWasPaid) {
  testing_ui::MessageRecorder mensagens;
  Parametro("USAECF", "S");
  Parametro("IMPRIMIRCUPOMPOSPEDIDO", "S");
  // Called after the two parameters are stored, so that the new module finds them.
  CriarModulo();
  const long long id = NovoPedido();
  // Its folder does not exist, so writing the coupon fails as a printer fault would.
  devices::TFiscECFArquivo semPapel(TempFolder() + "/nao/existe/ecf.txt");
  const sales::TEcfEstacao estacao{"BE01", 1, "01"};
  // Not opened through Abrir because the printer and its station must be attached before show().
  // The screen holds plain pointers to both, so they are declared first and outlive it.
  auto tela = std::make_unique<sales::TFormConfirmaPedido>(Dm(), Pedido());
  tela->FID = id;
  tela->pTipoPedido = "P";
  tela->FiscECF1 = &semPapel;
  tela->EcfEstacao = &estacao;
  tela->show();
  Pagar(*tela, "42,61", &sales::TFormConfirmaPedido::btnDinClick);
  EXPECT_TRUE(Pago(id));
  ASSERT_FALSE(mensagens.Messages().empty());
  // Checks the beginning of the last message only, since the detail after the colon depends on the
  // error.
  EXPECT_EQ(mensagens.Messages().back().text.rfind("Pedido recebido, mas a impressão falhou: ", 0), 0u);
  // The general receiving error must not appear either: it would suggest taking the money a second
  // time.
  for (const std::string& texto : mensagens.Texts()) EXPECT_EQ(texto.find("Erro ao receber pedidos"), std::string::npos);
}

TEST_F(FormConfirmaPedidoTest, TheDeskClosesCancelsAndReopens) {
  testing_ui::MessageRecorder mensagens;
  for (int funcao : {73, 74}) Permitir(PerfilCaixa(), funcao);
  const long long id = NovoPedido();
  auto desk = std::make_unique<sales::TFormConsultaPedido>(Dm(), Pedido());
  desk->pTipoPedido = "P";
  desk->show();
  QApplication::processEvents();
  // The desk opens the closing screen itself, so the payment is made inside this handler, and the
  // screen's own result is what tells the desk that the order was closed.
  respostas_.On<sales::TFormConfirmaPedido>([](sales::TFormConfirmaPedido& tela) {
    tela.show();
    tela.ValorPag->setText("42,61");
    tela.btnDinClick();
    return tela.result();
  });
  bool tratada = false;
  desk->FormKeyDown(116, Qt::NoModifier, tratada);  // F5
  EXPECT_TRUE(Pago(id));
  EXPECT_EQ(Pedido().sqlPedido.RecordCount(), 0) << "the open list no longer shows it";

  // F2 on the closed list reopens it, its tender gone.
  desk->chkFechados->setChecked(true);
  // The list has to be loaded again after the filter changes, as the next key acts on the order
  // the list holds.
  desk->Pesquisar();
  mensagens.Script({0});
  tratada = false;
  desk->FormKeyDown(113, Qt::NoModifier, tratada);
  EXPECT_FALSE(Pago(id));
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM QX_PEDIDO_FPG"), 0);

  // F11 cancels it.
  desk->chkFechados->setChecked(false);
  // The reopened order belongs to the open list again, so the filter goes back before the cancel
  // key is sent.
  desk->Pesquisar();
  mensagens.Script({0});
  tratada = false;
  desk->FormKeyDown(122, Qt::NoModifier, tratada);
  EXPECT_EQ(Valor("SELECT CANCELADO FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", id}}).AsString(), "S");
  EXPECT_TRUE(mensagens.Saw("Atenção: Confirma o cancelamento do Pedido?"));
}

// 20,5 L x 6,19 is a line of 126,90 (not 126,895): the order's total is
// what its lines show, and a payment in cents leaves nothing missing. An
// order stored before lines were kept in cents is paid in cents too.
TEST_F(FormConfirmaPedidoTest, AmountsAreInCents) {
  testing_ui::MessageRecorder mensagens;
  const long long gasolina = NovoProduto("GASOLINA", 6.19);
  db::TClientDataSet& itens = Pedido().cdsItem;
  itens.EmptyDataSet();
  NovaLinha(itens, 1, gasolina, 20.5, 6.19);
  NovaLinha(itens, 2, produto_, 1, 13);
  sales::TCabecalhoPedido cabecalho;
  cabecalho.TipoPedido = "P";
  cabecalho.Cliente = cliente_;
  const long long id = sales::GravarPedido(Pedido(), cabecalho, itens);
  EXPECT_EQ(Valor("SELECT TOTAL FROM QX_PEDIDO_ITEM WHERE ID = :ID AND ITEM = 1", {{"ID", id}}).AsCurrency(),
            Currency::FromDouble(126.90));
  auto tela = Abrir(id);
  // 126,90 + 13,00 = 139,90. Kept at three decimals, the line would give 139,895, and a payment in
  // cents could not match it.
  EXPECT_EQ(tela->LabelTotalBruto->text().toStdString(), "139,90");
  Pagar(*tela, "100,00", &sales::TFormConfirmaPedido::btnDinClick);
  EXPECT_EQ(tela->TotalRestante->text().toStdString(), "39,90");
  Pagar(*tela, "39,90", &sales::TFormConfirmaPedido::btnCartaoClick);
  EXPECT_TRUE(Pago(id));
  EXPECT_EQ(tela->TotalRestante->text().toStdString(), "0,00");

  const long long antigo = NovoPedido();
  // Imitates the older storage by overwriting the saved line with its uncut total; the screen must
  // still ask for 126,90.
  Conn().ExecSQL("UPDATE QX_PEDIDO_ITEM SET QTD = 20.5, VALOR = 6.19, TOTAL = 126.895 WHERE ID = :ID",
                 {{"ID", antigo}});
  auto outra = Abrir(antigo);
  EXPECT_EQ(outra->LabelTotalBruto->text().toStdString(), "126,90");
  // Paid by card on purpose, because that tender refuses more than the remainder: 126,899 has to
  // become 126,90, equal to what is due, before the two are compared.
  Pagar(*outra, "126,899", &sales::TFormConfirmaPedido::btnCartaoClick);  // typed beyond the cent
  EXPECT_TRUE(Pago(antigo));
  EXPECT_EQ(outra->TotalRestante->text().toStdString(), "0,00");
  EXPECT_EQ(Valor("SELECT VALOR FROM QX_PEDIDO_FPG WHERE ID = :ID", {{"ID", antigo}}).AsCurrency(),
            Currency::FromDouble(126.90));
  EXPECT_FALSE(mensagens.Saw("Informar o valor menor ou igual ao saldo!"));
}

// With the fiscal-printer setting on and no fiscal printer driver, the desk
// says so and the closing issues no coupon: no coupon number is recorded.
TEST_F(FormConfirmaPedidoTest, WithoutAFiscalPrinterNoCouponIsRecorded) {
  testing_ui::MessageRecorder mensagens;
  Parametro("USAECF", "S");
  Parametro("IMPRIMIRCUPOMPOSPEDIDO", "S");
  CriarModulo();
  Dm().vCaminho = TempFolder();
  Permitir(PerfilCaixa(), 73);
  const long long id = NovoPedido();
  auto desk = std::make_unique<sales::TFormConsultaPedido>(Dm(), Pedido());
  // Checked ahead of show(): building the desk is enough to give the message and leave the printer
  // pointer null, and a null pointer is what the closing then works with.
  EXPECT_EQ(desk->FiscECF1, nullptr);
  ASSERT_FALSE(mensagens.Messages().empty());
  EXPECT_EQ(mensagens.Messages().front().text.rfind("Impressora fiscal não disponível", 0), 0u);
  desk->pTipoPedido = "P";
  desk->show();
  QApplication::processEvents();
  respostas_.On<sales::TFormConfirmaPedido>([](sales::TFormConfirmaPedido& tela) {
    tela.show();
    tela.ValorPag->setText("42,61");
    tela.btnDinClick();
    return tela.result();
  });
  desk->acFecharConta->trigger();
  EXPECT_TRUE(Pago(id));
  // The order is paid, yet neither a coupon number nor a coupon date may be stored, since nothing
  // was printed.
  EXPECT_TRUE(Valor("SELECT COO_CUPOM FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", id}}).IsNull());
  EXPECT_TRUE(Valor("SELECT DATA_CUPOM FROM QX_PEDIDO WHERE ID = :ID AND TIPO_PEDIDO = 'P'", {{"ID", id}}).IsNull());
  EXPECT_FALSE(mensagens.Saw("Deseja Imprimir o Cupom Fiscal?"));
}

TEST_F(FormConfirmaPedidoTest, ACreditNoteTenderTakesTheChosenNotes) {
  testing_ui::MessageRecorder mensagens;
  for (double v : {10.0, 25.0})
    Conn().ExecSQL("INSERT INTO NOTA_CREDITO (ID_CLIENTE, VALOR, SALDO) VALUES (:C, :S, :S)", {{"C", cliente_}, {"S", v}});
  // The search window that comes up for this tender is accepted just as it opens.
  respostas_.On<core::TFormPesquisaPadrao>([](core::TFormPesquisaPadrao&) { return QDialog::Accepted; });
  bool selecionar = false;
  // One handler serves both attempts: selecionar is captured by reference, so setting it later
  // changes what the next dialog does. Confirming with nothing chosen is refused and the tender is
  // dropped.
  respostas_.On<sales::TFormCredito>([&selecionar](sales::TFormCredito& c) {
    if (selecionar) c.btnTodos->click();
    c.btnConfirmar->click();
    return c.result();
  });
  const long long id = NovoPedido();
  auto tela = Abrir(id);
  Pagar(*tela, "20,00", &sales::TFormConfirmaPedido::AdvGlowButton1Click);  // nothing chosen
  EXPECT_TRUE(mensagens.Saw("Favor selecionar pelo menos uma nota de crédito."));
  EXPECT_TRUE(mensagens.Saw("Ação cancela!"));
  selecionar = true;
  Pagar(*tela, "20,00", &sales::TFormConfirmaPedido::AdvGlowButton1Click);
  // The tender counts for the 20,00 typed, not for the 35,00 of the two notes chosen: 42,61 -
  // 20,00 = 22,61.
  EXPECT_EQ(tela->TotalRestante->text().toStdString(), "22,61");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM NOTA_CREDITO WHERE SALDO < VALOR"), 0) << "used only by the finish";
  Pagar(*tela, "22,61", &sales::TFormConfirmaPedido::btnDinClick);
  EXPECT_TRUE(Pago(id));
  // 10,00 + 25,00 - 20,00 = 15,00 left on the notes once the cash tender finishes the order.
  EXPECT_DOUBLE_EQ(Valor("SELECT SUM(SALDO) FROM NOTA_CREDITO").AsFloat(), 15);
}

TEST_F(FormConfirmaPedidoTest, AlteringTheOrderDropsTheTendersTaken) {
  testing_ui::MessageRecorder mensagens;
  // Granted before the screen opens, where the alter button is then expected to be enabled.
  Permitir(PerfilCaixa(), 70);
  const long long id = NovoPedido();
  auto tela = Abrir(id);
  EXPECT_TRUE(tela->btnAltera->isEnabled());
  Pagar(*tela, "10,00", &sales::TFormConfirmaPedido::btnDinClick);
  Pagar(*tela, "10,00", &sales::TFormConfirmaPedido::btnDinClick);
  EXPECT_EQ(tela->lTotalPago->text().toStdString(), "20,00");
  // Plays the order entry opened for altering: it must arrive in operation "A" with the customer
  // loaded, and it then changes the quantity and confirms.
  respostas_.On<sales::TFormNovoPedido>([this](sales::TFormNovoPedido& entrada) {
    entrada.show();
    EXPECT_EQ(entrada.pOperacao, "A");
    EXPECT_EQ(entrada.NomeCliente->text().toStdString(), "ANA LIMA");
    // Queued just before AlterarQuantidade, which asks for the new quantity through an input box.
    textos_ = {"2"};
    entrada.AlterarQuantidade();
    entrada.btnOKClick();
    return entrada.result();
  });
  tela->btnAlteraClick();
  EXPECT_EQ(tela->lTotalPago->text().toStdString(), "0,00");
  // 2 x 42,61 = 85,22, the whole new total: the 20,00 already taken belonged to the old one and is
  // not deducted.
  EXPECT_EQ(tela->TotalRestante->text().toStdString(), "85,22");
  EXPECT_EQ(Pedido().cdsForma.RecordCount(), 0);
}

TEST_F(FormConfirmaPedidoTest, WithNoBrandThePickerSaysWhereBrandsAreRegistered) {
  Conn().ExecSQL("DELETE FROM CF_BANDEIRA");
  sales::TFormBandeira vazio(Dm());
  EXPECT_TRUE(vazio.Botoes.empty());
  ASSERT_NE(vazio.LabelSemBandeiras, nullptr);
  EXPECT_TRUE(vazio.LabelSemBandeiras->text().contains(QString::fromUtf8("Relatório de Lucro → \"Taxa Cartões\"")));

  // A new installation's first rows give the card tender its brands.
  core::AtualizarDadosReferencia(Conn());
  // A new picker is needed because the brand buttons are made when it is built; the first one
  // stays empty even after the brands are stored.
  sales::TFormBandeira seletor(Dm());
  EXPECT_EQ(seletor.LabelSemBandeiras, nullptr);
  // Has to hold before front() is used, which is undefined on an empty list.
  ASSERT_EQ(seletor.Botoes.size(), 8u);
  EXPECT_EQ(seletor.Botoes.front()->text(), QString::fromUtf8("VISA CRÉDITO"));
  seletor.Botoes.front()->click();
  EXPECT_EQ(seletor.result(), QDialog::Accepted);
  EXPECT_EQ(seletor.PRAZO, 30);
}

// The brand picker by the keyboard: Tab walks the brands and Enter picks
// the one that has the focus, as on every button.
TEST_F(FormConfirmaPedidoTest, EnterPicksTheBrandThatHasTheFocus) {
  Conn().ExecSQL("DELETE FROM CF_BANDEIRA");
  core::AtualizarDadosReferencia(Conn());
  sales::TFormBandeira seletor(Dm());
  ASSERT_GE(seletor.Botoes.size(), 2u);
  seletor.show();
  // Qt reports a focus widget just for the active window, and with none the key clicks below would
  // have no target.
  QApplication::setActiveWindow(&seletor);
  seletor.Botoes.front()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // Stops here if Tab went elsewhere, so that Enter is not sent to the wrong widget.
  ASSERT_EQ(QApplication::focusWidget(), seletor.Botoes[1]);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(seletor.result(), QDialog::Accepted);
  EXPECT_EQ(seletor.DESCRICAO, seletor.Botoes[1]->text().toStdString());
  // The first brand has PRAZO 30, so a 1 here shows that Enter chose the focused second button and
  // not the first.
  EXPECT_EQ(seletor.PRAZO, 1) << "a debit brand";
}

}  // namespace
