/*
 * Follows a company profile from the editor into alias.db, and from there through the chooser to
 * ConfigGeral.ini and the connection. The editor and the chooser both work on cdsAlias in the data
 * module, whose current record is the chosen profile; saving writes it to the file, which the
 * tests read back with a dataset of their own. Passwords are stored in two forms, under the
 * installation's profile cipher in alias.db and under TExec::Crypt in ConfigGeral.ini. The support
 * password stands between the chooser and the editor. The startup tests run a second module from
 * NewModule, with PickProfile answering the chooser.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "core/Exec.h"
#include "core/screens/base/FormAlias.h"
#include "core/screens/base/FormAliasCad.h"
#include "core/screens/base/FormSenha.h"
#include "core/InstallationSettings.h"
#include "core/screens/base/tests/StartupFixture.h"

namespace {

// Filled by position in the tests, so the order of the fields matters: the first nine are all
// strings, and swapping two would still compile and put values in the wrong boxes. The two
// switches come last so that most tests can leave them out and get false.
struct Perfil {
  std::string empresa, servidor, base, usuario, senha, apiServer, apiPorta, apiUser, apiSenha;
  bool pedidos = false, online = false;
};

// Writes all the listed boxes, empty ones included, so nothing from an earlier profile stays in
// the form. The server's certificate box is not among them; the test that needs it types it in.
// The two switches exclude each other, so a profile with both set would end with chkOnline alone,
// as it is ticked last.
void Preencher(core::TFormAliasCad& form, const Perfil& p) {
  form.EditEmpresa->setText(QString::fromStdString(p.empresa));
  form.EditServidor->setText(QString::fromStdString(p.servidor));
  form.EditBase->setText(QString::fromStdString(p.base));
  form.EditUsuario->setText(QString::fromStdString(p.usuario));
  form.EditSenha->setText(QString::fromStdString(p.senha));
  form.EditAPIServer->setText(QString::fromStdString(p.apiServer));
  form.EditAPIPorta->setText(QString::fromStdString(p.apiPorta));
  form.EditAPIUser->setText(QString::fromStdString(p.apiUser));
  form.EditAPISenha->setText(QString::fromStdString(p.apiSenha));
  form.chkAbrePreVenda->setChecked(p.pedidos);
  form.chkOnline->setChecked(p.online);
}

// The profile names stored in a file, read back independently of the module.
std::vector<std::string> NomesNoArquivo(const std::string& file) {
  db::TClientDataSet cds;
  cds.LoadFromFile(file);
  std::vector<std::string> nomes;
  // Keeps the order of the records in the file, which the tests compare as well as the names.
  for (cds.First(); !cds.Eof(); cds.Next()) nomes.push_back(cds.FieldByName("EMPRESA").AsString());
  return nomes;
}

}  // namespace

class ProfilesTest : public StartupFixture {
protected:
  void SetUp() override {
    StartupFixture::SetUp();
    modulo_ = std::make_unique<core::Tdm>();  // after TRUMO_HOME names the test's folder
    // Fills cdsAlias, which the forms under test work on directly.
    modulo_->CarregarAlias();
  }
  // The forms take the module by reference; they are locals of the tests and so are gone before it
  // is.
  std::unique_ptr<core::Tdm> modulo_;
};

TEST_F(ProfilesTest, SaveAndDeleteRewriteAliasDb) {
  core::TFormAliasCad form(*modulo_);
  Preencher(form, {"Posto Central", "pg:10.0.0.5", "posto", "adm", "s3nha", "", "", "", "",
                   true, false});
  form.btnSalvarClick();
  Preencher(form, {"Loja", "", "loja", "", "", "", "", "", ""});
  form.btnSalvarClick();
  EXPECT_EQ(NomesNoArquivo(File("alias.db")), (std::vector<std::string>{"Posto Central", "Loja"}));

  // Locate also makes the record current, and the field reads below depend on that.
  ASSERT_TRUE(modulo_->cdsAlias.Locate("EMPRESA", {std::string("Posto Central")}));
  EXPECT_EQ(modulo_->cdsAlias.FieldByName("PEDIDO").AsString(), "S");
  EXPECT_EQ(modulo_->cdsAlias.FieldByName("ONLINE").AsString(), "N");
  EXPECT_EQ(modulo_->cdsAlias.FieldByName("SERVIDOR").AsString(), "pg:10.0.0.5");

  testing_ui::MessageRecorder messages;
  // The number is the index of the button pressed: 0 is SIM and 1 is NÃO, in the order checked
  // below.
  messages.Script({0});  // "SIM"
  // The grid's current row decides what is deleted. Row 0 is Posto Central, the first one saved.
  form.GridEmpresas->setCurrentIndex(form.GridEmpresas->model()->index(0, 0));
  form.btnExcluirClick();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, "Deseja excluir empresa selecionada?");
  EXPECT_EQ(messages.Messages()[0].title, "Pergunta");
  EXPECT_EQ(messages.Messages()[0].kind, core::MessPergunta);
  EXPECT_EQ(messages.Messages()[0].buttons, (std::vector<std::string>{"SIM", "NÃO"}));
  EXPECT_EQ(NomesNoArquivo(File("alias.db")), std::vector<std::string>{"Loja"});

  messages.Script({1});  // "NÃO" keeps the profile
  // Loja is the one profile left, so a deletion despite the answer would empty the list.
  form.btnExcluirClick();
  EXPECT_EQ(NomesNoArquivo(File("alias.db")), std::vector<std::string>{"Loja"});
}

TEST_F(ProfilesTest, DuplicateNameIsRefusedButLetterCaseDiffers) {
  core::TFormAliasCad form(*modulo_);
  Preencher(form, {"Posto", "", "a", "", "", "", "", "", ""});
  form.btnSalvarClick();
  testing_ui::MessageRecorder messages;
  Preencher(form, {"Posto", "", "b", "", "", "", "", "", ""});
  form.btnSalvarClick();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, "Empresa já está cadastrada!");
  EXPECT_EQ(messages.Messages()[0].title, "Aviso");
  EXPECT_EQ(messages.Messages()[0].kind, core::MessAviso);
  // Names are compared with their letter case, so POSTO is a new company beside Posto and raises
  // no further message.
  Preencher(form, {"POSTO", "", "c", "", "", "", "", "", ""});
  form.btnSalvarClick();
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(NomesNoArquivo(File("alias.db")), (std::vector<std::string>{"Posto", "POSTO"}));
  ASSERT_TRUE(modulo_->cdsAlias.Locate("EMPRESA", {std::string("Posto")}));
  // The refused save must not have replaced the base "a" of the first profile with the "b" typed
  // the second time.
  EXPECT_EQ(modulo_->cdsAlias.FieldByName("BASE").AsString(), "a");
}

TEST_F(ProfilesTest, StationModesExcludeEachOther) {
  core::TFormAliasCad form(*modulo_);
  form.chkAbrePreVenda->setChecked(true);
  // Ticking one mode clears the other, and the test goes through both directions: online clears
  // the pre-sale box, then the pre-sale box clears online.
  form.chkOnline->setChecked(true);
  EXPECT_FALSE(form.chkAbrePreVenda->isChecked());
  EXPECT_TRUE(form.chkOnline->isChecked());
  form.chkAbrePreVenda->setChecked(true);
  EXPECT_FALSE(form.chkOnline->isChecked());
  EXPECT_EQ(form.EditSenha->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form.EditAPISenha->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form.windowTitle(), "Cadastro de Empresa");
}

TEST_F(ProfilesTest, SecretsAreEncryptedInTheFile) {
  core::TFormAliasCad form(*modulo_);
  Preencher(form, {"Posto", "pg:db", "posto", "adm", "SenhaDoBanco1", "api", "8082", "u",
                   "SenhaDaApi2"});
  form.btnSalvarClick();
  // Searches the raw bytes of the file, since reading the fields through the dataset would not
  // show whether the text also lies elsewhere in it.
  const std::string bytes = testing_support::ReadFile(File("alias.db"));
  EXPECT_EQ(bytes.find("SenhaDoBanco1"), std::string::npos);
  EXPECT_EQ(bytes.find("SenhaDaApi2"), std::string::npos);

  db::TClientDataSet cds;
  cds.LoadFromFile(File("alias.db"));
  // One profile was saved, so the record that is current after loading is the right one without a
  // search.
  const std::string senha = cds.FieldByName("SENHA").AsString();
  EXPECT_TRUE(core::SecretCipher::IsEncrypted(senha)) << senha;
  const core::SecretCipher cifra = core::InstallationSettings::Current().ProfileCipher();
  // Encrypted is not enough: the installation's cipher must also give the very same text back, or
  // the profile could no longer log in.
  EXPECT_EQ(cifra.Decrypt(senha), "SenhaDoBanco1");
  EXPECT_EQ(cifra.Decrypt(cds.FieldByName("API_SENHA").AsString()), "SenhaDaApi2");
}

TEST_F(ProfilesTest, PlainOlderFileIsReadAndReEncryptedOnTheNextSave) {
  // An older file: the original widths and the passwords as typed.
  {
    // The file is built by hand, with both passwords in plain text and without the CA_SERVIDOR
    // column that the editor stores now, so loading has to cope with a missing field too.
    db::TClientDataSet antigo;
    for (const char* campo : {"EMPRESA", "SERVIDOR", "BASE", "USUARIO", "SENHA", "API_SERVER",
                              "API_PORTA", "API_USER", "API_SENHA", "ONLINE", "PEDIDO"})
      antigo.FieldDefs().Add(campo, db::TFieldType::String, 60);
    antigo.CreateDataSet();
    antigo.Append();
    antigo.FieldByName("EMPRESA").SetAsString("Antiga");
    antigo.FieldByName("BASE").SetAsString("trumo");
    antigo.FieldByName("SENHA").SetAsString("velha");
    antigo.FieldByName("API_SENHA").SetAsString("apivelha");
    antigo.FieldByName("ONLINE").SetAsString("S");
    antigo.FieldByName("PEDIDO").SetAsString("N");
    antigo.Post();
    antigo.SaveToFile(File("alias.db"));
  }
  // A new module is needed because the fixture's own had loaded its profiles before this file was
  // written.
  core::Tdm modulo;
  modulo.CarregarAlias();
  ASSERT_TRUE(modulo.cdsAlias.Locate("EMPRESA", {std::string("Antiga")}));
  const core::SecretCipher cifra = core::InstallationSettings::Current().ProfileCipher();
  // The password is already in its encrypted form in memory right after loading, before anything
  // is saved.
  EXPECT_EQ(cifra.Decrypt(modulo.cdsAlias.FieldByName("SENHA").AsString()), "velha");
  EXPECT_EQ(modulo.cdsAlias.FieldByName("ONLINE").AsString(), "S");

  core::TFormAliasCad form(modulo);
  // Saving a different profile is enough: the whole file is written again, and the untouched
  // Antiga record goes out encrypted with it.
  Preencher(form, {"Nova", "", "nova", "", "", "", "", "", ""});
  form.btnSalvarClick();
  const std::string bytes = testing_support::ReadFile(File("alias.db"));
  // "velha" is also the end of "apivelha", so this one search covers both passwords.
  EXPECT_EQ(bytes.find("velha"), std::string::npos);
  db::TClientDataSet cds;
  cds.LoadFromFile(File("alias.db"));
  ASSERT_TRUE(cds.Locate("EMPRESA", {std::string("Antiga")}));
  EXPECT_TRUE(core::SecretCipher::IsEncrypted(cds.FieldByName("SENHA").AsString()));
  EXPECT_EQ(cifra.Decrypt(cds.FieldByName("API_SENHA").AsString()), "apivelha");
}

TEST_F(ProfilesTest, ChosenProfileSecretsReachConfigGeralScrambled) {
  core::TFormAliasCad form(*modulo_);
  Preencher(form, {"Posto", "", "nao_existe", "adm", "SenhaDoBanco1", "", "", "", "SenhaDaApi2"});
  form.btnSalvarClick();

  testing_ui::MessageRecorder messages;  // the missing database is reported at gauge 60
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer, "Posto");
  // The profile was saved through modulo_, but startup runs in a module of its own, so the values
  // reach it by way of the file.
  auto modulo = NewModule();
  modulo->DataModuleCreate();
  const rtl::TIniFile config(File("ConfigGeral.ini"));
  // "D" turns the stored text back into the password. The API password changes its key on the way,
  // from API_SENHA in the profile to API_PASS here.
  EXPECT_EQ(core::TExec::Crypt("D", config.ReadString("DADOSADM", "SENHA", "")), "SenhaDoBanco1");
  EXPECT_EQ(core::TExec::Crypt("D", config.ReadString("DADOSADM", "API_PASS", "")), "SenhaDaApi2");
  EXPECT_EQ(testing_support::ReadFile(File("ConfigGeral.ini")).find("SenhaDoBanco1"),
            std::string::npos);
  // The owner may read and write, and group and others get nothing. The mask drops bits outside
  // the nine access bits before the exact comparison.
  EXPECT_EQ(std::filesystem::status(File("ConfigGeral.ini")).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ProfilesTest, SupportPasswordDialog) {
  core::InstallationSettings::Current().SetSupportPassword("suporte#1");
  core::TFormSenha form(core::InstallationSettings::Current());
  EXPECT_EQ(form.windowTitle(), "Digite a Senha");
  EXPECT_EQ(form.EditSenha->echoMode(), QLineEdit::Password);
  testing_ui::MessageRecorder messages;

  // Blanks count as no password: the message asks for one instead of calling it incorrect.
  form.EditSenha->setText("   ");
  form.EditSenhaReturnPressed();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, "Favor Preencher a Senha");
  EXPECT_EQ(messages.Messages()[0].kind, core::MessError);

  form.EditSenha->setText("errada");
  form.EditSenhaReturnPressed();
  ASSERT_EQ(messages.Messages().size(), 2u);
  EXPECT_EQ(messages.Messages()[1].text,
            "A Senha Está Incorreta Favor Corrigir ou Contactar o Suporte");
  EXPECT_EQ(messages.Messages()[1].title, "Erro");
  EXPECT_NE(form.result(), QDialog::Accepted);

  form.EditSenha->setText("suporte#1");
  // The earlier attempts went through the Enter handler and this one uses the button; both lead to
  // the same check.
  form.btnOK->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Still the two messages from before, so the right password is accepted without a word.
  EXPECT_EQ(messages.Messages().size(), 2u);
}

TEST_F(ProfilesTest, PlusOpensTheEditorOnlyAfterTheSupportPassword) {
  core::InstallationSettings::Current().SetSupportPassword("suporte#1");
  testing_ui::MessageRecorder messages;
  testing_ui::ModalAnswerer answerer;
  bool editorShown = false;
  // The handler below reads this variable when it runs, so changing it between the two clicks is
  // what turns the refused attempt into an accepted one.
  std::string senha = "errada";
  answerer.On<core::TFormSenha>([&](core::TFormSenha& f) {
    f.EditSenha->setText(QString::fromStdString(senha));
    f.btnOK->click();
    // Passes on the dialog's own verdict, so the chooser sees a refusal only because the password
    // check itself refused.
    return f.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
  });
  answerer.On<core::TFormAliasCad>([&](core::TFormAliasCad& f) {
    editorShown = true;
    Preencher(f, {"Nova Empresa", "", "nova", "", "", "", "", "", ""});
    f.btnSalvarClick();
    // The editor is left as rejected although a profile was saved; the chooser must show the new
    // company all the same.
    return int(QDialog::Rejected);
  });
  core::TFormAlias chooser(*modulo_);
  EXPECT_EQ(chooser.btnConfigurar->toolTip(), "Configurar Empresas");
  chooser.btnConfigurar->click();
  EXPECT_FALSE(editorShown);
  // The refused password leaves the chooser as it was, with no companies and therefore no panels.
  EXPECT_TRUE(chooser.Paineis.empty());

  senha = "suporte#1";
  chooser.btnConfigurar->click();
  EXPECT_TRUE(editorShown);
  ASSERT_EQ(chooser.Paineis.size(), 1u);
  EXPECT_EQ(chooser.Paineis[0]->text(), "Nova Empresa");
  EXPECT_TRUE(chooser.Paineis[0]->font().bold());

  chooser.Paineis[0]->click();
  EXPECT_TRUE(chooser.FConfirma);
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  // Clicking a panel both accepts the chooser and makes its profile the current record, which is
  // where the choice is read.
  EXPECT_EQ(modulo_->cdsAlias.FieldByName("EMPRESA").AsString(), "Nova Empresa");
}

// The chooser starts with the first company focused: Enter opens it, Tab
// then Enter the next one, without the mouse.
TEST_F(ProfilesTest, TheChooserTakesACompanyByTheKeyboard) {
  {
    core::TFormAliasCad cadastro(*modulo_);
    // The panels follow the order of saving, which the focus checks below depend on.
    for (const char* nome : {"Primeira", "Segunda"}) {
      Preencher(cadastro, {nome, "", nome, "", "", "", "", "", ""});
      cadastro.btnSalvarClick();
    }
  }
  for (const auto& [tabs, esperada] : {std::pair{0, "Primeira"}, std::pair{1, "Segunda"}}) {
    core::TFormAlias chooser(*modulo_);
    chooser.show();
    chooser.activateWindow();
    // Keyboard focus exists in an active window only; before that, focusWidget() may be null and
    // the keys would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    ASSERT_EQ(chooser.Paineis.size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), chooser.Paineis[0]);
    // The focused widget is asked for again at each key, so Enter goes to the panel that Tab has
    // just reached.
    for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(chooser.result(), QDialog::Accepted) << esperada;
    EXPECT_EQ(modulo_->cdsAlias.FieldByName("EMPRESA").AsString(), esperada);
  }
}

TEST_F(ProfilesTest, LongestPasswordsTheEditorTakesSurviveTheFile) {
  core::TFormAliasCad form(*modulo_);
  std::string senha, apiSenha;
  // maxLength counts characters, but the file stores bytes. In UTF-8 each € takes three and each é
  // two, so a limit of 10 would mean 30 bytes of password before encryption makes it longer still.
  // The field in the file has to be wide enough for that.
  for (int i = 0; i < form.EditSenha->maxLength(); ++i) senha += "€";
  for (int i = 0; i < form.EditAPISenha->maxLength(); ++i) apiSenha += "é";
  Preencher(form, {"Posto", "", "posto", "", senha, "", "", "", apiSenha});
  testing_ui::MessageRecorder messages;
  form.btnSalvarClick();
  EXPECT_TRUE(messages.Messages().empty());

  db::TClientDataSet cds;
  cds.LoadFromFile(File("alias.db"));
  ASSERT_TRUE(cds.Locate("EMPRESA", {std::string("Posto")}));
  const core::SecretCipher cifra = core::InstallationSettings::Current().ProfileCipher();
  // A value cut off by the width of the field could not decrypt to the full password, so equality
  // proves that nothing was lost.
  EXPECT_EQ(cifra.Decrypt(cds.FieldByName("SENHA").AsString()), senha);
  EXPECT_EQ(cifra.Decrypt(cds.FieldByName("API_SENHA").AsString()), apiSenha);
}

TEST_F(ProfilesTest, TheGridShowsTheProfileThatExcluirDeletes) {
  for (const char* nome : {"Primeira", "Segunda"}) {
    core::TFormAliasCad cadastro(*modulo_);
    Preencher(cadastro, {nome, "", "b", "", "", "", "", "", ""});
    cadastro.btnSalvarClick();
  }
  // Moves the shared dataset to the second profile before the form exists, so the grid has to pick
  // the position up when it is built.
  ASSERT_TRUE(modulo_->cdsAlias.Locate("EMPRESA", {std::string("Segunda")}));
  core::TFormAliasCad form(*modulo_);
  // Gives the company name in the highlighted row, or an empty string when no row is highlighted,
  // so a missing highlight fails the comparison.
  const auto destacada = [&form] {
    const QModelIndex atual = form.GridEmpresas->currentIndex();
    return atual.isValid() ? atual.siblingAtColumn(0).data().toString().toStdString()
                           : std::string();
  };
  // Opened without a click, the grid marks the current profile.
  EXPECT_EQ(destacada(), "Segunda");

  Preencher(form, {"Terceira", "", "c", "", "", "", "", "", ""});
  form.btnSalvarClick();
  // Saving moves the highlight to the new profile, which decides what the next deletion takes.
  EXPECT_EQ(destacada(), "Terceira");

  testing_ui::MessageRecorder messages;
  messages.Script({0});  // "SIM"
  // No row was clicked first: what goes is the highlighted Terceira, and the two older profiles
  // stay.
  form.btnExcluirClick();
  EXPECT_EQ(NomesNoArquivo(File("alias.db")),
            (std::vector<std::string>{"Primeira", "Segunda"}));
}

// The certificate authority of a PostgreSQL server, typed in the editor as a
// user does, goes with the profile to the connection: the server is then
// verified against it (what a verified connection does is the data layer's
// test).
TEST_F(ProfilesTest, TheServersAuthorityTypedInTheEditorReachesTheConnection) {
  // Just a path; the test never creates the file, since what matters here is that the text arrives
  // unchanged.
  const std::string ca = File("ca-do-servidor.pem");
  {
    core::TFormAliasCad form(*modulo_);
    form.show();
    for (const auto& [campo, texto] : {std::pair{form.EditEmpresa, std::string("Posto")},
                                       std::pair{form.EditServidor, std::string("pg:127.0.0.1:1")},
                                       std::pair{form.EditBase, std::string("posto")},
                                       std::pair{form.EditCAServidor, ca}}) {
      campo->setFocus();
      // Sends real key strokes to the focused box, so a box that could not take focus or input
      // would show up here, which setText would hide.
      QTest::keyClicks(campo, QString::fromStdString(texto));
    }
    QTest::mouseClick(form.btnSalvar, Qt::LeftButton);
  }
  db::TClientDataSet cds;
  cds.LoadFromFile(File("alias.db"));
  ASSERT_TRUE(cds.Locate("EMPRESA", {std::string("Posto")}));
  EXPECT_EQ(cds.FieldByName("CA_SERVIDOR").AsString(), ca);

  testing_ui::MessageRecorder messages;  // nothing listens on port 1: reported at gauge 60
  testing_ui::ModalAnswerer answerer;
  PickProfile(answerer, "Posto");
  auto modulo = NewModule();
  modulo->DataModuleCreate();
  const rtl::TIniFile config(File("ConfigGeral.ini"));
  // The path goes through the same Crypt form in ConfigGeral.ini as the passwords do.
  EXPECT_EQ(core::TExec::Crypt("D", config.ReadString("DADOSADM", "CA_SERVIDOR", "")), ca);
  // The parameters are set before the attempt to connect, so they can be checked although that
  // attempt fails.
  EXPECT_EQ(modulo->Conexao.Params().ServerCAFile, ca);
  // The port comes out of the server text: the number after its last colon.
  EXPECT_EQ(modulo->Conexao.Params().Port, 1);
}
