// The order desk driven offscreen: its modes and search, the refresh that
// keeps the selection, the NF-e server check against a loopback listener,
// and a launch whose saved order the desk lists and opens again.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <deque>
#include <fstream>

#include "core/Exec.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "platform/devices/FiscECF.h"
#include "platform/net/tests/LoopbackServer.h"
#include "sales/GravacaoPedido.h"
#include "sales/screens/FormConsultaPedido.h"
#include "sales/screens/FormNovoPedido.h"
#include "sales/tests/PedidoFixture.h"
#include "sales/tests/RespostasEntrada.h"
#include "tests/ui/ScreenTest.h"

namespace {

using rtl::Currency;

// Each test starts with one product at price 6, one seller and a cashier profile allowed to launch
// and alter. The desks work on the queries of the shared Pedido(), so tests read the list and the
// selection there instead of from the grid.
class FormConsultaPedidoTest : public PedidoFixture {
protected:
  static constexpr int kLancamento = 69, kAlteracao = 70;

  void SetUp() override {
    PedidoFixture::SetUp();
    // A QApplication has to exist before the first widget is built, and the tests build their
    // desks right after this.
    testing_ui::App();
    // Both objects are handed over before they hold anything. A test fills textos_ later, just
    // before the step that raises the prompt.
    ResponderEntradas(respostas_, textos_);
    // entrada_ is looked up at each opening, so a test can swap the operator's behaviour between
    // two key presses. While it is empty the entry is given up, as if cancelled.
    respostas_.On<sales::TFormNovoPedido>([this](sales::TFormNovoPedido& tela) {
      tela.show();  // the entry prepares itself when shown
      const int resultado = entrada_ ? entrada_(tela) : static_cast<int>(QDialog::Rejected);
      tela.hide();
      return resultado;
    });
    produto_ = NovoProduto("REFRIGERANTE", 6);
    vendedor_ = NovoVendedor("CARLOS");
    Permitir(PerfilCaixa(), kLancamento);
    Permitir(PerfilCaixa(), kAlteracao);
  }

  // The type is set before show(), because title, search fields and list are settled by the time
  // the desk is shown. The caller owns the desk.
  std::unique_ptr<sales::TFormConsultaPedido> Abrir(const std::string& tipo) {
    auto desk = std::make_unique<sales::TFormConsultaPedido>(Dm(), Pedido());
    desk->pTipoPedido = tipo;
    desk->show();
    QApplication::processEvents();
    return desk;
  }

  // The tests count on IDs running from 1 in saving order: after two calls, the second order is ID
  // 2.
  long long Salvar(const std::string& tipo) { return SalvarPedido(tipo, produto_, 6); }

  // Calls the key handler directly, so neither focus nor a real key event matters. The codes are
  // Windows virtual keys, not Qt::Key values: 115 is F4, 117 is F6, 121 is F10. No modifier is
  // sent, so Ctrl shortcuts must call FormKeyDown themselves.
  static void Tecla(sales::TFormConsultaPedido& desk, int tecla) {
    bool tratada = false;
    desk.FormKeyDown(tecla, Qt::NoModifier, tratada);
  }
  // Reads the current row of the shared query, so it needs a list that is not empty.
  long long Selecionado() { return Pedido().sqlPedido.FieldByName("ID").AsInteger(); }

