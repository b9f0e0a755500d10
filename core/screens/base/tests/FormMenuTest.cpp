// The main menu: login and user switch, the registration of its actions,
// the rules of the line of business, the station and the order terminal,
// its own routines and the exit question.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/AcaoMenu.h"
#include "core/Exec.h"
#include "core/ExportacaoBalanca.h"
#include "core/screens/base/FormMenu.h"
#include "core/screens/base/tests/AcessoFixture.h"
#include "tests/telas/Liberacao.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/DialogoArquivo.h"
#include "tests/TestSupport.h"

namespace {

// Stands for the screen of a later subsystem.
class TelaFalsa : public QDialog {
  Q_OBJECT
public:
  using QDialog::QDialog;
};

// Plays the NF-e service for the menu. A test sets the answer it wants and reads back the counters
// and the servidorNfe flag.
class NFeFalsa : public core::INFeStatus {
public:
  void LerConfiguracao() override { ++leituras; }
  bool StatusServico(std::string& xMotivo) override {
    // The request is counted before a possible throw, so a failed one counts too. The reason is
    // written even when the function then returns false.
    ++pedidos;
    if (!erro.empty()) throw std::runtime_error(erro);
    xMotivo = motivo;
    return responde;
  }
  void MarcarServidorNfe() override { servidorNfe = true; }

  int leituras = 0, pedidos = 0;
  // The default is a service that answers with an empty reason.
  bool responde = true, servidorNfe = false;
  // A non-empty erro makes StatusServico throw with that text; clearing it brings the normal
  // answer back.
  std::string motivo, erro;
};

// Actions that must be both invisible and locked in order mode. Some, such as actCCE, have no
// button in the menu, so a test has to allow for a null one.
const std::vector<const char*> kOcultasNoPedido = {
    "actUsuarios", "actEmpresa", "actLog", "actPerfilUsuario", "actFuncoesUsuario",
    "actTeclasAtalho", "actNFeEntrada", "actNFeSaida", "actCCE", "actLMC", "actCaixas",
    "actEnvioSMS", "actPlanilha", "actMapaGas", "actMudarPreco", "actNFeInutilizacao",
    "actNFeManifesto"};

// Actions shown only when RAMO is 2. Being hidden is not the same as being locked: actLMC is only
// hidden, while actRelVendasFrentistas is also blocked with PorRamo.
const std::vector<const char*> kDoPosto = {
    "actArvorePosto", "actLMC", "actRelVendasFrentistas", "actRelVendasBicos",
    "actRelListaAbastecimentos", "actRelVendasCombustiveisDia", "actRelGalonagem",
    "actRelAfericoes", "actPlanilha", "actMudarPreco"};

}  // namespace

// Runs a real menu against the test database with its dialogs answered by code. Logins take their
// credentials from usuario_ and senha_, and each screen opened is a TelaFalsa that notes its name
// and size and is accepted at once. Tests set up data and servicos_ first, call NovoMenu, then
// trigger actions and look at the records.
class FormMenuTest : public AcessoFixture {
protected:
  void SetUp() override {
    AcessoFixture::SetUp();
    caixa_ = NovoPerfil("CAIXA");
    // ADMIN has profile 1, which may release functions to others. JOANA has the new CAIXA profile,
    // which gets just the two permissions below, so she may open actDAV but not actProdutos.
    NovoUsuario(1, "ADMIN", "admin", 1);
    NovoUsuario(2, "JOANA", "joana", caixa_);
    Permitir(caixa_, 112);  // Movimento
    Permitir(caixa_, 36);   // DAV
    // Only these actions get a screen factory. An action that needs a screen and is not listed,
    // such as actClientes, stays blocked with SemTela, and tests rely on that.
    for (const char* nome : {"actProdutos", "actDAV", "actPreVenda", "actNFeSaida",
                             "actInfFinanceira", "actLog"})
      servicos_.Telas[nome] = [this, nome](QWidget* menu) -> std::unique_ptr<QDialog> {
        // The flag is read when the screen is opened, not when the factory is registered, so a
        // test can make a later opening fail.
        if (falhaAoCriar_) throw std::runtime_error("tela indisponível");
        auto tela = std::make_unique<TelaFalsa>(menu);
        // The object name carries the action's name to the handler below, which records it in
        // abertas_.
        tela->setObjectName(nome);
        return tela;
      };
    // Answers every login dialog: the entry, the user switch and the request for a supervisor. The
    // members are read at that moment, so changing usuario_ between two triggers changes who
    // answers.
    answerer_.On<core::TFormLogin>([this](core::TFormLogin& login) {
      ++logins_;
      avisos_.push_back(testing_telas::AvisoDeLiberacao(login));
      // The notice and the count are recorded before this return, so cancelled logins appear in
      // them as well.
      if (usuario_.empty()) return static_cast<int>(QDialog::Rejected);
      return Entrar(login, usuario_, senha_);
    });
    answerer_.On<TelaFalsa>([this](TelaFalsa& tela) {
      abertas_.push_back(tela.objectName().toStdString());
      tamanhos_.push_back(tela.size());
      // Runs while the screen is still open, which lets a test look at the menu's state during
      // that time.
      if (aoAbrir_) aoAbrir_();
      return static_cast<int>(QDialog::Accepted);
    });
  }

