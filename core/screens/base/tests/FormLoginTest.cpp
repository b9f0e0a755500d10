// The login by name or id against the salted hashes, and the supervisor
// release of a numeric limit.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/screens/base/tests/AcessoFixture.h"
#include "platform/db/Table.h"

// Checks the login screen, by name or numeric id with a password, and the release of a limit by a
// supervisor's login. The fixture's users have names and ids that collide on purpose, which fixes
// the order in which the two are tried. Entrar fills in and submits the form; the tests then read
// its result, its open user query and the recorded messages. Failed attempts are counted in one
// shared object, so a test that replaces its clock has to put it back.
class FormLoginTest : public AcessoFixture {
protected:
  void SetUp() override {
    AcessoFixture::SetUp();
    perfil_ = NovoPerfil("CAIXA");
    NovoUsuario(7, "MARIA", "m4ria", perfil_);
    NovoUsuario(8, "007", "zero", perfil_);   // a login name of digits only
    NovoUsuario(9, "123", "nome", perfil_);   // digits that are also another user's id
    NovoUsuario(123, "OUTRO", "id", perfil_);
    outra_ = NovaEmpresa("OUTRA LOJA", 1);
    // Name and password are right for PEDRO, but he belongs to the other company, so his login at
    // the first one has to fail.
    NovoUsuario(30, "PEDRO", "pedro", 1, outra_);
  }

  int perfil_ = 0, outra_ = 0;
};

TEST_F(FormLoginTest, FindsTheUserByNameOrIdWithTheRightPassword) {
  struct Caso {
    std::string usuario, senha;
    int id;  // 0: refused
  };
  // Digits are normalised first, so "007" becomes "7" and reaches MARIA by id. "123" matches user
  // 9 by name and user 123 by id, and the password decides between them. All refusals give the
  // same message, whichever part was wrong.
  const std::vector<Caso> casos = {
      {"MARIA", "m4ria", 7},
      {"MARIA", "M4RIA", 0},   // passwords are case-sensitive
      {"MARIA", "", 0},
      {"maria", "m4ria", 7},   // the field types upper case
      {"7", "m4ria", 7},       // by id
      {"007", "m4ria", 7},     // normalised to 7 first
      {"007", "zero", 0},      // ...so the name 007 no longer matches
      {"123", "nome", 9},      // a name of digits is tried as a name first
      {"123", "id", 123},      // and then as the id
      {"PEDRO", "pedro", 0},   // another company's user
      {"30", "pedro", 0},
      {"NINGUEM", "x", 0},
      {"", "", 0},
  };
  for (const Caso& caso : casos) {
    // A new recorder and a new form for each case keep messages and typed text of one case out of
    // the next.
    testing_ui::MessageRecorder messages;
    core::TFormLogin login(Modulo());
    const int resultado = Entrar(login, caso.usuario, caso.senha);
    SCOPED_TRACE(caso.usuario + " / " + caso.senha);
    if (caso.id == 0) {
      EXPECT_NE(resultado, QDialog::Accepted);
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Usuário ou senha inválidos."});
      continue;
    }
    ASSERT_EQ(resultado, QDialog::Accepted);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(login.sqlUsuario.FieldByName("ID").AsInteger(), caso.id);
    EXPECT_EQ(login.sqlUsuario.FieldByName("ID_PERFIL").AsInteger(), perfil_);
    EXPECT_EQ(login.sqlUsuario.FieldByName("DESCRICAO").AsString(), "CAIXA");
    EXPECT_EQ(login.vIDEmpresa, Empresa());
    // FindField gives null for a column the query does not have, so the screen's user record
    // carries no hash at all.
    EXPECT_EQ(login.sqlUsuario.FindField("PASSWORD"), nullptr) << "the hash stays in the database";
  }
}

TEST_F(FormLoginTest, ShowsTheLowestCompanyAndKeepsTheFieldAfterAFailure) {
  testing_ui::MessageRecorder messages;
  core::TFormLogin login(Modulo());
  EXPECT_EQ(login.LabelEmpresa->text(), "POSTO CENTRAL");
  EXPECT_EQ(Entrar(login, "007", "errada"), QDialog::Rejected);
  // The field keeps the normalised form of what was typed, "007" turned into "7".
  EXPECT_EQ(login.edtUsuario->text(), "7");
  EXPECT_EQ(login.focusWidget(), login.edtSenha);
  // The wrong password stays selected, so the next keystroke replaces it.
  EXPECT_EQ(login.edtSenha->selectedText(), "errada");
  // Another try on the same screen.
  EXPECT_EQ(Entrar(login, "MARIA", "m4ria"), QDialog::Accepted);
}