  // Count() includes the text prompts as well as the screens, so a launch that asks one quantity
  // adds 2.
  testing_ui::ModalAnswerer respostas_;
  std::deque<std::string> textos_;
  // Plays the operator inside the order entry; the number it returns becomes the dialog's result.
  std::function<int(sales::TFormNovoPedido&)> entrada_;
  long long produto_ = 0, vendedor_ = 0;
};

TEST_F(FormConsultaPedidoTest, ModesSearchAndTheCheckBoxes) {
  testing_ui::MessageRecorder mensagens;
  Salvar("D");
  Salvar("D");
  // An order of another type, which the budgets' desk must leave out: it lists 2 of the 3.
  Salvar("P");
  {
    auto desk = Abrir("D");
    EXPECT_EQ(desk->windowTitle().toStdString(), "DAV - Orçamento");
    EXPECT_EQ(desk->LabelTitulo->text().toStdString(), "DAV - Orçamento");
    ASSERT_EQ(desk->cbxPesquisa->count(), 4);
    EXPECT_EQ(desk->cbxPesquisa->currentText().toStdString(), "Nome do Cliente");
    EXPECT_EQ(Pedido().sqlPedido.RecordCount(), 2);  // an empty name lists every budget
    EXPECT_EQ(desk->LabelRegistros->text().toStdString(), "Quantidade de Registros: 0002");

    // Entry 0 searches by order number, so the text 2 finds the second budget alone.
    desk->cbxPesquisa->setCurrentIndex(0);
    desk->txtPesquisa->setText("2");
    desk->Pesquisar();
    ASSERT_EQ(Pedido().sqlPedido.RecordCount(), 1);
    EXPECT_EQ(Selecionado(), 2);
    EXPECT_EQ(Pedido().sqlItem.RecordCount(), 1) << "the items follow the selection";

    desk->txtPesquisa->setText("DOIS");  // letters in a number field: told, list kept
    desk->Pesquisar();
    EXPECT_TRUE(mensagens.Saw("Favor informar um número para a pesquisa."));
    EXPECT_EQ(Pedido().sqlPedido.RecordCount(), 1);

    // The two boxes exclude each other: checking the cancelled one clears the closed one.
    desk->chkFechados->setChecked(true);
    desk->chkCancelados->setChecked(true);
    EXPECT_FALSE(desk->chkFechados->isChecked());
  }
  // The temporary desk lives until the end of the statement, long enough to read its text. Index 4
  // is the fifth entry, which comes after the four that the budgets' desk has.
  EXPECT_EQ(Abrir("O")->cbxPesquisa->itemText(4).toStdString(), "Placa do Veiculo");
  EXPECT_EQ(Abrir("R")->cbxPesquisa->itemText(4).toStdString(), "N° da Mesa/Comanda");

  // A profile that does not see closed orders has neither check box.
  Conn().ExecSQL("UPDATE PERFIL SET FLAG_PEDIDOF = 'S' WHERE CODIGO = :C", {{"C", PerfilCaixa()}});
  // A new desk is opened after the profile changes. isVisibleTo asks whether the box would show
  // along with its desk, so the answer does not depend on the window being on screen.
  auto restrito = Abrir("D");
  EXPECT_FALSE(restrito->chkFechados->isVisibleTo(restrito.get()));
  EXPECT_FALSE(restrito->chkCancelados->isVisibleTo(restrito.get()));
}

// The vehicle columns: on the service orders' desk, and on the budgets' desk
// of a workshop (line of business 4), whose budgets become service orders.
TEST_F(FormConsultaPedidoTest, VehicleColumnsOnServiceOrdersAndAWorkshopsBudgets) {
  // Hidden columns remain in the model, so they are filtered out here; otherwise the vehicle
  // titles could be found on a desk that does not show them.
  const auto titulos = [](sales::TFormConsultaPedido& desk) {
    std::vector<std::string> r;
    const QAbstractItemModel& m = *desk.cxGrid->model();
    for (int c = 0; c < m.columnCount(); ++c)
      if (!desk.cxGrid->isColumnHidden(c)) r.push_back(m.headerData(c, Qt::Horizontal).toString().toStdString());
    return r;
  };
  struct Caso {
    int ramo;
    const char* tipo;
    bool veiculos;
  };
  for (const Caso& c : {Caso{4, "D", true}, Caso{1, "D", false}, Caso{2, "O", true}, Caso{4, "P", false}}) {
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET RAMO = :R", {{"R", c.ramo}});
    // The titles are copied out before the temporary desk is destroyed, and the next round opens a
    // fresh one under its own RAMO.
    const std::vector<std::string> colunas = titulos(*Abrir(c.tipo));
    for (const char* veiculo : {"Placa", "Modelo", "Ano"})
      EXPECT_EQ(std::find(colunas.begin(), colunas.end(), veiculo) != colunas.end(), c.veiculos)
          << "ramo " << c.ramo << ", desk " << c.tipo << ": " << veiculo;
  }
}

TEST_F(FormConsultaPedidoTest, TheRefreshKeepsTheSelectedOrder) {
  Salvar("P");
  Salvar("P");
  auto desk = Abrir("P");
  EXPECT_EQ(desk->Timer1->interval(), 20000);
  // Once the third order is saved, ID 2 is neither the first nor the newest, so a refresh that
  // jumped to either end would be noticed.
  ASSERT_TRUE(Pedido().sqlPedido.Locate("ID", {rtl::Variant(2)}));
  Salvar("P");  // another station's order
  // The timer's handler is called by hand, which spares the test the 20 second wait.
  desk->Timer1Timer();
  EXPECT_EQ(Pedido().sqlPedido.RecordCount(), 3);
  EXPECT_EQ(Selecionado(), 2);

  // Closed orders shown: no refresh.
  desk->chkFechados->setChecked(true);
  // No order is closed yet, so this search empties the list. Order 1 is then closed behind the
  // desk's back: a refresh would bring the count to 1, and it staying 0 shows that none ran.
  desk->Pesquisar();
  Conn().ExecSQL("UPDATE QX_PEDIDO SET DATA_PAG = CURRENT_TIMESTAMP WHERE ID = 1");
  desk->Timer1Timer();
  EXPECT_EQ(Pedido().sqlPedido.RecordCount(), 0);
}

TEST_F(FormConsultaPedidoTest, ShowingTheDeskTestsTheNfeServer) {
  Dm().vCaminho = TempFolder();
  net::testing::TLoopbackListener servidor;
  std::vector<bool> marcados;
  std::vector<std::string> falhas;
  // Abrir is not used here because the port and the callback must be in place before show(), which
  // starts the check. The desk is destroyed when the lambda returns, so the result has to arrive
  // before that.
  const auto mostrar = [&](int porta) {
    auto desk = std::make_unique<sales::TFormConsultaPedido>(Dm(), Pedido());
    desk->ServidorNfe.Porta = porta;
    desk->MarcarServidorNfe = [&](bool ok, const std::string& falha) {
      marcados.push_back(ok);
      falhas.push_back(falha);
    };
    desk->show();
  };
  // A station that names no NF-e server runs no check: the NF-e service
  // stays as the status query left it.
  mostrar(servidor.Port());
  EXPECT_TRUE(marcados.empty());

  {
    // The inner block closes the stream, so the file is fully written before the next desk reads
    // it.
    std::ofstream base(TempFolder() + "/Base.ini");
    base << "[NFE]\nSERVIDOR=127.0.0.1\n";
  }
  mostrar(servidor.Port());
  // The same port is tried with the listener up and then closed, giving true and then false. The
  // first opening, without Base.ini, added nothing, so exactly two results are expected.
  servidor.Close();
  mostrar(servidor.Port());
  EXPECT_EQ(marcados, (std::vector<bool>{true, false}));
  ASSERT_EQ(falhas.size(), 2u);
  EXPECT_EQ(falhas[0], "");
  EXPECT_EQ(falhas[1], "o servidor NF-e 127.0.0.1 (porta " + std::to_string(servidor.Port()) +
                           ", Base.ini) não respondeu quando o balcão de pedidos foi aberto");
}

// The closing and the shift commands appear only with two station
// switches: the desk names the ones that are off and where they are.
TEST_F(FormConsultaPedidoTest, TheDeskSaysWhatToSwitchOnForClosingAndTheShift) {
  struct Caso {
    bool fechaConta, caixaTurno;
    std::vector<std::string> citados;
  };
  // The quotation marks are part of the searched text, so a switch counts as named only when its
  // whole title appears in quotes.
  const std::string fechar = "\"Mostrar Botao Fechar Conta no Pedido\"", turno = "\"Utilizar Caixa Turno no Pedido\"";
  const Caso casos[] = {{false, false, {fechar, turno}}, {true, false, {turno}}, {false, true, {fechar}}, {true, true, {}}};
  for (const Caso& c : casos) {
    // The two switches live in different places, one in a field of the data module and the other
    // in a stored parameter. Both are set before the desk opens.
    Dm().vFechaConta = c.fechaConta;
    Parametro("CAIXATURNOPV", c.caixaTurno ? "S" : "N");
    auto desk = Abrir("P");
    const std::string texto = desk->LabelRequisitos->text().toStdString();
    EXPECT_EQ(desk->LabelRequisitos->isVisibleTo(desk.get()), !c.citados.empty()) << texto;
    for (const std::string& chave : {fechar, turno}) {
      const bool citado = std::find(c.citados.begin(), c.citados.end(), chave) != c.citados.end();
      EXPECT_EQ(texto.find(chave) != std::string::npos, citado) << chave << " in: " << texto;
    }
    if (!c.citados.empty()) {
      EXPECT_NE(texto.find("Configurações → Parâmetros"), std::string::npos);
    }
    // "Os dois" (both) only where both are named.
    EXPECT_EQ(texto.find("Os dois") != std::string::npos, c.citados.size() == 2) << texto;
    // The shift label follows its own switch alone: in the third case it shows although the
    // closing switch is off.
    EXPECT_EQ(desk->lblAbrirCaixa->isVisibleTo(desk.get()), c.caixaTurno);
  }
}

// The shortcut labels stand apart from each other, each with its own key.
TEST_F(FormConsultaPedidoTest, TheShortcutLabelsDoNotRunTogether) {
  // With the shift switched on, the opening and closing labels are shown too, so all seven take
  // part in the layout.
  Parametro("CAIXATURNOPV", "S");
  auto desk = Abrir("P");
  desk->resize(1280, 768);
  // Lets the layout settle at the new size; the geometry read below would otherwise be stale.
  QApplication::processEvents();
  std::vector<QLabel*> atalhos;
  // The names are in left to right order. The distance check compares neighbours and the key table
  // below uses the same indexes, so a new label must go in its place on screen.
  for (const char* nome : {"lblAjuda", "lblConsultaPreco", "lblRecebimento", "lblGaveta", "lblSangria", "lblAbrirCaixa",
                           "lblFecharCaixa"}) {
    auto* rotulo = desk->findChild<QLabel*>(nome);
    ASSERT_NE(rotulo, nullptr) << nome;
    atalhos.push_back(rotulo);
  }
  for (std::size_t i = 1; i < atalhos.size(); ++i) {
    const QRect antes = atalhos[i - 1]->geometry(), depois = atalhos[i]->geometry();
    // QRect::right() is the last pixel inside the label. A label at 0 with width 100 ends at 99,
    // so the next may start at 107, leaving 7 free pixels.
    EXPECT_GE(depois.left() - antes.right(), 8) << atalhos[i - 1]->text().toStdString() << " / "
                                                << atalhos[i]->text().toStdString();
    // The whole text fits its label.
    EXPECT_GE(atalhos[i]->width(), atalhos[i]->fontMetrics().horizontalAdvance(atalhos[i]->text()));
  }
  // Each names its key as the keyboard has it.
  for (const auto& [rotulo, tecla] : std::vector<std::pair<QLabel*, std::string>>{
           {atalhos[0], "F1"}, {atalhos[1], "F9"}, {atalhos[2], "F10"}, {atalhos[3], "Ctrl+G"}, {atalhos[4], "Ctrl+S"},
           {atalhos[5], "F3"}, {atalhos[6], "F12"}}) {
    const std::string texto = rotulo->text().toStdString();
    // Takes the key plus the 3 characters of " - " from the end: for F10, the last 6. Including
    // the separator keeps a longer key name from passing for a shorter one.
    EXPECT_EQ(texto.substr(texto.size() - tecla.size() - 3), " - " + tecla) << texto;
  }
}

TEST_F(FormConsultaPedidoTest, ALaunchedOrderIsListedAndOpensAgain) {
  testing_ui::MessageRecorder mensagens;
  auto desk = Abrir("P");
  ASSERT_EQ(Pedido().sqlPedido.RecordCount(), 0);

  entrada_ = [this](sales::TFormNovoPedido& tela) {
    EXPECT_EQ(tela.pOperacao, "I");
    tela.EditVendedor->setText(QString::number(vendedor_));
    // Setting text moves no focus, so the exit handlers are called by hand, here and for the bar
    // code.
    tela.EditVendedorExit();
    tela.EditOBS->setText("PARA VIAGEM");
    // Queued before the item is entered, because that step asks for the quantity. 2 units at 6
    // give the total of 12 checked below.
    textos_ = {"2"};
    tela.editBarras->setText(QString::number(produto_));
    tela.editBarrasExit();
    tela.btnOKClick();
    return tela.result();
  };
  Tecla(*desk, 115);  // F4
  ASSERT_EQ(Pedido().sqlPedido.RecordCount(), 1) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(Selecionado(), 1);
  EXPECT_EQ(Pedido().sqlPedido.FieldByName("TOTAL").AsCurrency(), Currency::FromDouble(12));
  // The launch shortens the refresh interval from 20 to 10 seconds.
  EXPECT_EQ(desk->Timer1->interval(), 10000);

  // F6 opens it again with its rows and header.
  entrada_ = [this](sales::TFormNovoPedido& tela) {
    EXPECT_EQ(tela.pOperacao, "A");
    EXPECT_EQ(tela.FID, 1);
    EXPECT_EQ(tela.EditOBS->text().toStdString(), "PARA VIAGEM");
    EXPECT_EQ(tela.NomeVendedor->text().toStdString(), "CARLOS");
    EXPECT_EQ(Pedido().cdsItem.RecordCount(), 1);
    EXPECT_EQ(Pedido().cdsItem.FieldByName("FLAG").AsString(), sales::kItemCarregado);
    EXPECT_DOUBLE_EQ(tela.FTotal, 12);
    // Giving up leaves the saved order as it was for the steps that follow.
    return static_cast<int>(QDialog::Rejected);
  };
  Tecla(*desk, 117);  // F6
  EXPECT_EQ(respostas_.Count(), 3);  // the launch, its quantity, the alteration

  // A closed order is not altered.
  Conn().ExecSQL("UPDATE QX_PEDIDO SET COO = 5");
  desk->Pesquisar();
  // The closed order must be listed and current again, so that F6 reaches the refusal. The count
  // staying at 3 shows that the entry was not opened.
  desk->chkFechados->setChecked(true);
  desk->Pesquisar();
  Tecla(*desk, 117);
  EXPECT_TRUE(mensagens.Saw("Pedido já foi Fechado!"));
  EXPECT_EQ(respostas_.Count(), 3);
}

TEST_F(FormConsultaPedidoTest, RestaurantLaunchAsksTheTableAndOnlineTerminalsChangeNothing) {
  testing_ui::MessageRecorder mensagens;
  auto desk = Abrir("R");
  textos_ = {"   "};  // a blank table opens nothing
  Tecla(*desk, 115);
  // Only the table prompt was answered; had the entry opened too, the count would be 2.
  EXPECT_EQ(respostas_.Count(), 1);
  EXPECT_EQ(desk->Timer1->interval(), 10000);

  std::string mesa;
  entrada_ = [&mesa](sales::TFormNovoPedido& tela) {
    mesa = tela.FMesa;
    return static_cast<int>(QDialog::Rejected);
  };
  respostas_.On<core::TFormPesquisaPadrao>([](core::TFormPesquisaPadrao&) { return QDialog::Accepted; });
  textos_ = {"7"};
  Tecla(*desk, 115);
  EXPECT_EQ(mesa, "7");

  // On an online terminal the actions themselves are off, not only their buttons.
  Dm().TermOnline = true;
  auto online = Abrir("P");
  EXPECT_FALSE(online->acLancamento->isEnabled());
  EXPECT_FALSE(online->acalteracao->isEnabled());
  // Counted after the desk is open, so only a dialog raised by the key could change it.
  const int antes = respostas_.Count();
  Tecla(*online, 115);
  EXPECT_EQ(respostas_.Count(), antes);
}

TEST_F(FormConsultaPedidoTest, BleedingNeedsAnOpenCashierAndTheReportTakesTheType) {
  testing_ui::MessageRecorder mensagens;
  Permitir(PerfilCaixa(), 77);
  auto desk = Abrir("O");
  int sangrias = 0;
  // Stands in for the withdrawal screen: it counts its openings and returns true, which leads to
  // the success message.
  desk->AbrirSangria = [&sangrias](QWidget*) { return ++sangrias > 0; };
  std::string relatorio;
  desk->AbrirRelCaixa = [&relatorio](QWidget*, const std::string& tipo) { relatorio = tipo; };

  bool tratada = false;
  desk->FormKeyDown(83, Qt::ControlModifier, tratada);  // Ctrl+S
  EXPECT_TRUE(mensagens.Saw("Favor Abrir um Caixa!"));
  EXPECT_EQ(sangrias, 0);
  // The first Ctrl+S stopped at the message without reaching the screen; the same key goes through
  // once a cashier is open.
  AbrirCaixaHoje();
  tratada = false;
  desk->FormKeyDown(83, Qt::ControlModifier, tratada);
  EXPECT_EQ(sangrias, 1);
  EXPECT_TRUE(mensagens.Saw("Sangria Lançada com Sucesso"));
  EXPECT_EQ(mensagens.KindOf("Sangria Lançada com Sucesso"), core::MessConfirma);

  desk->acRelaixas->trigger();
  EXPECT_EQ(relatorio, "O");
}

TEST_F(FormConsultaPedidoTest, TheReportsMenuOpensTheSalesAndCommissionReports) {
  Permitir(PerfilCaixa(), 75);
  Permitir(PerfilCaixa(), 76);
  auto desk = Abrir("P");
  std::vector<std::string> abertos;
  desk->AbrirRelVendas = [&abertos](QWidget*) { abertos.push_back("vendas"); };
  desk->AbrirRelComissao = [&abertos](QWidget*) { abertos.push_back("comissao"); };
  auto* relatorios = desk->findChild<QToolButton*>("btnRelatorios");
  ASSERT_NE(relatorios, nullptr);
  std::vector<QString> entradas;
  // The menu is compared as a whole, so both the wording and the order of the entries matter.
  for (QAction* a : relatorios->actions()) entradas.push_back(a->text());
  EXPECT_EQ(entradas, (std::vector<QString>{QString::fromUtf8("Relatório de Vendas"),
                                            QString::fromUtf8("Relatório de Comissão"),
                                            QString::fromUtf8("Relatório do Caixa")}));
  desk->acRelVendas->trigger();
  desk->acRelComissao->trigger();
  EXPECT_EQ(abertos, (std::vector<std::string>{"vendas", "comissao"}));
}

TEST_F(FormConsultaPedidoTest, F10OpensTheReceiptsOfTheChosenCustomer) {
  // ZECA is saved before ANA, so getting ANA's code proves that the search starts by name and not
  // by order of registration.
  NovoCliente("ZECA");
  const long long ana = NovoCliente("ANA");
  auto desk = Abrir("P");
  std::vector<std::int64_t> recebimentos;
  desk->AbrirRecebimento = [&recebimentos](QWidget*, std::int64_t cliente) { recebimentos.push_back(cliente); };
  int pesquisas = 0;
  respostas_.On<core::TFormPesquisaPadrao>([&pesquisas](core::TFormPesquisaPadrao& p) {
    ++pesquisas;
    EXPECT_EQ(p.windowTitle().toStdString(), "Pesquisa de Clientes");
    // The first search is given up and must open no receipts; the second accepts the current row.
    return pesquisas == 1 ? QDialog::Rejected : QDialog::Accepted;
  });
  Tecla(*desk, 121);  // F10, given up in the search
  EXPECT_TRUE(recebimentos.empty());
  ASSERT_NE(desk->findChild<QLabel*>("lblRecebimento"), nullptr);
  Tecla(*desk, 121);
  EXPECT_EQ(recebimentos, (std::vector<std::int64_t>{ana}));  // the first by name
}

TEST_F(FormConsultaPedidoTest, AnExpenseIsWithdrawnOnTheFiscalPrinter) {
  Parametro("USAECF", "S");
  CriarModulo();
  Dm().vCaminho = TempFolder();
  // A fiscal printer that writes its calls to a file.
  const auto semDriver = sales::TFormConsultaPedido::CriarFiscECF;
  sales::TFormConsultaPedido::CriarFiscECF = [this](core::Tdm&) -> std::unique_ptr<devices::TFiscECF> {
    return std::make_unique<devices::TFiscECFArquivo>(TempFolder() + "/FiscECF.txt");
  };
  // Restoring in a destructor also covers a failed ASSERT, which returns from the test early. The
  // guard refers to semDriver, which is declared first and therefore outlives it.
  struct TRestaurar {
    decltype(semDriver)& original;
    ~TRestaurar() { sales::TFormConsultaPedido::CriarFiscECF = original; }
  } restaurar{semDriver};
  Permitir(PerfilCaixa(), 34);
  const long long caixa = AbrirCaixaHoje();
  {
    auto semTela = Abrir("P");
    EXPECT_FALSE(semTela->findChild<QToolButton*>("btnacLANCAMENTODESPESA")->isVisibleTo(semTela.get()))
        << "no expense screen, no button";
  }
  // The expense hook decides whether the button shows, so it is set before show(); Abrir would
  // show the desk too soon.
  auto desk = std::make_unique<sales::TFormConsultaPedido>(Dm(), Pedido());
  // Captured by reference: while empty the hook answers as a screen given up, and setting it to 25
  // changes the second answer.
  std::optional<Currency> valor;
  std::vector<std::int64_t> caixas;
  desk->AbrirDespesa = [&](QWidget*, std::int64_t id) {
    caixas.push_back(id);
    return valor;
  };
  desk->show();
  EXPECT_TRUE(desk->findChild<QToolButton*>("btnacLANCAMENTODESPESA")->isVisibleTo(desk.get()));
  desk->acLANCAMENTODESPESA->trigger();  // given up: nothing withdrawn
  valor = Currency::FromDouble(25);
  desk->acLANCAMENTODESPESA->trigger();
  // The screen opened both times with the open cashier's number, including the time it was given
  // up.
  EXPECT_EQ(caixas, (std::vector<std::int64_t>{caixa, caixa}));
  std::ifstream arquivo(TempFolder() + "/FiscECF.txt");
  std::vector<std::string> sangrias;
  for (std::string linha; std::getline(arquivo, linha);)
    if (linha.rfind("Sangria|", 0) == 0) sangrias.push_back(linha);
  // Exactly one withdrawal is expected, since the given up expense must write none. The amount 25
  // is written as 25,00, with a decimal comma.
  EXPECT_EQ(sangrias, (std::vector<std::string>{"Sangria|25,00|SANGRIA CX:" + std::to_string(caixa) + "|SANGRIA|DINHEIRO"}));
}

}  // namespace