  // A menu shown with the login of that user (empty: cancelled), its
  // registration thread waited for.
  std::unique_ptr<core::TFormMenu> NovoMenu(const std::string& usuario, const std::string& senha) {
    // The login already uses the services, for example to ask for the NF-e status, so a test fills
    // servicos_ before it comes here.
    auto menu = std::make_unique<core::TFormMenu>(Modulo(), servicos_);
    Mostrar(*menu, usuario, senha);
    return menu;
  }

  // Shows the menu and goes through its login. It can be called again on the same menu to log in
  // once more.
  void Mostrar(core::TFormMenu& menu, const std::string& usuario, const std::string& senha) {
    usuario_ = usuario;
    senha_ = senha;
    // The credentials must be in place by now, because FormShow opens the login dialog that reads
    // them.
    menu.FormShow();
    // Registration runs on its own thread. Without this wait, checks on FUNCOES could run before
    // its rows are written.
    menu.AguardarAcoes();
  }

  // Reads the action's own flag, which is separate from whether it is enabled and from whether its
  // button is hidden.
  static bool Visivel(const core::TFormMenu& menu, const char* nome) {
    return menu.Acao(nome)->Visivel();
  }

  testing_ui::ModalAnswerer answerer_;
  core::TMenuServices servicos_;
  std::string usuario_, senha_;
  std::vector<std::string> abertas_;
  std::vector<QSize> tamanhos_;
  // Left empty, it does nothing when a screen opens.
  std::function<void()> aoAbrir_;
  bool falhaAoCriar_ = false;
  // Counts supervisor requests as well as entry logins, so an unchanged count proves that nobody
  // was asked.
  int logins_ = 0;
  int caixa_ = 0;
  std::vector<std::string> avisos_;  // the release notice of each login, empty for none
};

TEST_F(FormMenuTest, FirstShowLogsTheUserInAndRegistersEveryAction) {
  testing_ui::MessageRecorder messages;
  auto menu = NovoMenu("JOANA", "joana");

  core::Tdm& dm = Modulo();
  EXPECT_EQ(dm.FIDUsuario, 2);
  EXPECT_EQ(dm.FNomeUsuario, "JOANA");
  EXPECT_EQ(dm.xPerfil, caixa_);
  EXPECT_EQ(dm.FNomePerfil, "CAIXA");
  EXPECT_EQ(dm.FEmpresa, Empresa());
  EXPECT_EQ(menu->FPerfil, caixa_);
  // The menu leaves its size in the main module, and the screens it opens are later given that
  // same size.
  EXPECT_EQ(dm.vLoginWidth, menu->width());
  EXPECT_EQ(dm.vLoginHeight, menu->height());
  EXPECT_EQ(menu->LabelUsuario->text(), "Olá! JOANA");
  EXPECT_EQ(menu->LabelPerfil->text(), "Perfil: CAIXA");
  EXPECT_EQ(menu->LabelEmpresa->text(), "POSTO CENTRAL");
  EXPECT_TRUE(menu->LabelServer->text().startsWith("Servidor: "));
  EXPECT_EQ(menu->LabelTitulo->text(), "Trumo ADM");
  EXPECT_EQ(LinhasLog("USUÁRIO ENTROU NO SISTEMA"), 1);
  // There is no WHERE here: the query reads the entry's row because nothing else has been logged
  // by this point.
  EXPECT_EQ(Audit().ExecScalar("SELECT ID_FUNCAO FROM LOG").AsInteger(), 0);
  EXPECT_EQ(Audit().ExecScalar("SELECT NOMEUSUARIO FROM LOG").AsString(), "JOANA");

  EXPECT_EQ(menu->ActionManager1->Actions().size(), core::AcoesMenu().size());
  EXPECT_EQ(FuncoesRegistradas(),
            static_cast<long long>(core::AcoesMenu().size()));
  // Comparing the totals would not notice a row stored under the wrong group, so each action is
  // looked up by its tag.
  for (const core::TAcaoMenu& acao : core::AcoesMenu()) {
    EXPECT_EQ(Conn().ExecScalar("SELECT ID_GRUPO FROM FUNCOES WHERE TAG = :T", {{"T", acao.Tag}})
                  .AsInteger(),
              acao.Grupo)
        << acao.Caption;
  }
  EXPECT_EQ(Conn().ExecScalar("SELECT DESCRICAO FROM FUNCOES WHERE TAG = 96").AsString(),
            "Plano de Contas");
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(FormMenuTest, ActionsFollowTheProfileAndScreensThatDoNotExistStayDisabled) {
  auto menu = NovoMenu("JOANA", "joana");
  core::TAction* dav = menu->Acao("actDAV");
  core::TAction* produtos = menu->Acao("actProdutos");
  ASSERT_TRUE(dav->isEnabled());
  // Enabled although JOANA's profile lacks it: permission is checked when the action is triggered,
  // not by greying it out.
  ASSERT_TRUE(produtos->isEnabled());

  dav->trigger();
  EXPECT_EQ(abertas_, std::vector<std::string>{"actDAV"});
  EXPECT_EQ(logins_, 1) << "an allowed action asks nobody";
  EXPECT_EQ(tamanhos_.back(), QSize(Modulo().vLoginWidth, Modulo().vLoginHeight))
      << "the desk fills the menu's size";

  // Refused to JOANA: a supervisor is asked for, here nobody answers.
  usuario_.clear();
  produtos->trigger();
  // One login at the entry and one for the supervisor. The second was cancelled, so no screen was
  // added.
  EXPECT_EQ(logins_, 2);
  EXPECT_EQ(abertas_.size(), 1u);
  // A supervisor with profile 1 releases it once.
  usuario_ = "ADMIN";
  senha_ = "admin";
  produtos->trigger();
  EXPECT_EQ(abertas_.back(), "actProdutos");
  // The release leaves its own line in the log, with the function's caption.
  EXPECT_EQ(LinhasLog("FUNÇÃO AUTORIZADA: Produtos"), 1);

  // None of these has a factory in SetUp, so they are disabled whatever the user's profile allows.
  for (const char* semTela : {"actLMC", "actClientes", "actRelEstoque", "actUsuarios"}) {
    EXPECT_TRUE(menu->Acao(semTela)->Bloqueada(core::TAction::SemTela)) << semTela;
    EXPECT_FALSE(menu->Acao(semTela)->isEnabled()) << semTela;
  }
}

// The entry login says nothing of a release; a refused entry's login says
// that a supervisor must release it, naming it.
TEST_F(FormMenuTest, ARefusedEntrysLoginNamesTheFunction) {
  auto menu = NovoMenu("JOANA", "joana");
  usuario_.clear();
  menu->Acao("actPreVenda")->trigger();
  // The first notice belongs to the entry login, the second to the request for a supervisor.
  ASSERT_EQ(avisos_.size(), 2u);
  EXPECT_EQ(avisos_[0], "");
  EXPECT_NE(avisos_[1].find("A função \"Pré-Venda\" não é permitida ao seu perfil."), std::string::npos)
      << avisos_[1];
  EXPECT_TRUE(abertas_.empty());
}

TEST_F(FormMenuTest, ACancelledFirstLoginEndsWithoutTheExitQuestion) {
  testing_ui::MessageRecorder messages;
  auto menu = NovoMenu("", "");
  // Cancelling the first login marks the menu as finished. The close() below then goes through
  // without a question, and no action has been registered.
  EXPECT_TRUE(menu->FTerminado);
  EXPECT_EQ(Modulo().xPerfil, 0);
  EXPECT_TRUE(menu->close());
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(FuncoesRegistradas(), 0);
  EXPECT_FALSE(menu->Acao("actDAV")->isEnabled());
}

TEST_F(FormMenuTest, AFailedLoginStepEndsTheProgramWithItsMessage) {
  Audit().ExecSQL("ALTER TABLE LOG RENAME TO LOG_FORA");  // the entry cannot be logged
  testing_ui::MessageRecorder messages;
  auto menu = NovoMenu("ADMIN", "admin");
  // The password was right, but the entry's log row could not be written, and that alone is enough
  // to end the program.
  EXPECT_TRUE(menu->FTerminado);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].title, "Erro");
  EXPECT_FALSE(menu->Acao("actDAV")->isEnabled());
  EXPECT_TRUE(menu->close()) << "no exit question once the program ends";
}

