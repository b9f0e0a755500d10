// The receivables screen against the provider's stand-in: launching a debt
// (vouchers and boletos), its lists, dispensing, the manual receipt read
// back from its PDF, and the boleto page's actions with the status
// synchronisation.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <deque>

#include "core/Exec.h"
#include "core/screens/base/FormLogin.h"
#include "core/screens/base/FormPesquisaPadrao.h"
#include "cashier/screens/FormRecebimento.h"
#include "core/screens/base/GridDados.h"
#include "core/tests/DataModuleFixture.h"
#include "finance/provider/dmBoleto.h"
#include "finance/receivables/screens/FormContaRec.h"
#include "finance/receivables/screens/FormDuplicatas.h"
#include "finance/tests/ProvedorFixture.h"
#include "platform/report/PdfExport.h"
#include <QTest>
#include "platform/report/Report.h"
#include "platform/rtl/Format.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Datas.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace {

using finance::TFormContaRec;
using rtl::TDateTime;

class FormContaRecTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    Conn().ExecSQL(
        "INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, CNPJ, IE, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, FONE1, EMAIL) "
        "VALUES (1, 'POSTO TRUMO LTDA', '11444777000161', '9012345678', 'AV. BRASIL', '1500', 'CENTRO', "
        "'CURITIBA', 'PR', '4133330000', 'posto@trumo.com.br')");
    // Customer 40 has the document, mail and phone that the boleto tests work with; customer 41
    // has only a name and serves as the other customer in the lists.
    Conn().ExecSQL(
        "INSERT INTO CLIENTES (ID, TIPO_CAD, PESSOA, RAZAOSOCIAL, CPF_CNPJ, EMAIL, FONE1) VALUES "
        "(40, 1, 'F', 'MARIA DA SILVA', '123.456.789-09', 'maria@exemplo.com', '41999990000')");
    Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (41, 1, 'JOAO SOUZA')");
    Dm().FEmpresa = 1;
    Dm().xPerfil = 1;
    Dm().TermOnline = true;
    // The client must exist before the next line dereferences provedor.cliente for the boleto
    // module, and the module before the screen that works with it.
    provedor.Conectar();
    boleto = std::make_unique<finance::TdmBoleto>(Dm(), *provedor.cliente);
    tela = std::make_unique<TFormContaRec>(Dm(), *boleto);
    tela->show();
    tela->AguardarAcoes();
    // A period around the dates the tests use.
    tela->dtInicio->setDate(QDate(2025, 1, 1));
    tela->dtFim->setDate(QDate(2030, 12, 31));
    pdf = TempFolder() + "/recibo.pdf";
    // Takes the place of the screen's output step: the prepared report goes to a PDF file, which
    // the receipt test reads back.
    tela->Enviar = [this](report::TReport& r, const report::TOutputRequest&) { report::ExportPdf(r.Prepare(), pdf); };
    // Each prompt is first noted as title, label and initial text joined by bars, and then takes
    // the next answer from `respostas`. An empty optional stands for Cancel. An exhausted queue
    // cancels as well, so an unexpected extra prompt cannot hang a test.
    prompts.On<QInputDialog>([this](QInputDialog& d) {
      titulos.push_back(d.windowTitle().toStdString() + "|" + d.labelText().toStdString() + "|" +
                        d.textValue().toStdString());
      if (respostas.empty()) return int(QDialog::Rejected);
      const std::optional<std::string> r = respostas.front();
      respostas.pop_front();
      if (!r) return int(QDialog::Rejected);
      d.setTextValue(QString::fromStdString(*r));
      return int(QDialog::Accepted);
    });
    // Zero instalments stands for cancelling the dialog. Otherwise the first due date is always 10
    // March 2025, the date from which the tests work out the later ones.
    prompts.On<finance::TFormDuplicatas>([this](finance::TFormDuplicatas& d) {
      d.show();
      if (parcelas == 0) return int(QDialog::Rejected);
      d.Venc->setText(QStringLiteral("10/03/2025"));
      d.ckGeraBoleto->setChecked(comBoleto);
      d.QtdParc->setValue(parcelas);
      d.cxButton1Click();
      return d.result();
    });
  }
  void TearDown() override {
    // The screen uses the boleto module, so it is destroyed first, and both go before the base
    // fixture.
    tela.reset();
    boleto.reset();
    DataModuleTest::TearDown();
  }

  // Sets the name and the key directly, without the search dialog, and reloads the lists. The key
  // is what selects the customer; the name is only what the screen shows.
  void Escolher(int id, const char* nome) {
    tela->EditCliente->setText(QString::fromUtf8(nome));
    tela->IDCliente = std::to_string(id);
    tela->CarregarCobrancas();
  }
  // Launches a debt of `valor` for the chosen customer in `n` instalments.
  void Lancar(const std::string& valor, int n, bool boletos, std::optional<std::string> vale = "V-9") {
    // The launch asks for the amount first and for the voucher number second, so the answers are
    // stored in that order. The assignment also drops answers left over from an earlier launch.
    respostas = {valor, vale};
    parcelas = n;
    comBoleto = boletos;
    tela->acLancaCobranca->trigger();
  }
  long long Contar(const std::string& sql) { return Conn().ExecScalar(sql).AsInteger(); }
  int Vales() { return tela->GridVales->model()->rowCount(); }
  int Boletos() { return tela->GridBoletos->model()->rowCount(); }
  long long Cobranca() { return provedor.servidor.UltimaCobranca(); }

  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer prompts;
  std::deque<std::optional<std::string>> respostas;
  std::vector<std::string> titulos;
  int parcelas = 0;
  bool comBoleto = false;
  std::string pdf;
  // Declared before the module and the screen, so even without TearDown it would be destroyed
  // after them.
  finance_test::TProvedorTeste provedor;
  std::unique_ptr<finance::TdmBoleto> boleto;
  std::unique_ptr<TFormContaRec> tela;
};

