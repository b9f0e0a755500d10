// The base form: functions registered from actions, stored shortcuts, the
// permission check with the supervisor release, and its keys.

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>
#include <tuple>

#include "core/screens/base/FormAtalhos.h"
#include "core/screens/base/FormPadrao.h"
#include "core/screens/base/tests/AcessoFixture.h"
#include "tests/telas/Liberacao.h"

namespace {

// The stored key code for F5, as it goes in FUNCOES. It is not Qt's value: the base has to turn it
// into Qt::Key_F5, and the shortcut tests check that it does.
constexpr int kF5 = 116;

// A screen with an action manager whose handlers count their runs.
class TelaTeste : public core::TFormPadrao {
public:
  // Adds one action of each sort the base must tell apart: a function with its own shortcut, a
  // function without one, and an action with tag 0, which stands for no function. The number after
  // the tag is the group stored in ID_GRUPO.
  explicit TelaTeste(core::Tdm& dm) : TFormPadrao(dm) {
    Gerenciador = new core::TActionManager(this);
    Vender = Gerenciador->Add("actVender", "Vender", 501, 4, [this](core::TAction& a) {
      ++vendas;
      ultimoRemetente = &a;
    });
    Vender->setShortcut(QKeySequence(Qt::Key_F9));
    // The ampersand is a mnemonic mark for the screen; the description registered in FUNCOES comes
    // out as "Fechar Caixa".
    Fechar = Gerenciador->Add("actFechar", "&Fechar Caixa", 502, 4, [this](core::TAction&) { ++fechamentos; });
    SemTag = Gerenciador->Add("actSemTag", "Sem Função", 0, 4, [this](core::TAction&) { ++semTag; });
  }

  using TFormPadrao::CarregarAcoes;
  using TFormPadrao::CarregarAcoesEmSegundoPlano;

  core::TActionManager* Gerenciador;
  core::TAction* Vender;
  core::TAction* Fechar;
  core::TAction* SemTag;
  int vendas = 0, fechamentos = 0, semTag = 0;
  // The action the last Vender run received. After loading, this may be the copy the base made and
  // not Vender itself.
  core::TAction* ultimoRemetente = nullptr;
};

}  // namespace

// Starts each test with two profiles and one user in each, so that a refusal and a supervisor's
// release can both be played out against real rows.
class FormPadraoTest : public AcessoFixture {
protected:
  void SetUp() override {
    AcessoFixture::SetUp();
    caixa_ = NovoPerfil("CAIXA");
    gerente_ = NovoPerfil("GERENTE");
    NovoUsuario(10, "JOANA", "caixa1", caixa_);
    NovoUsuario(20, "GERALDO", "gerente1", gerente_);
    // The only permission granted at the start. The cashier is therefore refused 501, GERALDO can
    // release it, and neither profile has 502.
    Permitir(gerente_, 501);
  }

  // Answers the supervisor's login with the user and password.
  void Supervisor(testing_ui::ModalAnswerer& answerer, std::string usuario, std::string senha) {
    // User and password are captured by value because the answerer runs this later, when the
    // parameters of Supervisor no longer exist.
    answerer.On<core::TFormLogin>([usuario, senha](core::TFormLogin& login) {
      return Entrar(login, usuario, senha);
    });
  }

  int caixa_ = 0, gerente_ = 0;
};

TEST_F(FormPadraoTest, PermissionRuleOfProfilesAndFunctions) {
  // Three rows for one profile: allowed, refused and a lower-case "s", which counts as refused.
  // Tag 603 is left without a row on purpose.
  Permitir(caixa_, 600, "S");
  Permitir(caixa_, 601, "N");
  Permitir(caixa_, 602, "s");
  core::Tdm& dm = Modulo();
  // Profile 1 needs no row at all.
  EXPECT_TRUE(dm.VerificaFuncao(777, 1));
  EXPECT_TRUE(dm.VerificaFuncao(0, 1));
  EXPECT_TRUE(dm.VerificaFuncao(600, caixa_));
  EXPECT_FALSE(dm.VerificaFuncao(601, caixa_));
  EXPECT_FALSE(dm.VerificaFuncao(602, caixa_));  // only "S" allows
  EXPECT_FALSE(dm.VerificaFuncao(603, caixa_));  // a missing row refuses
  EXPECT_FALSE(dm.VerificaFuncao(0, caixa_));

  // SalvarFuncao changes a row that exists: 601 goes from "N" to "S", while 603 has none and stays
  // refused.
  dm.SalvarFuncao(601, caixa_, "S");
  dm.SalvarFuncao(603, caixa_, "S");  // no row: nothing is created
  EXPECT_TRUE(dm.VerificaFuncao(601, caixa_));
  EXPECT_FALSE(dm.VerificaFuncao(603, caixa_));

  EXPECT_EQ(dm.RetornaPerfilUsuario(20), gerente_);
  EXPECT_EQ(dm.RetornaPerfilUsuario(999), 0);
}