TEST_F(FormMenuTest, UserSwitchRebuildsTheHandlersForTheNewProfile) {
  testing_ui::MessageRecorder messages;
  auto menu = NovoMenu("JOANA", "joana");
  menu->Acao("actProdutos")->trigger();  // refused, and JOANA cannot release it
  // JOANA's own credentials are still set, so she also answers the supervisor request and is
  // turned down there.
  EXPECT_EQ(logins_, 2);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Acesso negado!"});

  usuario_ = "ADMIN";
  senha_ = "admin";
  // Opens the login again from the running menu, this time answered as ADMIN.
  menu->imgUsuarioClick();
  menu->AguardarAcoes();
  EXPECT_EQ(Modulo().FNomeUsuario, "ADMIN");
  EXPECT_EQ(Modulo().xPerfil, 1);
  EXPECT_EQ(menu->FPerfil, 1);
  EXPECT_EQ(menu->LabelUsuario->text(), "Olá! ADMIN");
  // One line for each user's entry; JOANA's failed attempt to release the function added none.
  EXPECT_EQ(LinhasLog("USUÁRIO ENTROU NO SISTEMA"), 2);
  const int antes = logins_;
  menu->Acao("actProdutos")->trigger();
  EXPECT_EQ(logins_, antes) << "the action runs its own handler again";
  EXPECT_EQ(abertas_.back(), "actProdutos");
  // Still one entry per action: the second login must not add a second set to the first.
  EXPECT_EQ(menu->FActionmanagerCopy.size(), core::AcoesMenu().size());

  // A cancelled switch keeps the user and runs the rules again for him.
  usuario_.clear();
  menu->imgUsuarioClick();
  menu->AguardarAcoes();
  // Unlike a cancelled first login, a cancelled switch leaves the program running.
  EXPECT_FALSE(menu->FTerminado);
  EXPECT_EQ(Modulo().FNomeUsuario, "ADMIN");
  EXPECT_TRUE(menu->Acao("actProdutos")->isEnabled());
}