// A second screen is opened because SetUp has already changed the period of the first one.
TEST_F(FormContaRecTest, OpensOnTheLastThirtyAndNextNinetyDaysAndItsMoneyActionsAreFunctions) {
  TFormContaRec outra(Dm(), *boleto);
  outra.show();
  outra.AguardarAcoes();
  EXPECT_EQ(outra.LabelTitulo->text(), QString::fromUtf8("Contas à Receber"));
  EXPECT_EQ(outra.dtFim->date(), QDate::currentDate().addDays(90));
  EXPECT_EQ(outra.dtInicio->date(), QDate::currentDate().addDays(-30));
  EXPECT_EQ(outra.IDCliente, "0");
  // Two screens have been opened by now, the fixture's and this one. The count is still one row
  // for each of the nine tags, so opening the screen again does not add functions twice.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM FUNCOES WHERE TAG IN (120, 121, 122, 125, 126, 127, 128, 129, 130) "
                   "AND ID_GRUPO = 7"),
            9);
  // Without the cashier's receipt screens their actions stay off.
  EXPECT_FALSE(outra.acRecCobranca->isEnabled());
  EXPECT_FALSE(outra.acRecibo2Via->isEnabled());
  EXPECT_TRUE(outra.acDispensaCob->isEnabled());
}

// A credit sale of today is due next month: the period a new screen opens
// on shows it, and a debt three months overdue stays out.
TEST_F(FormContaRecTest, TheDefaultPeriodShowsACreditSaleDueNextMonth) {
  const auto vale = [this](int handle, const QDate& vencimento) {
    Conn().ExecSQL("INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, TIPO, FK_CLIENTE) "
                   "VALUES (:H, '01', :D, 80, 80, 'V', 41)",
                   {{"H", handle}, {"D", ui::DataDe(vencimento)}});
  };
  const QDate hoje = QDate::currentDate();
  // One month and 60 days ahead both lie within the next 90 days, while three months back lies
  // before the 30 days the period reaches into the past. Two of the three are listed, and without
  // a chosen customer.
  vale(20, hoje.addMonths(1));
  vale(21, hoje.addDays(60));
  vale(22, hoje.addMonths(-3));
  TFormContaRec outra(Dm(), *boleto);
  outra.show();
  outra.AguardarAcoes();
  outra.imgPesquisa->click();
  EXPECT_EQ(outra.GridVales->model()->rowCount(), 2);
}

TEST_F(FormContaRecTest, ThePickOffersActiveCustomersAndTheListsKeepPartlyPaidVouchers) {
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL, INATIVO) VALUES (42, 1, 'ANTIGO', 'S')");
  Conn().ExecSQL("INSERT INTO CLIENTES (ID, TIPO_CAD, RAZAOSOCIAL) VALUES (43, 2, 'FORNECEDOR')");
  // Of 80 owed, 50 were paid and 30 are still open. This voucher has to stay listed, while the
  // dispensed one below, with balance 0 and type E, must not appear.
  Conn().ExecSQL(
      "INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, TIPO, FK_CLIENTE, DATA_PAG_ULT, "
      "VALOR_PAG_ULT) VALUES (10, '01', '2025-03-10', 80, 30, 'V', 41, '2025-03-05', 50)");
  Conn().ExecSQL(
      "INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, TIPO, FK_CLIENTE, DATA_DISPENSA) "
      "VALUES (11, '02', '2025-03-10', 80, 0, 'E', 41, '2025-03-06')");
  std::vector<std::string> oferecidos, titulos;
  // The walk leaves the data set at its end, so the handler moves it to customer 41 before
  // accepting: the screen takes the row the search stands on. The customer who is inactive and the
  // one registered as a supplier must not be offered.
  prompts.On<core::TFormPesquisaPadrao>([&oferecidos, &titulos](core::TFormPesquisaPadrao& d) {
    for (int i = 0; i < d.ListaField().Count(); ++i) titulos.push_back(d.ListaField().Items(i)->Label());
    db::TDataSet* ds = d.dsPesquisa->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) oferecidos.push_back(ds->FieldByName("RAZAOSOCIAL").AsString());
    return ds->Locate("ID", {41}) ? int(QDialog::Accepted) : int(QDialog::Rejected);
  });
  tela->imgBuscaCliClick();
  EXPECT_EQ(oferecidos, (std::vector<std::string>{"JOAO SOUZA", "MARIA DA SILVA"}));
  EXPECT_EQ(titulos, (std::vector<std::string>{"Nome", "CPF/CNPJ", "Código"})) << "titles, not column names";
  EXPECT_EQ(tela->IDCliente, "41");
  EXPECT_EQ(tela->EditCliente->text(), QStringLiteral("JOAO SOUZA"));
  EXPECT_EQ(Vales(), 1) << "a partly paid voucher is still owed";
  tela->imgLimparClick();
  // The key goes back to 0, which lists every customer's vouchers. The count stays at 1 because no
  // other customer has one.
  EXPECT_EQ(tela->IDCliente, "0");
  EXPECT_EQ(Vales(), 1);
}