TEST_F(FormPadraoTest, RegistrationKeepsTheFirstRowOfAFunction) {
  core::Tdm& dm = Modulo();
  // The first call wins: 700 keeps group 5 and its first name in spite of the second call, and tag
  // 0 is not registered, so one row remains. The apostrophe checks that the name is stored intact.
  dm.CadastrarFuncao(700, 5, "Relatório d'Água");
  dm.CadastrarFuncao(700, 7, "Outro Nome");
  dm.CadastrarFuncao(0, 5, "Sem tag");
  EXPECT_EQ(FuncoesRegistradas(), 1);
  EXPECT_EQ(Conn().ExecScalar("SELECT DESCRICAO FROM FUNCOES WHERE TAG = 700").AsString(),
            "Relatório d'Água");
  EXPECT_EQ(Conn().ExecScalar("SELECT ID_GRUPO FROM FUNCOES WHERE TAG = 700").AsInteger(), 5);

  // The row for 700 has to exist by now. The key code goes to Chave and the Ctrl mark to its own
  // column.
  dm.SalvarTecla(700, kF5, "S");
  EXPECT_EQ(Conn().ExecScalar("SELECT Chave FROM FUNCOES WHERE TAG = 700").AsInteger(), kF5);
  EXPECT_EQ(Conn().ExecScalar("SELECT Ctrl FROM FUNCOES WHERE TAG = 700").AsString(), "S");
}

TEST_F(FormPadraoTest, ShowingRegistersEveryTaggedActionOnce) {
  TelaTeste tela(Modulo());
  EXPECT_FALSE(tela.Vender->isEnabled()) << "nothing runs before its function is checked";
  // Loaded twice on purpose, as when a screen is shown again: neither the rows nor the action
  // copies may double.
  tela.CarregarAcoes();
  tela.CarregarAcoes();
  // Three actions but two rows, since the one with tag 0 has no function to register. It is still
  // copied, hence the three copies below.
  EXPECT_EQ(FuncoesRegistradas(), 2);
  EXPECT_EQ(Conn().ExecScalar("SELECT DESCRICAO FROM FUNCOES WHERE TAG = 502").AsString(),
            "Fechar Caixa");
  EXPECT_EQ(Conn().ExecScalar("SELECT ID_GRUPO FROM FUNCOES WHERE TAG = 502").AsInteger(), 4);
  EXPECT_EQ(tela.FActionmanagerPadrao, tela.Gerenciador);
  EXPECT_EQ(tela.FActionmanagerCopy.size(), 3u) << "a second showing makes no second copy";
  EXPECT_TRUE(tela.Vender->isEnabled());
}

TEST_F(FormPadraoTest, AFormDestroyedWhileShownRunsNoHandlerOfItsFocusedEditor) {
  // Declared outside the block so that it can still be read once the form has been destroyed.
  int saidas = 0;
  {
    auto tela = std::make_unique<TelaTeste>(Modulo());
    auto* editor = new QLineEdit(tela.get());
    // Losing the focus makes a QLineEdit emit editingFinished, and a form torn down while shown
    // takes the focus away. The receiver's connections are cut only in QObject's destructor, after
    // the members of TelaTeste are gone, so a handler running then would touch a dead vendas.
    QObject::connect(editor, &QLineEdit::editingFinished, tela.get(), [&saidas, t = tela.get()] {
      ++saidas;
      ++t->vendas;  // a screen's handler reads its own part
    });
    tela->show();
    tela->activateWindow();
    // Keyboard focus lands only in an active window; without the wait, hasFocus could fail for
    // reasons unrelated to the form.
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, "7891");  // typed and not yet left
  }
  EXPECT_EQ(saidas, 0);
}