TEST_F(FormMenuTest, OrderTerminalHidesAndDisablesTheAdministrativeActions) {
  // RAMO 2 and MAPAGAS would normally show the station's actions and actMapaGas. Finding them
  // hidden below therefore proves that order mode overrides both settings.
  Contribuinte("RAMO", 2);
  Parametro("MAPAGAS", "S");
  // Set before the menu is created, since the rules are applied during its login.
  Modulo().TelaPedido = true;
  auto menu = NovoMenu("ADMIN", "admin");

  for (const char* categoria : {"actCadastros", "actEstoque", "actFinanceiro", "actRelatorios"})
    EXPECT_FALSE(menu->Acao(categoria)->isEnabled()) << categoria;
  for (const char* categoria : {"actMovimento", "actConfiguracoes"})
    EXPECT_TRUE(menu->Acao(categoria)->isEnabled()) << categoria;
  for (const char* nome : kOcultasNoPedido) {
    EXPECT_FALSE(Visivel(*menu, nome)) << nome;
    EXPECT_TRUE(menu->Acao(nome)->Bloqueada(core::TAction::ModoPedido))
        << nome << ": a stored shortcut must not run it";
    // Botao returns null for an action without a button, so only existing buttons are checked.
    if (QToolButton* botao = menu->Botao(nome)) {
      EXPECT_TRUE(botao->isHidden()) << nome;
    }
  }
  EXPECT_TRUE(Visivel(*menu, "actParametros"));
  EXPECT_TRUE(Visivel(*menu, "actDAV"));
  EXPECT_TRUE(menu->Acao("actDAV")->isEnabled());
  EXPECT_FALSE(menu->Botao("actDAV")->isHidden());
  // Hidden actions stay registered.
  EXPECT_EQ(FuncoesRegistradas(),
            static_cast<long long>(core::AcoesMenu().size()));
}

TEST_F(FormMenuTest, LineOfBusinessShowsTheStationTablesAndServiceOrders) {
  // This text becomes the caption of actMesa. It is checked for each value of RAMO, even where the
  // action itself is hidden.
  Contribuinte("TIPO_RESTAURANTE", std::string("Comanda"));
  for (int ramo : {1, 2, 3, 4}) {
    SCOPED_TRACE("RAMO " + std::to_string(ramo));
    Contribuinte("RAMO", ramo);
    // A new menu per value, so each round applies the rules from a fresh login and nothing carries
    // over from the round before.
    auto menu = NovoMenu("ADMIN", "admin");
    // Every name in the list must be visible for 2 and hidden for 1, 3 and 4.
    for (const char* nome : kDoPosto) EXPECT_EQ(Visivel(*menu, nome), ramo == 2) << nome;
    EXPECT_EQ(Visivel(*menu, "actMesa"), ramo == 3);
    EXPECT_EQ(Visivel(*menu, "actOrdemServico"), ramo == 4);
    EXPECT_EQ(menu->Botao("actMesa")->isHidden(), ramo != 3);
    for (const char* nome : {"actRelVendasFrentistas", "actRelVendasCombustiveisDia"})
      EXPECT_EQ(menu->Acao(nome)->Bloqueada(core::TAction::PorRamo), ramo != 2) << nome;
    EXPECT_FALSE(menu->Acao("actLMC")->Bloqueada(core::TAction::PorRamo)) << "only hidden";
    EXPECT_EQ(menu->Acao("actMesa")->text(), "Comanda");
    EXPECT_TRUE(Visivel(*menu, "actDAV"));
    // Neither MAPAGAS nor USAETQ is set in this test, so both actions stay hidden even for RAMO 2.
    EXPECT_FALSE(Visivel(*menu, "actMapaGas"));
    EXPECT_FALSE(Visivel(*menu, "actEtiquetas"));
  }
}

// The station's menus follow the line of business as soon as the company is
// saved, and the station's switches as soon as Parâmetros is: no new login.
TEST_F(FormMenuTest, SavedCompanyAndStationSettingsReshapeTheOpenMenu) {
  // Shared with the menu, so the test can change the service's answers while the menu is open.
  auto nfe = std::make_shared<NFeFalsa>();
  servicos_.NFe = nfe;
  nfe->erro = "UF inválida nas configurações: \"\"";
  Contribuinte("RAMO", 1);
  // Opened while RAMO is still 1, so the main module holds an old copy that the save further down
  // has to refresh.
  Modulo().Contribuinte.Open();  // as the start-up leaves it
  auto menu = NovoMenu("ADMIN", "admin");
  for (const char* nome : kDoPosto) ASSERT_FALSE(Visivel(*menu, nome)) << nome;
  ASSERT_TRUE(menu->Acao("actRelVendasFrentistas")->Bloqueada(core::TAction::PorRamo));

  EXPECT_NE(menu->LabelStatusNFE->text().toStdString().find("UF inválida"), std::string::npos);
  // These calls change only the stored record. The open menu follows when Alterado announces the
  // change.
  Contribuinte("RAMO", 2);
  Contribuinte("NOMEFANTASIA", std::string("POSTO NOVO"));
  nfe->erro.clear();
  nfe->motivo = "Servico em Operacao";
  // This one notice has to update the visible actions, the locks, the header, the module's copy of
  // the record and the NF-e label.
  Modulo().Alterado(core::Tdm::TAlteracao::Empresa);
  for (const char* nome : kDoPosto) EXPECT_TRUE(Visivel(*menu, nome)) << nome;
  EXPECT_FALSE(menu->Botao("actLMC")->isHidden());
  EXPECT_FALSE(menu->Acao("actRelVendasFrentistas")->Bloqueada(core::TAction::PorRamo));
  EXPECT_EQ(menu->LabelEmpresa->text(), "POSTO NOVO");
  EXPECT_EQ(Modulo().Contribuinte.FieldByName("RAMO").AsInteger(), 2) << "the main module's copy too";
  EXPECT_EQ(menu->LabelStatusNFE->text().toStdString(), "Status NF-e: Servico em Operacao")
      << "the NF-e status of the saved company";

  EXPECT_FALSE(Visivel(*menu, "actMapaGas"));
  Parametro("MAPAGAS", "S");
  Modulo().Alterado(core::Tdm::TAlteracao::Parametros);
  EXPECT_TRUE(Visivel(*menu, "actMapaGas"));
  // Applying the station's settings must not undo what the line of business has made visible.
  EXPECT_TRUE(Visivel(*menu, "actLMC"));
}

