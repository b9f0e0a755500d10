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
#include <thread>
#include <unistd.h>

#include "core/EmbeddedSetup.h"
#include "core/dm.h"
#include "core/screens/base/FormAlias.h"
#include "core/screens/base/FormLogin.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Transaction.h"
#include "tests/TestSupport.h"
#include "tests/certificados/CertificadosTeste.h"
#include "tests/db/ClusterTeste.h"
#include "tests/telas/Liberacao.h"
#include "tests/terminal/OutroTerminal.h"
#include "tests/ui/ScreenTest.h"

namespace {

constexpr const char* kSenhaAdmin = "admin-do-posto";

struct TResultado {
  int Codigo = -1;
  std::string Saida;
};

// Terminals, each a data folder of its own, and the program on them.
class Terminais : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
    const char* home = std::getenv("TRUMO_HOME");
    if (home) homeAntiga_ = home;
    tinhaHome_ = home != nullptr;
  }
  void TearDown() override {
    if (tinhaHome_) ::setenv("TRUMO_HOME", homeAntiga_.c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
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

  // The program's start on the terminal of that data folder, the profile
  // picked on the chooser; the module as the start-up left it.
  std::unique_ptr<core::Tdm> Iniciar(const std::string& pasta, const std::string& perfil) {
    ::setenv("TRUMO_HOME", pasta.c_str(), 1);
    testing_ui::ModalAnswerer escolha;
    escolha.On<core::TFormAlias>([&perfil](core::TFormAlias& tela) {
      for (QPushButton* painel : tela.Paineis)
        if (painel->text().toStdString() == perfil) painel->click();
      return tela.result();
    });
    auto modulo = std::make_unique<core::Tdm>();
    modulo->DataModuleCreate();
    return modulo;
  }

  testing_support::TempDir pastas_;

private:
  std::string homeAntiga_;
  bool tinhaHome_ = false;
};

// Terminals on a database of the shared cluster (TRUMO_TEST_PG).
class Servidor : public Terminais {
protected:
  void SetUp() override {
    const char* pg = std::getenv("TRUMO_TEST_PG");
    if (!pg || !*pg) GTEST_SKIP() << "TRUMO_TEST_PG is not set";
    Terminais::SetUp();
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
  }
  void TearDown() override {
    if (!admin_) return;
    Terminais::TearDown();
    admin_->ExecSQL("DROP DATABASE IF EXISTS " + base_ + " WITH (FORCE)");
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
};

TEST_F(Servidor, UmComandoPreparaANovaBaseEOProgramaEntraNela) {
  const std::string a = Pasta("terminal-a");
  const TResultado r = IniciarServidor(a, true);
  ASSERT_EQ(r.Codigo, 0) << r.Saida;
  EXPECT_NE(r.Saida.find("Repita a senha do usuário ADMIN: "), std::string::npos) << r.Saida;
  EXPECT_NE(r.Saida.find("Entre no programa com o usuário ADMIN e a senha escolhida."), std::string::npos) << r.Saida;
  const std::string perfil =
      "Empresa " + base_ + " em " + admin_->Params().Host + ":" + std::to_string(admin_->Params().Port);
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

// A terminal whose profile names the certificate authority of the server:
// --init-server connects only to the server that authority issued for the
// name given (another is refused with the reason, and nothing is changed),
// the profile keeps the authority when the command is run again without it,
// and the program then talks to the server encrypted and verified.
TEST_F(Servidor, OPerfilQueNomeiaAAutoridadeDoServidorSoFalaComEle) {
  const testing_support::TCadeiaTeste& certificado = testing_support::ServidorTeste();
  testing_support::TClusterTeste tls(certificado.ArquivoCertPem, certificado.ArquivoKeyPem);
  {
    db::TConnection servidor(tls.Params());
    servidor.Open();
    servidor.ExecSQL("CREATE DATABASE trumo");
    servidor.ExecSQL("CREATE DATABASE \"TRUMO_ADT\"");
  }
  const std::string endereco = "pg:127.0.0.1:" + std::to_string(tls.Params().Port);
  const std::string usuario = tls.Params().User + "\n\n";
  const std::string a = Pasta("terminal-a");

  const TResultado outraAutoridade =
      Programa(a, "--init-server " + endereco + " trumo --server-ca '" +
                      testing_support::OutraCadeiaTeste().ArquivoCaPem + "'", usuario);
  EXPECT_NE(outraAutoridade.Codigo, 0);
  EXPECT_NE(outraAutoridade.Saida.find("não apresentou um certificado válido para esse nome"), std::string::npos)
      << outraAutoridade.Saida;
  EXPECT_NE(outraAutoridade.Saida.find("Nada foi alterado neste terminal."), std::string::npos) << outraAutoridade.Saida;
  EXPECT_EQ(outraAutoridade.Saida.find("são criadas no servidor antes"), std::string::npos)
      << "the databases are there: " << outraAutoridade.Saida;
  EXPECT_FALSE(std::filesystem::exists(a + "/alias.db"));

  const TResultado r = Programa(a, "--init-server " + endereco + " trumo --server-ca '" + certificado.ArquivoCaPem + "'",
                                usuario + kSenhaAdmin + "\n" + kSenhaAdmin + "\n");
  ASSERT_EQ(r.Codigo, 0) << r.Saida;
  const std::string perfil = "Empresa trumo em 127.0.0.1:" + std::to_string(tls.Params().Port);
  EXPECT_NE(r.Saida.find("Perfil criado neste terminal: " + perfil), std::string::npos) << r.Saida;
  // The same server written another way, without the authority: the same
  // profile, which keeps it.
  const TResultado outraVez =
      Programa(a, "--init-server 127.0.0.1:" + std::to_string(tls.Params().Port) + " trumo", usuario);
  ASSERT_EQ(outraVez.Codigo, 0) << outraVez.Saida;
  EXPECT_NE(outraVez.Saida.find("Perfil atualizado neste terminal: " + perfil), std::string::npos) << outraVez.Saida;

  testing_ui::MessageRecorder mensagens;
  const std::unique_ptr<core::Tdm> modulo = Iniciar(a, perfil);
  ASSERT_TRUE(modulo->InicializacaoConcluida) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(modulo->Conexao.Params().ServerCAFile, certificado.ArquivoCaPem);
  EXPECT_EQ(modulo->Conexao.ExecScalar("SELECT CASE WHEN ssl THEN 1 ELSE 0 END FROM pg_stat_ssl "
                                       "WHERE pid = pg_backend_pid()")
                .AsInteger(),
            1);
  EXPECT_TRUE(modulo->FAuditoria) << "the audit database, verified the same way";
  EXPECT_EQ(modulo->ConnAuditoria.Params().ServerCAFile, certificado.ArquivoCaPem);
}

// A terminal selling while a copy is made: units of work of three rows each
// on the business database ("VENDA <n>"), each followed by a row of the
// function log on the audit database, until it is stopped.
class TVendasEmCurso {
public:
  TVendasEmCurso(const db::ConnectionParams& base, const db::ConnectionParams& auditoria)
      : base_(base), auditoria_(auditoria) {
    base_.Open();
    auditoria_.Open();
    vendendo_ = std::thread([this] { Vender(); });
  }
  ~TVendasEmCurso() { Parar(); }

  int Confirmadas() const { return confirmadas_; }
  void EsperarMais(int vendas) {
    const int alvo = confirmadas_ + vendas;
    while (confirmadas_ < alvo && !falhou_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Stops the sales; true when every one was saved.
  bool Parar() {
    parar_ = true;
    if (vendendo_.joinable()) vendendo_.join();
    return !falhou_;
  }

private:
  void Vender() {
    try {
      for (int venda = 1; !parar_; ++venda) {
        const std::string nome = "VENDA " + std::to_string(venda);
        db::TTransaction unidade(base_);
        for (int item = 0; item < 3; ++item)
          base_.ExecSQL("INSERT INTO GRUPOSGERAL (DESCRICAO) VALUES (:D)", {{"D", nome}});
        unidade.Commit();
        auditoria_.ExecSQL("INSERT INTO LOG (FUNCAO, NOMEUSUARIO) VALUES (:F, 'CAIXA')", {{"F", nome}});
        ++confirmadas_;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a sale failed: " << e.what();
      falhou_ = true;
    }
  }

  db::TConnection base_, auditoria_;
  std::atomic<int> confirmadas_{0};
  std::atomic<bool> parar_{false}, falhou_{false};
  std::thread vendendo_;
};

// A copy opened by the program: the administrator logs in, every sale in
// it is whole, and it holds at least the sales saved before the copy began
// and their log rows.
void ConferirCopia(core::Tdm& modulo, int vendasAntes) {
  ASSERT_TRUE(modulo.InicializacaoConcluida);
  EXPECT_TRUE(modulo.FAuditoria);
  db::TConnection& base = modulo.Conexao;
  EXPECT_EQ(base.ExecScalar("SELECT COUNT(*) FROM (SELECT DESCRICAO FROM GRUPOSGERAL WHERE DESCRICAO LIKE 'VENDA %' "
                            "GROUP BY DESCRICAO HAVING COUNT(*) <> 3) AS PARTES")
                .AsInteger(),
            0)
      << "a sale saved in part";
  const long long vendas =
      base.ExecScalar("SELECT COUNT(DISTINCT DESCRICAO) FROM GRUPOSGERAL WHERE DESCRICAO LIKE 'VENDA %'").AsInteger();
  EXPECT_GE(vendas, vendasAntes);
  EXPECT_GE(modulo.ConnAuditoria.ExecScalar("SELECT COUNT(*) FROM LOG WHERE FUNCAO LIKE 'VENDA %'").AsInteger(),
            vendasAntes);
}

// Runs a command of the README's backup section; its output when it fails.
void Rodar(const std::string& comando) {
  const int estado = std::system((comando + " 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << comando;
}

// The embedded database's copy, made as the README says while the terminal
// sells (VACUUM INTO of both databases, the rest of the data folder in a tar
// file), brought back into a new data folder and opened by the program.
TEST_F(Terminais, ACopiaDaBaseEmbutidaFeitaDuranteAsVendasVoltaInteira) {
  if (std::system("command -v sqlite3 >/dev/null") != 0) GTEST_SKIP() << "the sqlite3 command is not installed";
  const std::string dados = Pasta("dados"), copia = Pasta("copia"), restaurada = pastas_.File("restaurada");
  const TResultado instalada = Programa(dados, "--init-embedded", std::string(kSenhaAdmin) + "\n" + kSenhaAdmin + "\n");
  ASSERT_EQ(instalada.Codigo, 0) << instalada.Saida;
  const db::ConnectionParams base = db::ConnectionFromProfile("", "trumo", "", "", dados);

  int vendasAntes = 0;
  {
    TVendasEmCurso caixa(base, db::AuditConnectionFor(base));
    caixa.EsperarMais(20);
    vendasAntes = caixa.Confirmadas();
    for (const char* arquivo : {"trumo.db", "TRUMO_ADT.db"})
      Rodar("sqlite3 -cmd '.timeout 15000' '" + dados + "/" + arquivo + "' \"VACUUM INTO '" + copia + "/" + arquivo +
            "'\"");
    Rodar("tar -C '" + dados + "' --exclude='./trumo.db*' --exclude='./TRUMO_ADT.db*' -cf '" + copia +
          "/arquivos.tar' .");
    caixa.EsperarMais(20);
    ASSERT_TRUE(caixa.Parar());
  }
  Rodar("mkdir '" + restaurada + "' && tar -C '" + restaurada + "' -xf '" + copia + "/arquivos.tar' && cp '" + copia +
        "/trumo.db' '" + copia + "/TRUMO_ADT.db' '" + restaurada + "/'");

  testing_ui::MessageRecorder mensagens;
  const std::unique_ptr<core::Tdm> modulo = Iniciar(restaurada, core::EmbeddedSetup::kEmpresa);
  ASSERT_FALSE(modulo->TerminationRequested()) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(modulo->Conexao.Params().Database, restaurada + "/trumo.db");
  EXPECT_EQ(modulo->Conexao.ExecScalar("PRAGMA integrity_check").AsString(), "ok");
  ConferirCopia(*modulo, vendasAntes);
  core::TFormLogin login(*modulo);
  login.show();
  EXPECT_EQ(testing_telas::DigitarLogin(login, "ADMIN", kSenhaAdmin), QDialog::Accepted) << testing::PrintToString(mensagens.Texts());
}

// The server's copy, made as the README says while a terminal sells
// (pg_dump of both databases), restored into a second cluster beside the
// live one (the audit database's name is fixed on a server), joined by a
// terminal of the live one with --init-server: its profile is named after
// that server, not after the live one's, and opens the copy.
TEST_F(Terminais, ACopiaDoServidorFeitaDuranteAsVendasVoltaNumSegundoServidor) {
  if (!std::getenv("TRUMO_TEST_PG")) GTEST_SKIP() << "a PostgreSQL test (TRUMO_TEST_PG)";
  testing_support::TClusterTeste vivo, copia;
  const auto servidor = [](const testing_support::TClusterTeste& c) {
    return "-h 127.0.0.1 -p " + std::to_string(c.Params().Port) + " -U " + c.Params().User;
  };
  const auto endereco = [](const testing_support::TClusterTeste& c) {
    return "pg:127.0.0.1:" + std::to_string(c.Params().Port);
  };
  for (const testing_support::TClusterTeste* c : {&vivo, &copia})
    for (const char* base : {"trumo", "TRUMO_ADT"}) Rodar("createdb " + servidor(*c) + " -E UTF8 " + base);
  const std::string a = Pasta("terminal-a"), arquivos = Pasta("copias");
  const std::string usuario = vivo.Params().User + "\n\n";
  const TResultado preparada = Programa(a, "--init-server " + endereco(vivo) + " trumo",
                                        usuario + kSenhaAdmin + "\n" + kSenhaAdmin + "\n");
  ASSERT_EQ(preparada.Codigo, 0) << preparada.Saida;

  int vendasAntes = 0;
  {
    db::ConnectionParams base = vivo.Params();
    base.Database = "trumo";
    TVendasEmCurso caixa(base, db::AuditConnectionFor(base));
    caixa.EsperarMais(20);
    vendasAntes = caixa.Confirmadas();
    for (const char* base : {"trumo", "TRUMO_ADT"})
      Rodar("pg_dump " + servidor(vivo) + " -Fc -f '" + arquivos + "/" + base + ".dump' " + base);
    caixa.EsperarMais(20);
    ASSERT_TRUE(caixa.Parar());
  }
  for (const char* base : {"trumo", "TRUMO_ADT"})
    Rodar("pg_restore " + servidor(copia) + " --no-owner -d " + base + " '" + arquivos + "/" + base + ".dump'");

  const TResultado juntou = Programa(a, "--init-server " + endereco(copia) + " trumo", usuario);
  ASSERT_EQ(juntou.Codigo, 0) << juntou.Saida;
  EXPECT_NE(juntou.Saida.find("A base já estava preparada"), std::string::npos) << juntou.Saida;
  const std::string perfilVivo = "Empresa trumo em 127.0.0.1:" + std::to_string(vivo.Params().Port);
  const std::string perfilCopia = "Empresa trumo em 127.0.0.1:" + std::to_string(copia.Params().Port);
  EXPECT_NE(preparada.Saida.find("Perfil criado neste terminal: " + perfilVivo), std::string::npos) << preparada.Saida;
  EXPECT_NE(juntou.Saida.find("Perfil criado neste terminal: " + perfilCopia), std::string::npos) << juntou.Saida;

  testing_ui::MessageRecorder mensagens;
  const std::unique_ptr<core::Tdm> modulo = Iniciar(a, perfilCopia);
  ASSERT_FALSE(modulo->TerminationRequested()) << testing::PrintToString(mensagens.Texts());
  EXPECT_EQ(modulo->Conexao.Params().Port, copia.Params().Port);
  ConferirCopia(*modulo, vendasAntes);
  core::TFormLogin login(*modulo);
  login.show();
  EXPECT_EQ(testing_telas::DigitarLogin(login, "ADMIN", kSenhaAdmin), QDialog::Accepted) << testing::PrintToString(mensagens.Texts());
}

}  // namespace