TEST_F(FormContaRecTest, ALaunchNeedsAPickedCustomerAndAPositiveAmount) {
  struct Caso {
    bool cliente;
    std::optional<std::string> valor;
    const char* mensagem;  // nullptr: none
  };
  for (const Caso& c : {Caso{false, "100", "Selecione um Cliente Antes de Fazer um Lançamento"},
                        Caso{true, std::nullopt, nullptr}, Caso{true, "cem", "Valor inválido"},
                        Caso{true, "0", "O valor da dívida deve ser maior que zero."},
                        Caso{true, "-10,00", "O valor da dívida deve ser maior que zero."}}) {
    // The name is in the box in every case, even where no customer was picked. A typed name alone
    // is therefore not enough; the key has to be set.
    tela->EditCliente->setText(QStringLiteral("MARIA DA SILVA"));
    tela->IDCliente = c.cliente ? "40" : "0";
    // A cancelled amount must pass in silence, and only a comparison with the earlier number of
    // messages can show that.
    const std::size_t antes = mensagens.Messages().size();
    respostas = {c.valor, std::string("V-1")};
    parcelas = 1;
    tela->acLancaCobranca->trigger();
    if (c.mensagem)
      EXPECT_TRUE(mensagens.Saw(c.mensagem)) << c.mensagem;
    else
      EXPECT_EQ(mensagens.Messages().size(), antes);
    // A refused launch leaves its later answers unused, and they must not reach the next case.
    respostas.clear();
  }
  // The instalment dialog cancelled: nothing is written.
  respostas = {std::string("100"), std::string("V-1")};
  parcelas = 0;
  tela->acLancaCobranca->trigger();
  // Both prompts were answered, so the launch did get as far as the instalment dialog before it
  // was given up.
  EXPECT_TRUE(respostas.empty());
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 0);
}

TEST_F(FormContaRecTest, ALaunchOfVouchersListsThemOnlyAmongTheVouchers) {
  Escolher(40, "MARIA DA SILVA");
  Lancar("100,00", 3, false, std::nullopt);  // the voucher prompt cancelled: the launch goes on
  ASSERT_EQ(titulos.size(), 2u);
  EXPECT_EQ(titulos[0], "Informe o valor total da dívida.|Informa o Valor|");
  EXPECT_EQ(titulos[1], "Informe o número do vale.|Número do Vale|");
  EXPECT_EQ(Vales(), 3);
  EXPECT_EQ(Boletos(), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE COALESCE(VALE, '') = '' AND FK_CLIENTE = 40"), 3);
  // The instalments add up to the whole debt: 33,33 + 33,33 + 33,34 = 100,00, with the odd cent on
  // the last one.
  EXPECT_EQ(Contar("SELECT CAST(NVALOR * 100 AS INTEGER) FROM TNOTADUPLICATA WHERE CNUMERO = '03'"), 3334);
  EXPECT_EQ(Cobranca(), 1000) << "no charge was asked for";
  // Another customer's lists show none of them; a narrower period neither.
  Escolher(41, "JOAO SOUZA");
  EXPECT_EQ(Vales(), 0);
  Escolher(40, "MARIA DA SILVA");
  // The instalments fall due 30 days apart, on 10 March, 9 April and 9 May, so a period ending on
  // 31 March keeps only the first.
  tela->dtFim->setDate(QDate(2025, 3, 31));
  tela->CarregarCobrancas();
  EXPECT_EQ(Vales(), 1);
}

// The period typed into its date editors, as a user types it, narrows the lists.
TEST_F(FormContaRecTest, APeriodTypedIntoTheDateEditorsNarrowsTheLists) {
  Escolher(40, "MARIA DA SILVA");
  Lancar("100,00", 3, false, std::nullopt);
  ASSERT_EQ(Vales(), 3);
  // Sends the date through the editor as typed text and not through setDate, so the editor's own
  // reading of it is covered. Separators are optional: 01042025 below is read as 1 April 2025.
  testing_ui::DigitarData(tela->dtFim, QStringLiteral("31/03/2025"));
  EXPECT_EQ(tela->dtFim->date(), QDate(2025, 3, 31));
  tela->CarregarCobrancas();
  EXPECT_EQ(Vales(), 1);
  testing_ui::DigitarData(tela->dtInicio, QStringLiteral("01042025"));
  testing_ui::DigitarData(tela->dtFim, QStringLiteral("31/12/2030"));
  EXPECT_EQ(tela->dtInicio->date(), QDate(2025, 4, 1));
  tela->CarregarCobrancas();
  // From 1 April on, the instalments of 9 April and 9 May are left.
  EXPECT_EQ(Vales(), 2);
}

TEST_F(FormContaRecTest, ALaunchOfBoletosChargesTheProviderInCents) {
  Escolher(40, "MARIA DA SILVA");
  Lancar("100,00", 3, true);
  EXPECT_TRUE(provedor.servidor.Problemas().empty());
  EXPECT_EQ(Boletos(), 3);
  EXPECT_EQ(Vales(), 0);
  const auto ultima = provedor.servidor.Cobranca(Cobranca());
  ASSERT_TRUE(ultima);
  // The provider is asked for whole cents, so the last instalment of 33,34 arrives as 3334. Its
  // due date is 60 days after 10 March.
  EXPECT_EQ(ultima->ValorCentavos, 3334);
  EXPECT_EQ(ultima->Vencimento, "2025-05-09");
  // Each row has to carry the number of its own charge and the provider's first status. The
  // underscore in the pattern matches one character and so covers 01, 02 and 03.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE SEQ_BOLETO = ID_COBRANCA AND STATUS = 'waiting' "
                   "AND VALE = 'V-9' AND ID_CONTRIBUINTE = 1 AND DESCRICAO LIKE 'Parcela 0_ da venda no dia %'"),
            3);
  // The account filter narrows the boleto list only.
  tela->cbxConta->addItem(QStringLiteral("OUTRA"), 99);
  // No charge belongs to the account just added, so choosing it empties the boleto list.
  tela->cbxConta->setCurrentIndex(tela->cbxConta->count() - 1);
  tela->CarregarCobrancas();
  EXPECT_EQ(Boletos(), 0);
}