TEST_F(FormMenuTest, StationSettingsShowTheLpgMapAndLabels) {
  Parametro("MAPAGAS", "S");
  Parametro("USAETQ", "s");  // on only when exactly "S"
  auto menu = NovoMenu("ADMIN", "admin");
  EXPECT_TRUE(Visivel(*menu, "actMapaGas"));
  EXPECT_FALSE(Visivel(*menu, "actEtiquetas"));
}

TEST_F(FormMenuTest, FinancialInformationOpensAtLoginWhenTheStationAsks) {
  Parametro("INFFINANCEIRA", "S");
  auto menu = NovoMenu("ADMIN", "admin");
  // Nothing was triggered by the test: the login itself opened the screen, and no other.
  EXPECT_EQ(abertas_, std::vector<std::string>{"actInfFinanceira"});
}

TEST_F(FormMenuTest, StoredShortcutKeysReachTheMenusActions) {
  // The arguments are the function's tag, the key code and whether Ctrl is part of the shortcut,
  // "S" or "N".
  Tecla(57, 0x74, "S");   // Parâmetros: Ctrl+F5
  Tecla(36, 0x7B, "N");   // DAV: F12
  auto menu = NovoMenu("ADMIN", "admin");
  EXPECT_EQ(menu->Acao("actParametros")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
  EXPECT_EQ(menu->Acao("actDAV")->shortcut(), QKeySequence(Qt::Key_F12));
  // No key is stored for actProdutos, so it gets no shortcut.
  EXPECT_TRUE(menu->Acao("actProdutos")->shortcut().isEmpty());
}

TEST_F(FormMenuTest, ADeskIsNotOpenedTwiceAndIsReleasedAfterAnError) {
  testing_ui::MessageRecorder messages;
  auto menu = NovoMenu("ADMIN", "admin");
  core::TAction* dav = menu->Acao("actDAV");
  // Starts as true, so finding it false later proves that the hook ran while the screen was open
  // and saw the action disabled.
  bool habilitadaAberta = true;
  aoAbrir_ = [&] { habilitadaAberta = dav->isEnabled(); };
  dav->trigger();
  EXPECT_FALSE(habilitadaAberta);
  EXPECT_TRUE(dav->isEnabled());
  EXPECT_TRUE(menu->Acao("actPreVenda")->isEnabled()) << "another desk stays available";

  // Now the factory throws. The error must end up as a message, and the action must be enabled
  // again or it could not be used until the next login.
  falhaAoCriar_ = true;
  dav->trigger();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"tela indisponível"});
  EXPECT_TRUE(dav->isEnabled());
}

TEST_F(FormMenuTest, CategoriesOpenCloseAndSwitchTheirPanels) {
  auto menu = NovoMenu("ADMIN", "admin");
  // The button toggles: this click opens the side menu, and the same click further down closes it.
  menu->btnMenuClick();
  EXPECT_FALSE(menu->spMenu->isHidden());
  menu->Acao("actCadastros")->trigger();
  EXPECT_TRUE(menu->PainelAberto(menu->barra_cadastros));
  // Triggering another category replaces the open panel directly, without closing the sub-menu
  // first.
  menu->Acao("actEstoque")->trigger();
  EXPECT_TRUE(menu->PainelAberto(menu->barra_estoque));
  // Triggering the category whose panel is already open closes the sub-menu.
  menu->Acao("actEstoque")->trigger();
  EXPECT_TRUE(menu->spSubMenu->isHidden());

  menu->Acao("actConfiguracoes")->trigger();
  menu->btnMenuClick();  // hides the side menu and closes the sub-menu
  EXPECT_TRUE(menu->spMenu->isHidden());
  EXPECT_TRUE(menu->spSubMenu->isHidden());

  menu->btnMenuClick();
  menu->Acao("actMovimento")->trigger();
  menu->Acao("actNFeSaida")->trigger();  // opening a screen closes both
  EXPECT_EQ(abertas_.back(), "actNFeSaida");
  EXPECT_TRUE(menu->spMenu->isHidden());
  EXPECT_TRUE(menu->spSubMenu->isHidden());
}

TEST_F(FormMenuTest, ButtonsShowTheirActionsInTheirPanels) {
  auto menu = NovoMenu("ADMIN", "admin");
  // The button sits three levels below its panel. Adding or removing a container in between
  // changes this chain, even if the button stays in the right panel.
  EXPECT_EQ(menu->Botao("actProdutos")->parentWidget()->parentWidget()->parentWidget(),
            menu->barra_cadastros);
  EXPECT_EQ(menu->Botao("actProdutos")->text(), "Produtos");
  // These actions exist in the menu's table but have no button, and Botao answers null for them.
  EXPECT_EQ(menu->Botao("actCCE"), nullptr);
  EXPECT_EQ(menu->Botao("actCadastroLojas"), nullptr);
  EXPECT_EQ(menu->Botao("actRelMapaResumo"), nullptr);
  // The button must have the same enabled state as its action, whichever state that is.
  EXPECT_FALSE(menu->Botao("actProdutos")->isEnabled() != menu->Acao("actProdutos")->isEnabled());
  EXPECT_FALSE(menu->btnConsultas->isEnabled()) << "its screen does not exist yet";
  EXPECT_TRUE(menu->btnBoletos->isEnabled());
}