TEST_F(FormPadraoTest, StoredShortcutsReplaceTheScreensOwn) {
  // An empty chave means that no row is stored for the function, which is different from a row
  // with a key of its own.
  struct Caso {
    int tag;
    std::optional<int> chave;
    std::string ctrl;
    QKeySequence esperado;
  };
  // 501 has F9 of its own; 502 none.
  const std::vector<Caso> casos = {
      {501, kF5, "S", QKeySequence(Qt::CTRL | Qt::Key_F5)},
      {501, kF5, "s", QKeySequence(Qt::Key_F5)},  // only "S" means Ctrl
      {501, kF5, "", QKeySequence(Qt::Key_F5)},
      {501, 0x41, "S", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {501, std::nullopt, "", QKeySequence(Qt::Key_F9)},  // no stored key: the screen's own
      {502, 0x60, "N", QKeySequence(Qt::KeypadModifier | Qt::Key_0)},
  };
  for (const Caso& caso : casos) {
    // Registration keeps the first row of a function, so a row left by the previous case would
    // decide the shortcut of this one.
    Conn().ExecSQL("DELETE FROM FUNCOES");
    if (caso.chave) Tecla(caso.tag, *caso.chave, caso.ctrl);
    // A new screen for each case starts again from its own shortcuts; on a reused one, F9 would
    // already have been replaced.
    TelaTeste tela(Modulo());
    tela.CarregarAcoes();
    // The cases use tags 501 and 502 only, so two actions are enough here.
    core::TAction* acao = caso.tag == 501 ? tela.Vender : tela.Fechar;
    EXPECT_EQ(acao->shortcut(), caso.esperado)
        << caso.tag << " " << caso.chave.value_or(-1) << " '" << caso.ctrl << "'";
  }
}

TEST_F(FormPadraoTest, WithoutAProfileNothingIsChecked) {
  // Stored so that the test can also show that shortcuts are loaded when permissions are not
  // checked.
  Tecla(502, kF5, "N");
  testing_ui::ModalAnswerer answerer;  // any login would fail the test
  TelaTeste tela(Modulo());
  tela.FPerfil = 0;
  tela.CarregarAcoes();
  tela.Vender->trigger();
  // Tag 0 runs as well: without a profile even an action that has no function is let through,
  // unlike in CancelledReleaseShowsNothing.
  tela.SemTag->trigger();
  EXPECT_EQ(tela.vendas, 1);
  EXPECT_EQ(tela.semTag, 1);
  EXPECT_EQ(tela.Fechar->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(answerer.Count(), 0);
}

TEST_F(FormPadraoTest, ProfileOneRunsEveryActionWithoutRows) {
  testing_ui::ModalAnswerer answerer;
  TelaTeste tela(Modulo());
  // No permission row is stored for profile 1, so all three actions pass by the profile number
  // alone, tag 0 included.
  tela.FPerfil = 1;
  tela.CarregarAcoes();
  for (core::TAction* acao : {tela.Vender, tela.Fechar, tela.SemTag}) acao->trigger();
  EXPECT_EQ(tela.vendas + tela.fechamentos + tela.semTag, 3);
  EXPECT_EQ(answerer.Count(), 0);
}

TEST_F(FormPadraoTest, RefusedActionRunsOnceOnASupervisorsRelease) {
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  Supervisor(answerer, "GERALDO", "gerente1");
  TelaTeste tela(Modulo());
  tela.FPerfil = caixa_;
  tela.CarregarAcoes();
  // The log carries the caption shown on the screen, not the registered one.
  tela.Vender->setText("Vender Agora");

  // The cashier lacks 501, so the trigger opens the login, GERALDO's profile is checked in its
  // place, the release is logged, and only then does the handler count a sale.
  tela.Vender->trigger();
  EXPECT_EQ(tela.vendas, 1);
  EXPECT_EQ(answerer.Count(), 1);
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(tela.FUsuarioLibera, "GERALDO");
  EXPECT_EQ(tela.FIDUsuarioLibera, 20);
  EXPECT_NE(tela.ultimoRemetente, tela.Vender) << "the original handler runs with its copy";
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG").AsInteger(), 1);
  EXPECT_EQ(Audit().ExecScalar("SELECT FUNCAO FROM LOG").AsString(),
            "FUNÇÃO AUTORIZADA: Vender Agora");
  EXPECT_EQ(Audit().ExecScalar("SELECT ID_FUNCAO FROM LOG").AsInteger(), 501);
  EXPECT_EQ(Audit().ExecScalar("SELECT ID_USUARIO FROM LOG").AsInteger(), 20);
  EXPECT_EQ(Audit().ExecScalar("SELECT NOMEUSUARIO FROM LOG").AsString(), "GERALDO");

  // The release is for one run: the next one asks again. The user and the
  // other actions are untouched.
  tela.Vender->trigger();
  EXPECT_EQ(answerer.Count(), 2);
  EXPECT_EQ(tela.vendas, 2);
  // The release must not log the supervisor in: the module's profile is the same as before.
  EXPECT_EQ(Modulo().xPerfil, 0);
}

// A refused key meets a login that says a supervisor must release the
// function, naming it as the screen shows it; the first login of the day
// says nothing of the kind.
TEST_F(FormPadraoTest, TheSupervisorsLoginNamesTheRefusedFunction) {
  testing_ui::ModalAnswerer answerer;
  std::vector<std::string> avisos;
  // Rejecting every login keeps the function from running, so the test only gathers the notice
  // each login shows.
  answerer.On<core::TFormLogin>([&avisos](core::TFormLogin& login) {
    avisos.push_back(testing_telas::AvisoDeLiberacao(login));
    return static_cast<int>(QDialog::Rejected);
  });
  TelaTeste tela(Modulo());
  tela.FPerfil = caixa_;
  // Nothing calls CarregarAcoes here; showing the form is what loads the actions and enables F9.
  tela.show();
  tela.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
  // No key is stored for 501, so the screen's own F9 applies. It goes through the shortcut, which
  // needs the active window awaited above.
  QTest::keyClick(&tela, Qt::Key_F9);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0],
            "A função \"Vender\" não é permitida ao seu perfil. Para usá-la agora, um supervisor com essa "
            "permissão deve entrar com o usuário e a senha dele.");
  EXPECT_EQ(tela.vendas, 0);

  // A login built directly, not through a refused action, must carry no notice.
  core::TFormLogin entrada(Modulo());
  EXPECT_EQ(testing_telas::AvisoDeLiberacao(entrada), "");
}