TEST_F(FormContaRecTest, ALaunchWhoseInsertFailsCancelsItsCharges) {
  Escolher(40, "MARIA DA SILVA");
  // The database refuses only the second instalment, after the first could be written. Neither
  // instalment may remain, nor any replication row, and the charges already made with the provider
  // have to be cancelled there.
  RecusarInsercao("TNOTADUPLICATA", "NEW.CNUMERO = '02'");
  Lancar("50,00", 2, true);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM REPLICACAO"), 0);
  // The two charges have consecutive numbers, so the earlier one is found by subtracting one from
  // the latest.
  for (long long id : {Cobranca() - 1, Cobranca()}) EXPECT_EQ(provedor.servidor.Cobranca(id)->Status, "canceled") << id;
  ASSERT_FALSE(mensagens.Messages().empty());
  EXPECT_NE(mensagens.Texts().back().find("falha injetada"), std::string::npos) << mensagens.Texts().back();
}

TEST_F(FormContaRecTest, ARefusedChargeBecomesAVoucherAfterTwoMessages) {
  Escolher(40, "MARIA DA SILVA");
  // Only the next request is refused. The debt is not lost: the row is written without a charge
  // number and is listed among the vouchers.
  provedor.servidor.RecusarProxima(400, {{"code", 3500034}, {"error", "validation_error"},
                                         {"error_description", "Vencimento inválido"}});
  Lancar("80,00", 1, true);
  EXPECT_TRUE(mensagens.Saw("Erro ao Gerar Cobrança 3500034 validation_error Vencimento inv?lido"))
      << testing::PrintToString(mensagens.Texts());
  EXPECT_TRUE(mensagens.Saw("Erro ao gerar boleto, será lançado uma cobrança comum."));
  EXPECT_EQ(Vales(), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE SEQ_BOLETO IS NULL AND DESCRICAO IS NULL"), 1);
}

TEST_F(FormContaRecTest, WithoutProviderSettingsABoletoLaunchIsRefusedAndWritesNothing) {
  // A client that was never connected or configured, with a module and a screen of its own. Unlike
  // a charge the provider refuses, missing settings stop the launch altogether, with no voucher in
  // its place.
  auto semConfiguracao = std::make_unique<finance::TGerenciaNet>();
  finance::TdmBoleto outro(Dm(), *semConfiguracao);
  TFormContaRec semProvedor(Dm(), outro);
  semProvedor.show();
  semProvedor.AguardarAcoes();
  semProvedor.EditCliente->setText(QStringLiteral("MARIA DA SILVA"));
  semProvedor.IDCliente = "40";
  respostas = {std::string("30"), std::string("")};
  parcelas = 1;
  comBoleto = true;
  semProvedor.acLancaCobranca->trigger();
  ASSERT_FALSE(mensagens.Messages().empty());
  EXPECT_NE(mensagens.Texts().back().find("Erro ao Lançar Cobrança: a cobrança por boleto não está configurada"), std::string::npos) << mensagens.Texts().back();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA"), 0);
}

TEST_F(FormContaRecTest, DispensingActsOnlyOnTheChosenCustomersVoucher) {
  // The coupon belongs to the voucher through its number and serial, which the voucher repeats in
  // N_CUPOM and SERIAL. Dispensing the voucher must also clear the customer and the document from
  // this coupon.
  Conn().ExecSQL("INSERT INTO CF_CUPOM (COO, SERIAL, ID_CLIENTE, CPF_CNPJ) VALUES (1234, 'A', 41, '11122233344')");
  Conn().ExecSQL(
      "INSERT INTO TNOTADUPLICATA (HANDLE, CNUMERO, DVENCIMENTO, NVALOR, SALDO, TIPO, FK_CLIENTE, N_CUPOM, SERIAL) "
      "VALUES (10, '01', '2025-03-10', 80, 80, 'V', 41, 1234, 'A')");
  // A list of every customer, then a customer picked without reloading it.
  tela->CarregarCobrancas();
  ASSERT_EQ(Vales(), 1);
  tela->EditCliente->setText(QStringLiteral("MARIA DA SILVA"));
  // The list still shows the voucher of customer 41 while customer 40 is the one picked. The
  // action has to compare the two, or it would dispense a debt of someone who was not chosen.
  tela->IDCliente = "40";
  tela->acDispensaCob->trigger();
  EXPECT_TRUE(mensagens.Saw("Não Há Cobranças à Dispensar do Cliente Selecionado."));
  EXPECT_EQ(Contar("SELECT SALDO FROM TNOTADUPLICATA"), 80);

  Escolher(41, "JOAO SOUZA");
  mensagens.Script({1});  // "NÃO"
  tela->acDispensaCob->trigger();
  EXPECT_EQ(Contar("SELECT SALDO FROM TNOTADUPLICATA"), 80);
  mensagens.Script({0});
  tela->acDispensaCob->trigger();
  EXPECT_TRUE(mensagens.Saw("Deseja Dispensar a Dívida Selecionada!"));
  // A dispensed debt is not deleted: its balance becomes 0 and its type E, which takes it out of
  // the voucher list.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE SALDO = 0 AND TIPO = 'E'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM CF_CUPOM WHERE ID_CLIENTE IS NULL AND CPF_CNPJ IS NULL"), 1);
  EXPECT_EQ(Vales(), 0);
}

TEST_F(FormContaRecTest, ReceivingOpensTheCashiersScreenForTheChosenCustomer) {
  std::vector<std::string> abertas;
  tela->SetTelasRecebimento([&abertas](QWidget*, const std::string& id) { abertas.push_back("rec " + id); },
                            [&abertas](QWidget*, const std::string& id) { abertas.push_back("2via " + id); });
  ASSERT_TRUE(tela->acRecCobranca->isEnabled());
  tela->acRecCobranca->trigger();
  EXPECT_TRUE(mensagens.Saw("Selecione um Cliente Antes de Fazer um Recebimento"));
  tela->acRecibo2Via->trigger();  // with or without a customer
  Escolher(40, "MARIA DA SILVA");
  tela->acRecCobranca->trigger();
  EXPECT_TRUE(mensagens.Saw("Não Há Cobranças à Receber do Cliente Selecionado."));
  Lancar("10", 1, false);
  tela->acRecCobranca->trigger();
  // Of the three attempts to receive, only the last opens the screen: the first had no customer
  // and the second no open debt. The second copy of a receipt opens without a customer, with key
  // 0.
  EXPECT_EQ(abertas, (std::vector<std::string>{"2via 0", "rec 40"}));
}

// The customer picked as a user does (the name typed in the search, Enter)
// is the one "Receber" receives from: it is not asked for again.
TEST_F(FormContaRecTest, ReceivingTakesTheCustomerPickedWithTheKeyboard) {
  Escolher(40, "MARIA DA SILVA");
  Lancar("10", 1, false);
  // Clears the customer that the launch used, so the key checked at the end can only come from the
  // search.
  tela->imgLimparClick();
  prompts.On<core::TFormPesquisaPadrao>([](core::TFormPesquisaPadrao& d) {
    d.show();
    d.activateWindow();
    // Typed keys go to the widget with the focus, so the dialog must be the active window before
    // any are sent.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    QLineEdit* nome = d.EditorValor(0);
    // The fatal assertions of the test library need a function that returns nothing, and this
    // handler returns the dialog's result. It therefore notes the failure and leaves by hand
    // before using the null pointer.
    EXPECT_NE(nome, nullptr);
    if (!nome) return int(QDialog::Rejected);
    nome->setFocus();
    QTest::keyClicks(nome, "MARIA");
    QTest::keyClick(nome, Qt::Key_Return);
    return d.result();
  });
  std::vector<std::string> abertas;
  tela->SetTelasRecebimento([&abertas](QWidget*, const std::string& id) { abertas.push_back(id); }, {});
  QTest::mouseClick(tela->imgBuscaCli, Qt::LeftButton);
  EXPECT_EQ(tela->EditCliente->text(), QStringLiteral("MARIA DA SILVA"));
  QTest::mouseClick(tela->btnReceber, Qt::LeftButton);
  EXPECT_EQ(abertas, std::vector<std::string>{"40"}) << testing::PrintToString(mensagens.Texts());
}

TEST_F(FormContaRecTest, TheCashiersReceiptScreenOpensOnTheChosenCustomersTitles) {
  // Uses the cashier's real opener for receiving and an empty function for the second copy, whose
  // action has to stay disabled.
  tela->SetTelasRecebimento(TFormContaRec::RecebimentoDoCaixa(Dm()), {});
  EXPECT_TRUE(tela->acRecCobranca->isEnabled());
  EXPECT_FALSE(tela->acRecibo2Via->isEnabled());
  Escolher(40, "MARIA DA SILVA");
  Lancar("10", 1, false);
  // This local count hides the fixture's list of prompts with the same name. It starts at -1, so a
  // screen that never opened cannot pass for one without titles.
  int titulos = -1;
  std::string cliente;
  prompts.On<cashier::TFormRecebimento>([&](cashier::TFormRecebimento& r) {
    r.show();
    cliente = r.IDCliente;
    titulos = r.SqlValesCR.Active() ? r.SqlValesCR.RecordCount() : 0;
    return int(QDialog::Rejected);
  });
  tela->acRecCobranca->trigger();
  EXPECT_EQ(cliente, "40");
  EXPECT_EQ(titulos, 1);
}

TEST_F(FormContaRecTest, AManualReceiptReadsBackFromItsPdf) {
  Escolher(40, "MARIA DA SILVA");
  // The amount is typed with one decimal place and has to appear with two on the receipt, both in
  // figures and written out in words.
  respostas = {std::string("1234,5"), std::string("serviços")};
  tela->acReciboManual->trigger();
  ASSERT_EQ(titulos.size(), 2u);
  EXPECT_EQ(titulos[0], "Informe o Valor|Informe o Valor|0,00");
  EXPECT_EQ(titulos[1], "Informe a referência|Referente a|");
  const std::string texto = testing_support::PdfText(pdf);
  for (const char* trecho :
       {"RECIBO", "Nº 1", "R$ 1.234,50", "POSTO TRUMO LTDA", "11.444.777/0001-61", "Estabelecimento Emitente",
        "Assinatura", "MARIA DA SILVA", "1.234,50(mil duzentos e trinta e quatro reais e cinquenta centavos)",
        "referente a serviços", "irrevogável quitação."})
    EXPECT_NE(texto.find(trecho), std::string::npos) << trecho << "\n" << texto;
  EXPECT_NE(texto.find("CURITIBA, " + std::to_string(QDate::currentDate().day()) + " de"), std::string::npos) << texto;
  // Issuing the receipt leaves an entry in the audit log, which is reached through a connection of
  // its own, and moves the receipt counter to 1, the number printed on the paper.
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG WHERE FUNCAO = 'RECIBO AVULSO'").AsInteger(), 1);
  EXPECT_EQ(Contar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = 'RECIBO_AVULSO'"), 1);
}

TEST_F(FormContaRecTest, AManualReceiptCancelledOrNegativeDrawsNoNumber) {
  Escolher(40, "MARIA DA SILVA");
  // Cancelling the second prompt has to stop the receipt even though the amount was valid. The
  // counter is checked after the negative amount too, so neither attempt may have used up a
  // number.
  respostas = {std::string("10,00"), std::nullopt};
  tela->acReciboManual->trigger();
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG WHERE FUNCAO = 'RECIBO AVULSO'").AsInteger(), 0);
  respostas = {std::string("-5"), std::string("x")};
  tela->acReciboManual->trigger();
  EXPECT_TRUE(mensagens.Saw("Erro ao Imprimir Recibo: O valor deve ser sempre maior ou igual a 0,00"))
      << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(Contar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = 'RECIBO_AVULSO'"), 0);
  tela->IDCliente = "0";
  tela->acReciboManual->trigger();
  EXPECT_TRUE(mensagens.Saw("Selecione um Cliente Antes de Fazer um Recibo Manual"));
}

// ---------------------------------------------------------------- boletos

class BoletosContaRecTest : public FormContaRecTest {
protected:
  // Starts each test with one boleto of 150,00 due on 10 March 2025 and keeps its charge number. A
  // failed assertion here keeps the test body from running, so the tests can rely on that single
  // row.
  void SetUp() override {
    FormContaRecTest::SetUp();
    Escolher(40, "MARIA DA SILVA");
    Lancar("150,00", 1, true);
    ASSERT_EQ(Boletos(), 1);
    id = Cobranca();
  }
  // Reads without a condition, which is only meaningful while the table holds the single row from
  // SetUp.
  std::string Status() { return Conn().ExecScalar("SELECT STATUS FROM TNOTADUPLICATA").AsString(); }
  long long Pagamentos() { return Contar("SELECT COUNT(*) FROM TNOTADUPLICATA_REC"); }
  long long id = 0;
};

TEST_F(BoletosContaRecTest, AnEmptyListRefusesEveryAction) {
  Escolher(41, "JOAO SOUZA");
  ASSERT_EQ(Boletos(), 0);
  // Taken before the actions so that the last check can show that none of them sent anything to
  // the provider.
  const std::size_t enviadas = provedor.servidor.Requisicoes().size();
  tela->btnImprimir->click();
  EXPECT_TRUE(mensagens.Saw("Sem Boleto Para Impressão"));
  for (core::TAction* acao : {tela->acCancelarBoleto, tela->acBaixaManual, tela->acAlterarVencimento,
                              tela->acReenviarBoleto}) {
    const std::size_t antes = mensagens.Messages().size();
    acao->trigger();
    // Exactly one more message means that the action stopped at the refusal and did not go on to
    // ask for confirmation.
    ASSERT_EQ(mensagens.Messages().size(), antes + 1) << acao->text().toStdString();
    EXPECT_EQ(mensagens.Texts().back(), "Não há cobranças na lista");
  }
  tela->btnLerRetorno->click();
  EXPECT_EQ(mensagens.Texts().back(), "Não há cobranças na lista");
  EXPECT_EQ(provedor.servidor.Requisicoes().size(), enviadas);
}

// The list shows the charge's situation in Portuguese; the stored status
// keeps the provider's word, which the synchronisation compares.
TEST_F(BoletosContaRecTest, TheStatusColumnSpeaksPortuguese) {
  QAbstractItemModel* m = tela->GridBoletos->model();
  int coluna = -1;
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Status")) coluna = c;
  // Ends the test when the title was not found, since the cell below cannot be read with column
  // -1.
  ASSERT_GE(coluna, 0);
  EXPECT_EQ(m->data(m->index(0, coluna)).toString(), QStringLiteral("Aguardando pagamento"));
  EXPECT_EQ(Status(), "waiting");
  const struct {
    const char *palavra, *situacao;
  } casos[] = {{"unpaid", "Não paga"}, {"refunded", "Devolvida"}, {"contested", "Contestada"},
               {"canceled", "Cancelada"}, {"paid", "Paga"}, {"settled", "Baixada manualmente"},
               {"algo-novo", "algo-novo"}};
  // A status word without a translation is shown unchanged, as algo-novo is, so a new word from
  // the provider stays visible.
  for (const auto& c : casos) EXPECT_EQ(finance::SituacaoCobranca(c.palavra), c.situacao);
}

TEST_F(BoletosContaRecTest, ImprimirOpensOnlyTheProvidersAddress) {
  std::vector<std::string> abertos;
  // Catches the addresses the screen wants to open, for as long as this object lives, so no
  // browser starts during the test.
  ui::ScopedUrlHandler navegador([&abertos](const std::string& url) {
    abertos.push_back(url);
    return true;
  });
  tela->btnImprimir->click();
  ASSERT_EQ(abertos.size(), 1u);
  EXPECT_EQ(abertos[0], provedor.servidor.Url() + "/boleto/" + std::to_string(id) + ".pdf");
  for (const char* outro : {"http://localhost/boleto.pdf", "https://exemplo.invalid/boleto.pdf", "file:///etc/passwd"}) {
    Conn().ExecSQL(std::string("UPDATE TNOTADUPLICATA SET PDF = '") + outro + "'");
    // The button uses the loaded list, so the address just written to the table only counts after
    // a reload. Another host and a local file are both turned down, as if the charge had no boleto
    // at all.
    tela->CarregarCobrancas();
    tela->btnImprimir->click();
    EXPECT_EQ(abertos.size(), 1u) << outro;
    EXPECT_EQ(mensagens.Texts().back(), "Sem Boleto Para Impressão") << outro;
  }
}

TEST_F(BoletosContaRecTest, APaidChargeIsRecordedOnceWithTheProvidersValueAndDate) {
  EXPECT_EQ(boleto->SqlBoletosCR.FieldByName("NVALOR").DisplayText(), "150,00");
  // The provider reports 149,90 for a charge of 150,00. The amount recorded has to be the one
  // really paid, and the debt still closes with balance 0.
  provedor.servidor.Pagar(id, 14990, "2025-03-08");
  tela->btnLerRetorno->click();
  EXPECT_EQ(Status(), "paid");
  EXPECT_EQ(Pagamentos(), 1);
  EXPECT_EQ(Contar("SELECT CAST(VALOR_PAG_ULT * 100 AS INTEGER) FROM TNOTADUPLICATA WHERE SALDO = 0"), 14990);
  EXPECT_EQ(Boletos(), 0);
  // The paid charge has left the list, so a second reading finds nothing to ask about and adds no
  // second payment.
  tela->btnLerRetorno->click();
  EXPECT_EQ(mensagens.Texts().back(), "Não há cobranças na lista");
  EXPECT_EQ(Pagamentos(), 1);
}

TEST_F(BoletosContaRecTest, CancellingAsksThenMakesTheDebtDispensed) {
  mensagens.Script({1});
  tela->acCancelarBoleto->trigger();
  const std::string pergunta = "Confirma o Cancelamento da Cobrança " + std::to_string(id) + " Vencimento 10/03/2025";
  EXPECT_EQ(mensagens.Texts().back(), pergunta);
  EXPECT_EQ(provedor.servidor.Cobranca(id)->Status, "waiting");
  // No answer is scripted this time, so the question counts as confirmed. The provider's charge is
  // cancelled, and the local debt is closed the same way as a dispensed one, with type E and a
  // dispensing date.
  tela->acCancelarBoleto->trigger();
  EXPECT_EQ(provedor.servidor.Cobranca(id)->Status, "canceled");
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM TNOTADUPLICATA WHERE STATUS = 'canceled' AND SALDO = 0 AND TIPO = 'E' "
                   "AND DATA_DISPENSA IS NOT NULL"),
            1);
  EXPECT_EQ(Boletos(), 0);
}

TEST_F(BoletosContaRecTest, ARefusedCancellationOrSettlementWritesNothing) {
  for (core::TAction* acao : {tela->acCancelarBoleto, tela->acBaixaManual}) {
    // One refusal is set up for each action. The local row may change only after the provider has
    // agreed, so status, payments and list all have to stay as they were.
    provedor.servidor.RecusarProxima(400, {{"code", 3500020}, {"error", "status_error"},
                                           {"error_description", "not allowed"}});
    acao->trigger();
  }
  const std::vector<std::string> textos = mensagens.Texts();
  EXPECT_TRUE(mensagens.Saw("Erro ao Cancelar Cobrança 3500020 status_error not allowed"))
      << testing::PrintToString(textos);
  EXPECT_TRUE(mensagens.Saw("Erro ao Quitar Cobrança 3500020 status_error not allowed"));
  EXPECT_EQ(Status(), "waiting");
  EXPECT_EQ(Pagamentos(), 0);
  EXPECT_EQ(Boletos(), 1);
}

TEST_F(BoletosContaRecTest, AManualSettlementRecordsThePayment) {
  tela->acBaixaManual->trigger();
  EXPECT_TRUE(mensagens.Saw("Confirma a Baixa Manual da Cobrança " + std::to_string(id) + " Vencimento 10/03/2025"));
  // Both sides have to agree: the provider's charge and the local status become settled, and one
  // payment of the full 150 is recorded.
  EXPECT_EQ(provedor.servidor.Cobranca(id)->Status, "settled");
  EXPECT_EQ(Status(), "settled");
  EXPECT_EQ(Pagamentos(), 1);
  EXPECT_EQ(Contar("SELECT CAST(VALOR_PAG_ULT AS INTEGER) FROM TNOTADUPLICATA"), 150);
}

TEST_F(BoletosContaRecTest, MovingTheDueDateAsksTheProviderFirst) {
  // February has no 31st, so the text is refused by the screen itself and the provider's due date
  // stays the same.
  respostas = {std::string("31/02/2025")};
  tela->acAlterarVencimento->trigger();
  EXPECT_EQ(mensagens.Texts().back(), "Data inválida");
  EXPECT_EQ(provedor.servidor.Cobranca(id)->Vencimento, "2025-03-10");
  respostas = {std::string("20/04/2025")};
  tela->acAlterarVencimento->trigger();
  EXPECT_EQ(titulos.back(), "Informe a Nova Data de Vencimento|Data:|");
  EXPECT_EQ(provedor.servidor.Cobranca(id)->Vencimento, "2025-04-20");
  db::TQuery q(Conn());
  q.SetSQL("SELECT DVENCIMENTO FROM TNOTADUPLICATA");
  q.Open();
  EXPECT_EQ(q.FieldByName("DVENCIMENTO").AsDateTime(), TDateTime::EncodeDate(2025, 4, 20));
  // A refused change keeps the date, and the status is still read.
  provedor.servidor.DefinirStatus(id, "unpaid");
  // The refusal is used up by the change of date, so the reading of the status that follows gets
  // through and brings back unpaid, which the test has just set on the provider's side.
  provedor.servidor.RecusarProxima(400, {{"code", 3500034}, {"error", "validation_error"},
                                         {"error_description", "expire_at"}});
  respostas = {std::string("30/04/2025")};
  tela->acAlterarVencimento->trigger();
  EXPECT_TRUE(mensagens.Saw("Erro ao Atualizar Vencimento 3500034 validation_error expire_at"));
  EXPECT_EQ(Status(), "unpaid");
  EXPECT_TRUE(provedor.servidor.Problemas().empty());
}

TEST_F(BoletosContaRecTest, ResendingMailsTheCustomer) {
  tela->acReenviarBoleto->trigger();
  EXPECT_EQ(mensagens.Texts().back(), "Email Reenviado com Sucesso!");
  EXPECT_EQ(mensagens.Messages().back().kind, core::MessConfirma);
  // The address was not typed anywhere: it is the one from the customer's registration.
  EXPECT_EQ(provedor.servidor.Cobranca(id)->Reenvios, (std::vector<std::string>{"maria@exemplo.com"}));
}

TEST_F(BoletosContaRecTest, AnExpiredTokenIsRenewedOnTheNextReading) {
  // The token used for the launch is no longer valid, so the reading has to ask for another one
  // and carry on. At least two authorisations by then prove the renewal.
  provedor.servidor.ExpirarTokens();
  provedor.servidor.Pagar(id, 15000, "2025-03-09");
  tela->btnLerRetorno->click();
  EXPECT_EQ(Status(), "paid");
  EXPECT_GE(provedor.servidor.Autorizacoes(), 2);
}

TEST_F(BoletosContaRecTest, AProfileWithoutTheFunctionNeedsASupervisor) {
  // Set before the screen is built, so that the whole screen works under the restricted profile.
  // The customer and the list are filled in afterwards, which leaves the missing permission as the
  // only thing that can stop the actions.
  Dm().xPerfil = 5;  // no permission rows
  TFormContaRec restrita(Dm(), *boleto);
  restrita.show();
  restrita.AguardarAcoes();
  restrita.EditCliente->setText(QStringLiteral("MARIA DA SILVA"));
  restrita.IDCliente = "40";
  restrita.CarregarCobrancas();
  int logins = 0;
  // Each action has to ask for a supervisor, four in all, and refusing the login must leave the
  // charge untouched and no mail sent.
  prompts.On<core::TFormLogin>([&logins](core::TFormLogin&) {
    ++logins;
    return int(QDialog::Rejected);
  });
  for (core::TAction* acao : {restrita.acCancelarBoleto, restrita.acBaixaManual, restrita.acReenviarBoleto,
                              restrita.acReciboManual})
    acao->trigger();
  EXPECT_EQ(logins, 4);
  EXPECT_EQ(provedor.servidor.Cobranca(id)->Status, "waiting");
  EXPECT_TRUE(provedor.servidor.Cobranca(id)->Reenvios.empty());
}

}  // namespace