TEST_F(FormLoginTest, ALoginNarrowsTheCompanyRecordToTheChosenCompany) {
  db::TTable registro(Modulo().Conexao, "Contribuinte");
  registro.SetTableName("CONTRIBUINTE");
  registro.SetKeyFields("ID");
  registro.SetOrderBy("ID");
  registro.Open();
  ASSERT_EQ(registro.RecordCount(), 2);
  // The module keeps a plain pointer to this local table, which is why it is set back to null
  // before the test ends.
  Modulo().ContribuinteCadastros = &registro;

  testing_ui::MessageRecorder messages;
  core::TFormLogin falha(Modulo());
  EXPECT_NE(Entrar(falha, "MARIA", "errada"), QDialog::Accepted);
  EXPECT_EQ(registro.RecordCount(), 2) << "a failed try narrows nothing";

  core::TFormLogin login(Modulo());
  ASSERT_EQ(Entrar(login, "MARIA", "m4ria"), QDialog::Accepted);
  // The login narrowed the already open table from two companies to the chosen one.
  EXPECT_EQ(registro.RecordCount(), 1);
  EXPECT_EQ(registro.FieldByName("ID").AsInteger(), login.vIDEmpresa);
  Modulo().ContribuinteCadastros = nullptr;
}

TEST_F(FormLoginTest, RepeatedFailuresOfANameWaitLongerAndAreLogged) {
  using std::chrono::milliseconds;
  // A clock the test moves by hand, so the waits can be checked to the millisecond without real
  // time passing.
  auto agora = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
  core::TTentativasLogin& tentativas = core::TTentativasLogin::Instancia();
  // Instancia returns a shared object, so this clock also reaches the login form, and it would
  // outlive the test if it were not replaced at the end.
  tentativas.DefinirRelogio([&] { return agora; });
  std::vector<long long> esperas;
  core::TFormLogin login(Modulo());
  testing_ui::MessageRecorder mensagens;
  auto tentar = [&](const std::string& usuario, const std::string& senha) {
    login.edtUsuario->setText(QString::fromStdString(usuario));
    login.edtSenha->setText(QString::fromStdString(senha));
    // Stands in for the real pause: it notes the wait and moves the clock on by the same amount,
    // so the next attempt finds that wait already served.
    login.Esperar = [&](milliseconds espera) {
      esperas.push_back(espera.count());
      agora += espera;
    };
    login.btnEntrarClick();
  };
  for (int i = 0; i < 4; ++i) tentar("MARIA", "errada");
  // The first attempt does not wait. After one, two and three failures the waits are 1, 2 and 4
  // seconds, doubling each time.
  EXPECT_EQ(esperas, (std::vector<long long>{1000, 2000, 4000}));
  EXPECT_EQ(LinhasLog("FALHA DE LOGIN: MARIA"), 4);
  EXPECT_EQ(Audit().ExecScalar("SELECT MAX(NOMEUSUARIO) FROM LOG WHERE FUNCAO = 'FALHA DE LOGIN: MARIA'").AsString(),
            "MARIA");

  // Another name is not held back; time that has passed counts.
  tentar("007", "errada");
  // Failures are counted by name, so the attempt with "007" adds no fourth wait.
  EXPECT_EQ(esperas.size(), 3u);
  agora += milliseconds(3000);
  tentar("MARIA", "m4ria");
  EXPECT_EQ(esperas.back(), 5000);  // 8 s after the fourth failure, 3 s already passed
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_EQ(tentativas.Falhas("MARIA"), 0);  // a login clears the count
  // The delay does not double without end; after ten failures it already stands at its ceiling.
  EXPECT_EQ(core::TTentativasLogin::Atraso(10), core::TTentativasLogin::kMaiorAtraso);
  // Drops the clock that reads this test's local variable before that variable goes out of scope.
  tentativas.DefinirRelogio({});
}