TEST_F(FormPadraoTest, RefusedReleaseRunsNothing) {
  // The supervisor's own profile decides: JOANA's does not have the function.
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  // The password is right, so the login itself succeeds; the refusal comes from JOANA's profile,
  // which has no row for 502.
  Supervisor(answerer, "JOANA", "caixa1");
  TelaTeste tela(Modulo());
  tela.FPerfil = caixa_;
  tela.CarregarAcoes();
  // Stands for the name left by an earlier release. A refused one must clear it, or the screen
  // would credit this run to the wrong person.
  tela.FUsuarioLibera = "ANTERIOR";
  tela.Fechar->trigger();

  EXPECT_EQ(tela.fechamentos, 0);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Acesso negado!"});
  EXPECT_EQ(messages.Messages().front().title, "Aviso");
  EXPECT_EQ(tela.FUsuarioLibera, "");
  EXPECT_EQ(Audit().ExecScalar("SELECT COUNT(*) FROM LOG").AsInteger(), 0);
}

TEST_F(FormPadraoTest, CancelledReleaseShowsNothing) {
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  answerer.On<core::TFormLogin>([](core::TFormLogin& login) {
    // Giving up the login is not a refusal: unlike a supervisor without the permission, it brings
    // no "Acesso negado!".
    login.btnCancelar->click();
    return login.result();
  });
  TelaTeste tela(Modulo());
  tela.FPerfil = caixa_;
  tela.CarregarAcoes();
  tela.SemTag->trigger();  // tag 0 counts as refused
  EXPECT_EQ(answerer.Count(), 1);
  EXPECT_EQ(tela.semTag, 0);
  EXPECT_TRUE(messages.Messages().empty());
}

// A function run outside an action (a registration opened from another
// screen) follows the same rule: the profile's permission, else a
// supervisor's logged release.
TEST_F(FormPadraoTest, AFunctionOutsideAnActionIsCheckedTheSameWay) {
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  // Captured by reference, so changing it between calls changes the next answer: empty gives up,
  // any other name logs in.
  std::string usuario;
  answerer.On<core::TFormLogin>([&usuario](core::TFormLogin& login) {
    if (usuario.empty()) return static_cast<int>(QDialog::Rejected);
    return Entrar(login, usuario, usuario == "GERALDO" ? "gerente1" : "caixa1");
  });
  // Outside a form there is no FPerfil to go by; the check takes the profile from the module.
  Modulo().xPerfil = gerente_;
  EXPECT_TRUE(core::PermitirFuncao(Modulo(), 501, "Vendedores"));
  EXPECT_EQ(answerer.Count(), 0) << "allowed: no login";

  Modulo().xPerfil = caixa_;
  EXPECT_FALSE(core::PermitirFuncao(Modulo(), 501, "Vendedores"));  // login given up
  usuario = "JOANA";
  EXPECT_FALSE(core::PermitirFuncao(Modulo(), 501, "Vendedores"));
  // Two refusals but one message: the abandoned login before JOANA's showed none.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Acesso negado!"});
  usuario = "GERALDO";
  EXPECT_TRUE(core::PermitirFuncao(Modulo(), 501, "Vendedores"));
  // Logins so far: one given up, one by JOANA, one by GERALDO. The count must still be 3 after the
  // call without a profile.
  EXPECT_EQ(answerer.Count(), 3);
  EXPECT_EQ(Audit().ExecScalar("SELECT FUNCAO FROM LOG").AsString(), "FUNÇÃO AUTORIZADA: Vendedores");

  Modulo().xPerfil = 0;  // no profile: nothing is checked
  EXPECT_TRUE(core::PermitirFuncao(Modulo(), 502, "Outra"));
  EXPECT_EQ(answerer.Count(), 3);
}