TEST_F(FormMenuTest, FixedMessagesOfTheUnfinishedActions) {
  // Both actions triggered below belong to kDoPosto, which is shown only for RAMO 2.
  Contribuinte("RAMO", 2);
  testing_ui::MessageRecorder messages;
  auto menu = NovoMenu("ADMIN", "admin");
  menu->Acao("actMudarPreco")->trigger();
  menu->Acao("actRelVendasBicos")->trigger();
  menu->btnBoletos->click();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Testando Função do Botão",
                                                        "Função Sendo Implementada.",
                                                        "Qual Arquivo Gerar?"}));
  // Index 2 is the question asked by btnBoletos, after the two fixed messages.
  EXPECT_EQ(messages.Messages()[2].buttons,
            (std::vector<std::string>{"ARQ. REMESSA", "ARQ. RETORNO", "SAIR"}));
}

TEST_F(FormMenuTest, ExitQuestionKeepsTheProgramOnlyOnNao) {
  auto menu = NovoMenu("ADMIN", "admin");
  // Only 1, the index of "Não", keeps the program open. 0 is "Sim", and 99 is what a box answers
  // when it ends without a button, which counts as leaving.
  for (const auto& [resposta, fecha] : std::vector<std::pair<int, bool>>{{1, false}, {0, true}, {99, true}}) {
    // A new recorder in each round starts with an empty list, so the exact comparison below sees
    // one question at a time.
    testing_ui::MessageRecorder messages;
    messages.Script({resposta});
    EXPECT_EQ(menu->close(), fecha) << resposta;
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Deseja sair do sistema?"});
    EXPECT_EQ(messages.Messages()[0].buttons, (std::vector<std::string>{"Sim", "Não"}));
    EXPECT_EQ(messages.Messages()[0].title, "Pergunta");
  }
}

TEST_F(FormMenuTest, ClockTimersAndCity) {
  Contribuinte("CIDADE", std::string("CURITIBA"));
  Contribuinte("UF", std::string("PR"));
  auto menu = NovoMenu("ADMIN", "admin");
  // A fixed clock makes the labels predictable. The seconds are dropped: 08:05:41 shows as 08:05.
  menu->Agora = [] { return rtl::TDateTime::EncodeDateTime(2026, 3, 17, 8, 5, 41); };
  menu->TimerDataHoraTimer();
  EXPECT_EQ(menu->LabelHora->text(), "08:05");
  EXPECT_EQ(menu->LabelData->text(), "terça-feira, 17/03/2026");
  EXPECT_EQ(menu->LabelCidade->text(), "CURITIBA - PR");
  Contribuinte("CIDADE", std::string());
  // The open dataset still holds the old city, so it is reopened before the handler builds the
  // label again.
  menu->sqlContribuinte.Close();
  menu->sqlContribuinte.Open();
  menu->TimerClimaTimer();
  EXPECT_EQ(menu->LabelCidade->text(), "PR") << "no city: the state alone, no dangling dash";
  // The intervals are in milliseconds: one second, ten minutes and two hours. The last timer is
  // set up but not running.
  EXPECT_EQ(menu->TimerDataHora->interval(), 1000);
  EXPECT_TRUE(menu->TimerDataHora->isActive());
  EXPECT_EQ(menu->TimerMemoria->interval(), 600000);
  EXPECT_TRUE(menu->TimerMemoria->isActive());
  EXPECT_EQ(menu->TimerClima->interval(), 7200000);
  EXPECT_FALSE(menu->TimerClima->isActive());
}

TEST_F(FormMenuTest, CertificateExpiryWarnings) {
  auto menu = NovoMenu("ADMIN", "admin");
  const rtl::TDateTime agora = rtl::TDateTime::EncodeDateTime(2026, 5, 10, 9, 30, 0);
  menu->Agora = [agora] { return agora; };
  struct Caso {
    // Empty stands for a company without a stored expiry date, which must give no warning.
    std::optional<rtl::TDateTime> validade;
    std::vector<std::string> mensagens;
  };
  // Expiry dates fall at midnight while the clock says 09:30, so part of a day is always lost.
  // Eleven days ahead is about 10.6 days and is reported as 10; twelve days ahead gives 11, which
  // is past the limit for a warning.
  const rtl::TDateTime hoje = agora.DateOnly();
  const std::vector<Caso> casos = {
      {hoje.IncDay(11), {"Seu Certificado Irá Vencer em 10 Dias"}},  // 10 whole days and a half
      {hoje.IncDay(12), {}},
      {hoje.IncDay(1), {"Seu Certificado Irá Vencer em 0 Dias"}},
      {hoje, {"Seu Certificado Expirou no Dia 10/05/2026"}},  // midnight has passed
      {hoje.IncDay(-30), {"Seu Certificado Expirou no Dia 10/04/2026"}},
      {std::nullopt, {}},
  };
  for (const Caso& caso : casos) {
    // Stays null unless the case has a date, so the last case clears the column.
    rtl::Variant validade;
    if (caso.validade) validade = *caso.validade;
    Contribuinte("VALIDADE_CER", validade);
    testing_ui::MessageRecorder messages;
    // Called directly on the same menu each time: it reads the newly stored date without a new
    // login.
    menu->VerificarCertificado();
    EXPECT_EQ(messages.Texts(), caso.mensagens);
  }
}