TEST_F(FormLoginTest, EnterGoesFromUserToPasswordToEntrar) {
  testing_ui::MessageRecorder messages;
  core::TFormLogin login(Modulo());
  login.show();
  ASSERT_EQ(login.focusWidget(), login.edtUsuario);
  QTest::keyClicks(login.edtUsuario, "maria");
  EXPECT_EQ(login.edtUsuario->text(), "MARIA");
  QTest::keyClick(login.edtUsuario, Qt::Key_Return);
  EXPECT_EQ(login.focusWidget(), login.edtSenha);
  // An empty password sends the focus back to the user.
  QTest::keyClick(login.edtSenha, Qt::Key_Return);
  EXPECT_EQ(login.focusWidget(), login.edtUsuario);
  EXPECT_TRUE(messages.Messages().empty());
  // Esc does nothing here.
  QTest::keyClick(login.edtUsuario, Qt::Key_Escape);
  EXPECT_TRUE(login.isVisible());

  // The empty password had sent the focus to the user field, so it is moved back before typing.
  login.edtSenha->setFocus();
  QTest::keyClicks(login.edtSenha, "m4ria");
  QTest::keyClick(login.edtSenha, Qt::Key_Return);
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_FALSE(login.isVisible());
}

TEST_F(FormLoginTest, CancelAndCloseGiveNoUser) {
  for (const char* botao : {"btnCancelar", "btnFechar"}) {
    core::TFormLogin login(Modulo());
    login.show();
    // Finds the button by its object name, so the loop covers both ways of leaving with the same
    // code.
    login.findChild<QAbstractButton*>(botao)->click();
    EXPECT_EQ(login.result(), QDialog::Rejected) << botao;
  }
}

// ---------------------------------------------------------------- numeric limits

class ValidaLiberacaoTest : public AcessoFixture {
protected:
  void SetUp() override {
    AcessoFixture::SetUp();
    semLimite_ = NovoPerfil("CAIXA", 0);
    comLimite_ = NovoPerfil("GERENTE", 15);
    NovoUsuario(40, "CAIXA", "c", semLimite_);
    NovoUsuario(41, "GERENTE", "g", comLimite_);
  }

  double Validar(int& id, std::string& nome, int perfil) {
    // Starts id and nome with values no result uses, so a test can see that ValidaLiberacao wrote
    // both, even when it reports 0 and an empty name.
    id = -1;
    nome = "?";
    return Modulo().ValidaLiberacao("DESCONTOCF", perfil, id, nome);
  }

  int semLimite_ = 0, comLimite_ = 0;
};

TEST_F(ValidaLiberacaoTest, AnOwnLimitNeedsNoLogin) {
  testing_ui::ModalAnswerer answerer;  // a login would fail the test
  int id;
  std::string nome;
  EXPECT_DOUBLE_EQ(Validar(id, nome, comLimite_), 15.0);
  // Id 0 and an empty name say that nobody else released the limit.
  EXPECT_EQ(id, 0);
  EXPECT_EQ(nome, "");
  EXPECT_EQ(answerer.Count(), 0);
}

TEST_F(ValidaLiberacaoTest, WithoutALimitTheSupervisorsProfileCounts) {
  struct Caso {
    std::string usuario, senha;
    double limite;
    int id;
    bool negado;
  };
  // The supervisor's limit replaces the missing one. With a limit of 0 the login succeeds but the
  // release is refused, and the user is still named; a cancelled login gives neither a name nor
  // the refusal message.
  const std::vector<Caso> casos = {
      {"GERENTE", "g", 15.0, 41, false},
      {"CAIXA", "c", 0.0, 40, true},   // a supervisor without a limit: refused, but named
      {"", "", 0.0, 0, false},         // cancelled
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.usuario);
    testing_ui::MessageRecorder messages;
    testing_ui::ModalAnswerer answerer;
    answerer.On<core::TFormLogin>([&](core::TFormLogin& login) {
      // Both returns of the lambda need the same type, so the Qt code is cast to the int that
      // Entrar returns.
      if (caso.usuario.empty()) return static_cast<int>(QDialog::Rejected);
      return Entrar(login, caso.usuario, caso.senha);
    });
    int id;
    std::string nome;
    EXPECT_DOUBLE_EQ(Validar(id, nome, semLimite_), caso.limite);
    EXPECT_EQ(id, caso.id);
    EXPECT_EQ(nome, caso.usuario);
    EXPECT_EQ(messages.Saw("Acesso negado!"), caso.negado);
  }
}

TEST_F(ValidaLiberacaoTest, OnlyTheProfilesLimitsCanBeAsked) {
  int id;
  std::string nome;
  // DESCRICAO is an existing profile column, yet asking for it throws, and so does text that is no
  // column name. The request has to name one of the accepted limits.
  EXPECT_THROW(Modulo().ValidaLiberacao("DESCRICAO", comLimite_, id, nome), std::invalid_argument);
  EXPECT_THROW(Modulo().ValidaLiberacao("1; DROP TABLE PERFIL", comLimite_, id, nome),
               std::invalid_argument);
}