TEST_F(FormPadraoTest, WorkerThreadRegistersAndTheFormAppliesTheResults) {
  // The row for 501 exists before the screen loads, so registration has to keep it, with its key,
  // and add only 502.
  Tecla(501, kF5, "S");
  testing_ui::ModalAnswerer answerer;
  Supervisor(answerer, "GERALDO", "gerente1");
  TelaTeste tela(Modulo());
  tela.FPerfil = caixa_;
  tela.CarregarAcoesEmSegundoPlano();
  // Waits until the loading is finished and applied. Without it the checks below would race the
  // worker thread.
  tela.AguardarAcoes();

  EXPECT_EQ(FuncoesRegistradas(), 2);
  EXPECT_TRUE(tela.Vender->isEnabled());
  EXPECT_EQ(tela.Vender->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
  tela.Vender->trigger();
  EXPECT_EQ(answerer.Count(), 1) << "the refused action asks for a supervisor";
  EXPECT_EQ(tela.vendas, 1);
}

TEST_F(FormPadraoTest, F1ListsTheActionsWithTheirShortcuts) {
  Tecla(502, kF5, "S");
  testing_ui::ModalAnswerer answerer;
  std::vector<std::tuple<long long, std::string, std::string>> linhas;
  // Runs while the shortcuts form is open and copies its rows out, since the form is no longer
  // available once the key press returns.
  answerer.On<core::TFormAtalhos>([&](core::TFormAtalhos& atalhos) {
    atalhos.FormShow();
    for (atalhos.cdsFuncao.First(); !atalhos.cdsFuncao.Eof(); atalhos.cdsFuncao.Next())
      linhas.emplace_back(atalhos.cdsFuncao.FieldByName("Codigo").AsInteger(),
                          atalhos.cdsFuncao.FieldByName("Funcao").AsString(),
                          atalhos.cdsFuncao.FieldByName("Atalho").AsString());
    return QDialog::Accepted;
  });
  TelaTeste tela(Modulo());
  tela.CarregarAcoes();
  QTest::keyClick(&tela, Qt::Key_F1);

  ASSERT_EQ(answerer.Count(), 1);
  using Linha = std::tuple<long long, std::string, std::string>;
  // The rows keep the order in which the actions were added. 501 shows the screen's own F9, 502
  // the stored Ctrl+F5, and the action without a function is listed with an empty shortcut.
  EXPECT_EQ(linhas, (std::vector<Linha>{{501, "Vender", "F9"},
                                        {502, "Fechar Caixa", "Ctrl+F5"},
                                        {0, "Sem Função", ""}}));
}

TEST_F(FormPadraoTest, EnterMovesOnEscClosesAndF1NeedsAnActionManager) {
  testing_ui::ModalAnswerer answerer;  // F1 here must open nothing
  // The base class itself, with no TActionManager in it, so F1 has no actions to list.
  core::TFormPadrao tela(Modulo());
  auto* primeiro = new QLineEdit(&tela);
  auto* segundo = new QLineEdit(&tela);
  // Moved down so that the two edits do not overlap; the tab order that Enter follows is still the
  // order of creation.
  segundo->move(0, 40);
  tela.show();
  primeiro->setFocus();
  ASSERT_EQ(tela.focusWidget(), primeiro);

  QTest::keyClick(primeiro, Qt::Key_F1);
  QTest::keyClick(primeiro, Qt::Key_Return);
  EXPECT_EQ(tela.focusWidget(), segundo);
  EXPECT_EQ(answerer.Count(), 0);

  // Tells a close through reject() from a form that was merely hidden, and one count shows that
  // Esc was handled once.
  QSignalSpy rejeitada(&tela, &QDialog::rejected);
  QTest::keyClick(segundo, Qt::Key_Escape);
  EXPECT_EQ(rejeitada.count(), 1);
  EXPECT_FALSE(tela.isVisible());
}