TEST_F(FormMenuTest, NFeStatusLabel) {
  auto nfe = std::make_shared<NFeFalsa>();
  servicos_.NFe = nfe;
  auto menu = NovoMenu("ADMIN", "admin");
  EXPECT_EQ(nfe->leituras, 1) << "checked at login";

  // The line break inside the reason must become a single space, to keep the label on one line of
  // text.
  nfe->motivo = "Serviço em\r\nOperação";
  menu->VerificarCertificado();
  EXPECT_EQ(menu->LabelStatusNFE->text(), "Status NF-e: Serviço em Operação");
  EXPECT_TRUE(nfe->servidorNfe);

  // An answer with an empty reason is shown as a fixed text, so the label does not end after its
  // prefix.
  nfe->motivo.clear();
  menu->VerificarCertificado();
  EXPECT_EQ(menu->LabelStatusNFE->text(), "Status NF-e: Não Inicializado");

  // No answer changes nothing; an error goes to the label only.
  nfe->servidorNfe = false;
  nfe->responde = false;
  menu->VerificarCertificado();
  EXPECT_EQ(menu->LabelStatusNFE->text(), "Status NF-e: Não Inicializado");
  EXPECT_FALSE(nfe->servidorNfe);
  // An exception from the service must not open a message box: its text goes to the label, with
  // the line break replaced as before.
  nfe->erro = "Falha na conexão\r\ncom o servidor";
  testing_ui::MessageRecorder messages;
  menu->VerificarCertificado();
  EXPECT_EQ(menu->LabelStatusNFE->text(), "Status NF-e: Falha na conexão com o servidor");
  EXPECT_TRUE(messages.Messages().empty());

  // Contingency: available without asking the service.
  Contribuinte("CERTIFICADO_FORMAEMISSAO", 1);
  const int pedidos = nfe->pedidos;
  menu->VerificarCertificado();
  // erro is still set, so asking the service would have thrown. The unchanged count confirms that
  // it was not asked.
  EXPECT_EQ(nfe->pedidos, pedidos);
  // The flag was last reset to false, so contingency mode set it by itself.
  EXPECT_TRUE(nfe->servidorNfe);
  EXPECT_EQ(menu->LabelStatusNFE->text(), "Status NF-e: Habilitado em Contingência");
}

// The schema message of a fresh installation says what to install and where,
// in about 300 characters: it wraps instead of making the window wider than a
// 1280-pixel screen, which hid the clock and the close button.
TEST_F(FormMenuTest, ALongNFeStatusWrapsInsteadOfWideningTheWindow) {
  auto nfe = std::make_shared<NFeFalsa>();
  servicos_.NFe = nfe;
  auto menu = NovoMenu("ADMIN", "admin");
  // The reference width is taken after login, before the long text arrives. The minimum must be
  // the same afterwards, or the window would be forced wider.
  const int largura = menu->minimumSizeHint().width();
  nfe->motivo = "Nenhum arquivo de Schema encontrado na pasta: /tmp/dados/Schemas/ Instale nessa pasta os arquivos "
                ".xsd do pacote oficial de schemas da NF-e 4.00 (PL_009, publicado no Portal da NF-e) ou informe a "
                "pasta em Configurações > Empresa, página CONFIG. NFE, campo \"Diretórios com os arquivos XSD\".";
  menu->VerificarCertificado();
  EXPECT_EQ(menu->LabelStatusNFE->text().toStdString(), "Status NF-e: " + nfe->motivo);
  EXPECT_EQ(menu->minimumSizeHint().width(), largura);
  menu->show();
  menu->resize(1280, 800);
  // The label gets its real size only after the layout has run and the pending events are handled;
  // the checks below would otherwise measure old geometry.
  menu->layout()->activate();
  QCoreApplication::processEvents();
  EXPECT_LE(menu->width(), 1280);
  QLabel* status = menu->LabelStatusNFE;
  // Guards against a label that wraps into a narrow column instead of using the width available.
  EXPECT_GT(status->width(), 600);
  // Compares the height with what the wrapped text needs at this width, allowing one pixel of
  // difference.
  EXPECT_GE(status->height(), status->heightForWidth(status->width()) - 1) << "the whole text shows";
}

TEST_F(FormMenuTest, PaymentProviderLabelShowsWhatTheSetUpGives) {
  int conexoes = 0;
  // The factory lambda captures this by reference, so a later assignment changes what the next
  // login receives. Empty means there is nothing to show, and the label stays hidden.
  std::optional<std::string> texto;
  servicos_.ConectaGerencianet = [&] {
    ++conexoes;
    return texto;
  };
  auto menu = NovoMenu("ADMIN", "admin");
  EXPECT_TRUE(menu->LabelBoleto->isHidden());
  EXPECT_EQ(conexoes, 1);

  texto = "Boleto: Produção Connected";
  // A second login on the same menu sets the provider up again and picks up the new text.
  Mostrar(*menu, "ADMIN", "admin");
  EXPECT_FALSE(menu->LabelBoleto->isHidden());
  EXPECT_EQ(menu->LabelBoleto->text(), "Boleto: Produção Connected");
}

