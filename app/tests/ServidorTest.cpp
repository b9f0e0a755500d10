// Several terminals on one PostgreSQL database, each a process of its own
// with its own data folder: a new database set up by the program's command
// and logged into; the login screen seeing the company another terminal
// created while it was open; a company secret saved on one terminal and used
// on another that took the station key, refused on one that did not.
// They run on the cluster named by TRUMO_TEST_PG and are skipped without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/dm.h"
#include "core/screens/base/FormAlias.h"
#include "core/screens/base/FormLogin.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/MigrationRunner.h"
#include "tests/TestSupport.h"
#include "tests/telas/Liberacao.h"
#include "tests/terminal/OutroTerminal.h"
#include "tests/ui/ScreenTest.h"

namespace {

constexpr const char* kSenhaAdmin = "admin-do-posto";

struct TResultado {
  int Codigo = -1;
  std::string Saida;
};

class Servidor : public ::testing::Test {
protected:
  void SetUp() override {
    const char* pg = std::getenv("TRUMO_TEST_PG");
    if (!pg || !*pg) GTEST_SKIP() << "TRUMO_TEST_PG is not set";
    testing_ui::App();
    admin_ = std::make_unique<db::TConnection>(db::ConnectionParams::FromPostgresConnInfo(pg));
    admin_->Open();
    servidor_ = "pg:" + admin_->Params().Host + ":" + std::to_string(admin_->Params().Port);
    usuario_ = admin_->Params().User;
    static std::atomic<int> contador{0};
    base_ = "trumo_srv" + std::to_string(::getpid()) + "_" + std::to_string(++contador);
    admin_->ExecSQL("CREATE DATABASE " + base_);
    // The audit database has one name on a server; another test may be making it.
    if (admin_->ExecScalar("SELECT COUNT(*) FROM pg_database WHERE datname = 'TRUMO_ADT'").AsInteger() == 0) {
      try {
        admin_->ExecSQL("CREATE DATABASE \"TRUMO_ADT\"");
      } catch (const std::exception&) {
      }
    }
    const char* home = std::getenv("TRUMO_HOME");
    if (home) homeAntiga_ = home;
    tinhaHome_ = home != nullptr;
  }
  void TearDown() override {
    if (!admin_) return;
    if (tinhaHome_) ::setenv("TRUMO_HOME", homeAntiga_.c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
    admin_->ExecSQL("DROP DATABASE IF EXISTS " + base_ + " WITH (FORCE)");
  }

  // A terminal's data folder.
  std::string Pasta(const std::string& terminal) {
    const std::string pasta = pastas_.File(terminal);
    std::filesystem::create_directories(pasta);
    return pasta;
  }

  // The program on the terminal of that data folder, the lines typed as its input.
  TResultado Programa(const std::string& pasta, const std::string& argumentos, const std::string& digitado) {
    const std::string entrada = pasta + ".entrada", saida = pasta + ".saida";
    testing_support::WriteFile(entrada, digitado);
    const std::string comando = "TRUMO_HOME='" + pasta + "' '" TRUMO_EXECUTAVEL "' " + argumentos + " < '" + entrada +
                                "' > '" + saida + "' 2>&1";
    TResultado r;
    const int estado = std::system(comando.c_str());
    r.Codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    r.Saida = testing_support::ReadFile(saida);
    return r;
  }

  // --init-server on that terminal; `senhaAdmin` answers the administrator's
  // question when the database has no user yet.
  TResultado IniciarServidor(const std::string& pasta, bool senhaAdmin) {
    std::string digitado = usuario_ + "\n\n";  // the server's user; the cluster asks no password
    if (senhaAdmin) digitado += std::string(kSenhaAdmin) + "\n" + kSenhaAdmin + "\n";
    return Programa(pasta, "--init-server " + servidor_ + " " + base_, digitado);
  }

  db::ConnectionParams Conexao() const {
    return db::ConnectionFromProfile(servidor_, base_, usuario_, "", "/");
  }

  std::unique_ptr<db::TConnection> admin_;
  std::string servidor_, usuario_, base_;
  testing_support::TempDir pastas_;
  std::string homeAntiga_;
  bool tinhaHome_ = false;
};

TEST_F(Servidor, UmComandoPreparaANovaBaseEOProgramaEntraNela) {
  const std::string a = Pasta("terminal-a");
  const TResultado r = IniciarServidor(a, true);
  ASSERT_EQ(r.Codigo, 0) << r.Saida;
  EXPECT_NE(r.Saida.find("Repita a senha do usuário ADMIN: "), std::string::npos) << r.Saida;
  EXPECT_NE(r.Saida.find("Entre no programa com o usuário ADMIN e a senha escolhida."), std::string::npos) << r.Saida;
  const std::string perfil = "Empresa " + base_ + " em " + admin_->Params().Host;
  EXPECT_NE(r.Saida.find("Perfil criado neste terminal: " + perfil), std::string::npos) << r.Saida;

  // The program's start on that terminal: the profile chosen, the login typed.
  ::setenv("TRUMO_HOME", a.c_str(), 1);
  testing_ui::MessageRecorder mensagens;
  testing_ui::ModalAnswerer escolha;
  escolha.On<core::TFormAlias>([&perfil](core::TFormAlias& tela) {
    for (QPushButton* painel : tela.Paineis)
      if (painel->text().toStdString() == perfil) painel->click();
    return tela.result();
  });
  {
    core::Tdm modulo;
    modulo.DataModuleCreate();
    ASSERT_TRUE(modulo.FConfirma);
    ASSERT_FALSE(modulo.TerminationRequested()) << testing::PrintToString(mensagens.Texts());
    EXPECT_TRUE(modulo.FAuditoria) << "the audit database TRUMO_ADT beside it";
    core::TFormLogin login(modulo);
    login.show();
    EXPECT_EQ(login.LabelEmpresa->text(), "EMPRESA LOCAL");
    ASSERT_EQ(testing_telas::DigitarLogin(login, "ADMIN", kSenhaAdmin), QDialog::Accepted) << testing::PrintToString(mensagens.Texts());
    EXPECT_GT(login.vIDEmpresa, 0);
  }

  // A second terminal finds the database set up: nothing more is asked.
  const TResultado b = IniciarServidor(Pasta("terminal-b"), false);
  ASSERT_EQ(b.Codigo, 0) << b.Saida;
  EXPECT_EQ(b.Saida.find("senha do usuário ADMIN"), std::string::npos) << b.Saida;
  EXPECT_NE(b.Saida.find("A base já estava preparada"), std::string::npos) << b.Saida;
  db::TConnection base(Conexao());
  base.Open();
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM USUARIO").AsInteger(), 1);
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM CONTRIBUINTE").AsInteger(), 1);
}

TEST_F(Servidor, ComandoSemABaseNoServidorDizQualCriarENadaGrava) {
  const std::string a = Pasta("terminal-a");
  const TResultado r = Programa(a, "--init-server " + servidor_ + " nao_existe_" + base_, usuario_ + "\n\n");
  EXPECT_NE(r.Codigo, 0) << r.Saida;
  EXPECT_NE(r.Saida.find("As bases nao_existe_" + base_ + " e TRUMO_ADT são criadas no servidor antes"),
            std::string::npos)
      << r.Saida;
  EXPECT_FALSE(std::filesystem::exists(a + "/alias.db"));
}

// The issue's own road: a profile opened on a server database that nobody
// set up, the login screen open on it; another terminal sets it up.
TEST_F(Servidor, LoginAbertoVeAEmpresaQueOutroTerminalCriou) {
  ::setenv("TRUMO_HOME", Pasta("terminal-a").c_str(), 1);
  core::Tdm modulo;
  modulo.Conexao.SetParams(Conexao());
  modulo.Conexao.Open();
  db::BringUpToDate(modulo.Conexao, db::DefaultSchemaFolder(), db::TSchemaSet::Main);
  modulo.RESTDataBase.Open("", 0, "", "");

  testing_ui::MessageRecorder mensagens;
  core::TFormLogin login(modulo);
  login.show();
  EXPECT_EQ(login.LabelEmpresa->text(), "");
  EXPECT_NE(testing_telas::DigitarLogin(login, "ADMIN", kSenhaAdmin), QDialog::Accepted);
  ASSERT_EQ(mensagens.Texts(), std::vector<std::string>{core::kBaseSemPreparo});

  const TResultado b = IniciarServidor(Pasta("terminal-b"), true);
  ASSERT_EQ(b.Codigo, 0) << b.Saida;
  ASSERT_EQ(testing_telas::DigitarLogin(login, "ADMIN", kSenhaAdmin), QDialog::Accepted) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(login.LabelEmpresa->text(), "EMPRESA LOCAL");
  EXPECT_EQ(login.vIDEmpresa, modulo.Conexao.ExecScalar("SELECT MIN(ID) FROM CONTRIBUINTE").AsInteger());
}

TEST_F(Servidor, SegredoGravadoNumTerminalServeNoQueTrouxeAChaveDaEstacao) {
  const std::string a = Pasta("terminal-a"), b = Pasta("terminal-b"), c = Pasta("terminal-c");
  ASSERT_EQ(IniciarServidor(a, true).Codigo, 0);
  // B takes the station key from A, then adds its profile; C only adds its profile.
  const std::string arquivo = pastas_.File("estacao.chave");
  const TResultado exportada = Programa(a, "--export-station-key '" + arquivo + "'", "transporte\ntransporte\n");
  ASSERT_EQ(exportada.Codigo, 0) << exportada.Saida;
  EXPECT_EQ(std::filesystem::status(arquivo).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
  const TResultado errada = Programa(b, "--import-station-key '" + arquivo + "'", "outra\n");
  EXPECT_NE(errada.Codigo, 0);
  EXPECT_NE(errada.Saida.find("a senha não confere"), std::string::npos) << errada.Saida;
  const TResultado importada = Programa(b, "--import-station-key '" + arquivo + "'", "transporte\n");
  ASSERT_EQ(importada.Codigo, 0) << importada.Saida;
  ASSERT_EQ(IniciarServidor(b, false).Codigo, 0);
  const TResultado semChave = IniciarServidor(c, false);
  ASSERT_EQ(semChave.Codigo, 0) << semChave.Saida;
  EXPECT_NE(semChave.Saida.find("--import-station-key"), std::string::npos) << semChave.Saida;

  // A saves the payment provider's credentials; B uses them.
  using testing_support::OutroTerminal;
  const db::ConnectionParams base = Conexao();
  ASSERT_EQ(OutroTerminal(base, {"gravar-credenciais", "id-do-posto", "segredo-do-posto"}, a).Codigo, 0);
  const testing_support::TRespostaTerminal lido = OutroTerminal(base, {"segredo", "CLIENTSECRET_GN"}, b);
  EXPECT_EQ(lido.Codigo, 0) << lido.Saida;
  EXPECT_EQ(lido.Saida, "segredo-do-posto");
  db::TConnection conexao(base);
  conexao.Open();
  const std::string guardado = conexao.ExecScalar("SELECT CLIENTSECRET_GN FROM CONTRIBUINTE").AsString();
  EXPECT_EQ(guardado.rfind("enc2:", 0), 0u) << guardado;
  EXPECT_EQ(guardado.find("segredo-do-posto"), std::string::npos);

  // C, without the key, can neither read them nor put others under a key of its own.
  const testing_support::TRespostaTerminal semLer = OutroTerminal(base, {"segredo", "CLIENTSECRET_GN"}, c);
  EXPECT_NE(semLer.Codigo, 0);
  EXPECT_NE(semLer.Saida.find("este terminal ainda não tem a chave da estação"), std::string::npos) << semLer.Saida;
  EXPECT_NE(OutroTerminal(base, {"gravar-credenciais", "outro", "outro"}, c).Codigo, 0);
  EXPECT_EQ(OutroTerminal(base, {"segredo", "CLIENTSECRET_GN"}, a).Saida, "segredo-do-posto");
}

}  // namespace