// The company record is the database's: what another terminal saves reaches
// the open menu at the timer's next tick (header, payment provider), with no
// new login.
TEST_F(FormMenuTest, ACompanyChangedOnAnotherTerminalReachesTheOpenMenu) {
  int conexoes = 0;
  servicos_.ConectaGerencianet = [&] {
    ++conexoes;
    return std::optional<std::string>("Boleto: Produção Connected");
  };
  Modulo().Contribuinte.Open();
  // Gives the module a state to compare with, so the first tick below finds no difference.
  Modulo().ConferirEmpresa();  // the reading of the start
  auto menu = NovoMenu("ADMIN", "admin");
  ASSERT_EQ(conexoes, 1);
  // The handler is called directly instead of waiting for the timer. An unchanged company must not
  // connect to the provider again.
  menu->TimerEmpresaTimer();
  EXPECT_EQ(conexoes, 1) << "nothing changed";

  // Written through another connection and without a call to Alterado, so only the comparison made
  // at the tick can discover it.
  OpenSecondConnection()->ExecSQL("UPDATE CONTRIBUINTE SET NOMEFANTASIA = 'POSTO DO OUTRO TERMINAL'");
  menu->TimerEmpresaTimer();
  EXPECT_EQ(menu->LabelEmpresa->text(), "POSTO DO OUTRO TERMINAL");
  EXPECT_EQ(Modulo().Contribuinte.FieldByName("NOMEFANTASIA").AsString(), "POSTO DO OUTRO TERMINAL");
  EXPECT_EQ(conexoes, 2) << "the provider set up again with the company's credentials";
}

// ---------------------------------------------------------------- scale export

TEST(ExportacaoBalancaLinha, FieldsAreFixedButNeverCut) {
  // One export line: the id padded with zeros to 6 digits, a "P", the description in 22
  // characters, and the price padded with zeros to 7 characters.
  struct Caso {
    long long id;
    std::string descricao;
    double valor;
    std::string linha;
  };
  // The price is its formatted text without the decimal comma: 99.9 becomes 0009990, while 1234.5
  // keeps its thousands point and becomes 1.23450. An id or price that is too long widens the
  // line, as with 1234567, but a long description is cut after 22 characters.
  const std::vector<Caso> casos = {
      {12, "QUEIJO", 99.9, "000012PQUEIJO                0009990"},
      {1234567, "", 1234.5, "1234567P                      1.23450"},
      {5, "MORTADELA DEFUMADA FATIADA", 5, "000005PMORTADELA DEFUMADA FAT0000500"},
      {6, "PÃO", 1234567.89, "000006PPÃO                   1.234.56789"},
  };
  for (const Caso& caso : casos)
    EXPECT_EQ(core::TExportacaoBalanca::Linha(caso.id, caso.descricao,
                                              rtl::Currency::FromDouble(caso.valor)),
              caso.linha);
}

TEST_F(FormMenuTest, ScaleExportWritesTheScaleProducts) {
  // Only TIPO '5' is exported, so product 13 must be absent. The NULL description has to come out
  // as 22 blanks.
  Conn().ExecSQL(
      "INSERT INTO PRODUTOS (ID, TIPO, DESCRICAO, VALOR_VENDA) VALUES "
      "(12, '5', 'PÃO DE QUEIJO', 99.9), (1234567, '5', NULL, 1234.5), (13, '1', 'OUTRO', 1)");
  const std::string arquivo = Arquivo("saida.txt");
  // Old content that must be gone afterwards: the export replaces the file and does not append to
  // it.
  testing_support::WriteFile(arquivo, "antigo conteúdo que some\r\n");
  std::string proposto;
  answerer_.On<QFileDialog>([&](QFileDialog& dialogo) {
    EXPECT_EQ(dialogo.iconProvider(), &ui::IconesPeloNome()) << "a file dialog of the program's own";
    // The proposed name is saved before selectFile replaces it with the path used by the test.
    proposto = dialogo.selectedFiles().value(0).toStdString();
    dialogo.selectFile(QString::fromStdString(arquivo));
    return static_cast<int>(QDialog::Accepted);
  });
  testing_ui::MessageRecorder messages;
  auto menu = NovoMenu("ADMIN", "admin");
  menu->Acao("actExportacaoBalanca")->trigger();

  EXPECT_TRUE(proposto.ends_with("CADTXT.txt")) << proposto;
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Arquivo gerado com sucesso: " + arquivo});
  EXPECT_EQ(messages.KindOf("Arquivo gerado com sucesso: " + arquivo), core::MessConfirma);
  std::string texto = testing_support::ReadFile(arquivo);
  // Splitting at the line feed leaves the carriage return on each line and, because the last line
  // is terminated too, an empty element at the end: two products give three parts.
  std::vector<std::string> linhas = rtl::Split(texto, '\n');
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(linhas.back(), "");
  // The empty part has to go before sorting, which would move it to the front. Sorting makes the
  // check independent of the order in which the products were written.
  linhas.pop_back();
  std::sort(linhas.begin(), linhas.end());
  // The file holds one byte per character: "Ã" is the single byte C3, not its two-byte UTF-8 form.
  // Padding counts characters, so the 13 of "PÃO DE QUEIJO" are followed by 9 blanks.
  EXPECT_EQ(linhas, (std::vector<std::string>{
                        "000012PP\xC3" "O DE QUEIJO         0009990\r",
                        "1234567P                      1.23450\r"}));
}

#include "FormMenuTest.moc"
