// A unit of work the program has reported done is on the disk: the database
// on a file system whose power is cut right after the commit, with the
// connection still open (the program still running), comes back with it. On
// SQLite, and on a PostgreSQL server of the test whose data lives on that
// disk and whose own setting would not wait for the disk.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Transaction.h"
#include "tests/PowerCutDisk.h"
#include "tests/db/DatabaseTest.h"

namespace {

namespace fs = std::filesystem;

db::ConnectionParams Banco(const testing_support::PowerCutDisk& disco) {
  db::ConnectionParams params;
  params.Engine = db::TEngine::SQLite;
  params.Database = disco.File("TRUMO.db");
  return params;
}

// A statement of its own and a unit of work of several, as the program
// commits them; the power goes right after, the connection still open.
void VenderECortar(const db::ConnectionParams& banco, testing_support::PowerCutDisk& disco) {
  db::TConnection conexao(banco);
  conexao.Open();
  conexao.ExecSQL("INSERT INTO VENDAS (ID, TOTAL) VALUES (1, 10)");
  db::TTransaction fechamento(conexao);
  conexao.ExecSQL("INSERT INTO VENDAS (ID, TOTAL) VALUES (2, 20)");
  conexao.ExecSQL("INSERT INTO VENDAS (ID, TOTAL) VALUES (3, 30)");
  fechamento.Commit();
  disco.Cut();
}

long long Vendas(const db::ConnectionParams& banco) {
  db::TConnection conexao(banco);
  conexao.Open();
  return conexao.ExecScalar("SELECT COUNT(*) FROM VENDAS").AsInteger();
}

void CriarVendas(const db::ConnectionParams& banco) {
  db::TConnection conexao(banco);
  conexao.Open();
  conexao.ExecSQL("CREATE TABLE VENDAS (ID INTEGER PRIMARY KEY, TOTAL NUMERIC(15,4))");
}

TEST(PowerCut, CommitsReportedBeforeTheCutAreThereAfterIt) {
  testing_support::PowerCutDisk disco;
  if (!disco.Available()) GTEST_SKIP() << disco.Reason();
  CriarVendas(Banco(disco));
  disco.Settle();
  VenderECortar(Banco(disco), disco);
  disco.Remount();
  EXPECT_EQ(Vendas(Banco(disco)), 3);
}

// A PostgreSQL server of the test, run as the postgres user, with its data
// in `dados` and reached through a socket in a folder of its own. A power
// cut leaves it as the machine's power would: killed, with its processes.
class ServidorPostgres {
public:
  explicit ServidorPostgres(fs::path dados) : dados_(std::move(dados)) {
    for (const auto& versao : fs::directory_iterator("/usr/lib/postgresql", erro_))
      if (fs::exists(versao.path() / "bin" / "initdb")) bin_ = versao.path() / "bin";
    if (bin_.empty()) {
      motivo_ = "PostgreSQL's server programs are not installed";
      return;
    }
    fs::create_directories(dados_);
    for (const fs::path& pasta : {dados_, socket_.Path()})
      if (Usuario() == static_cast<uid_t>(-1) || ::chown(pasta.c_str(), Usuario(), static_cast<gid_t>(-1)) != 0)
        motivo_ = "no postgres user to run the server";
    if (motivo_.empty() &&
        !ComoPostgres({"initdb", "-D", dados_.string(), "-U", "postgres", "-A", "trust", "--no-sync", "-E", "UTF8",
                       "--locale=C.UTF-8"}))
      motivo_ = "initdb failed";
  }
  ~ServidorPostgres() { Derrubar(); }

  const std::string& Motivo() const { return motivo_; }

  // Started with a setting that loses commits to a power cut, as a server
  // tuned for speed has it.
  bool Iniciar() {
    // The server outlives pg_ctl: it is this process's to reap, so that its
    // pid is free once it is killed, as after the machine comes back.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    return ComoPostgres({"pg_ctl", "-D", dados_.string(), "-l", socket_.File("server.log"), "-w", "-o",
                         "-c listen_addresses= -k " + socket_.Path().string() + " -c synchronous_commit=off", "start"});
  }

  std::string Log() const { return testing_support::ReadFile(socket_.File("server.log")); }

  db::ConnectionParams Params() const {
    return db::ConnectionParams::FromPostgresConnInfo("host=" + socket_.Path().string() +
                                                     " port=5432 user=postgres dbname=postgres");
  }

  // The postmaster and every process it started, killed and reaped.
  void Derrubar() {
    if (postmaster_ == 0 && !LerPostmaster()) return;
    std::vector<pid_t> processos{postmaster_};
    for (const auto& p : fs::directory_iterator("/proc", erro_)) {
      const pid_t pid = std::atoi(p.path().filename().c_str());
      if (pid > 0 && Pai(pid) == postmaster_) processos.push_back(pid);
    }
    for (pid_t pid : processos) ::kill(pid, SIGKILL);
    for (pid_t pid : processos)
      for (int i = 0; i < 500 && ::waitpid(pid, nullptr, WNOHANG) != pid && fs::exists("/proc/" + std::to_string(pid));
           ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    postmaster_ = 0;
  }

  // Read while the disk still answers.
  bool LerPostmaster() {
    std::ifstream arquivo(dados_ / "postmaster.pid");
    return static_cast<bool>(arquivo >> postmaster_);
  }

private:
  static uid_t Usuario() {
    const passwd* postgres = ::getpwnam("postgres");
    return postgres ? postgres->pw_uid : static_cast<uid_t>(-1);
  }
  // The parent of a process: the fourth field of /proc/<pid>/stat, after the
  // name and the state.
  static pid_t Pai(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string texto((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t fim = texto.rfind(')');
    if (fim == std::string::npos) return 0;
    std::istringstream resto(texto.substr(fim + 2));
    std::string estado;
    pid_t pai = 0;
    resto >> estado >> pai;
    return pai;
  }
  bool ComoPostgres(std::vector<std::string> comando) {
    comando.front() = (bin_ / comando.front()).string();
    comando.insert(comando.begin(), {"runuser", "-u", "postgres", "--"});
    return testing_support::RunQuietly(comando);
  }

  fs::path dados_, bin_;
  testing_support::TempDir socket_;
  std::error_code erro_;
  std::string motivo_;
  pid_t postmaster_ = 0;
};

TEST(PowerCut, PostgreSQLCommitsReportedBeforeTheCutAreThereAfterIt) {
  testing_support::PowerCutDisk disco;
  if (!disco.Available()) GTEST_SKIP() << disco.Reason();
  ServidorPostgres servidor(disco.Path() / "pg");
  if (!servidor.Motivo().empty()) GTEST_SKIP() << servidor.Motivo();
  ASSERT_TRUE(servidor.Iniciar());
  CriarVendas(servidor.Params());
  {
    db::TConnection conexao(servidor.Params());
    conexao.Open();
    conexao.ExecSQL("CHECKPOINT");
  }
  ASSERT_TRUE(servidor.LerPostmaster());
  disco.Settle();
  VenderECortar(servidor.Params(), disco);
  servidor.Derrubar();
  disco.Remount();
  ASSERT_TRUE(servidor.Iniciar()) << servidor.Log();
  EXPECT_EQ(Vendas(servidor.Params()), 3);
}

// Every connection the program opens, to the business and to the audit
// database, has each commit on the disk before the commit returns, whatever
// the server's default; a server that waits for more (its standbys) keeps it.
class CommitsOnTheDisk : public db::fixture::DatabaseTest {};

TEST_F(CommitsOnTheDisk, EveryConnectionWaitsForTheDisk) {
  if (Engine() == db::TEngine::SQLite) {
    for (db::TConnection* c : {&Conn(), &Audit()}) EXPECT_EQ(c->ExecScalar("PRAGMA synchronous").AsInteger(), 2);
    return;
  }
  EXPECT_NE(Audit().ExecScalar("SHOW synchronous_commit").AsString(), "off");
  const std::pair<const char*, const char*> casos[] = {
      {"off", "local"}, {"local", "local"}, {"on", "on"}, {"remote_apply", "remote_apply"}};
  for (const auto& [servidor, sessao] : casos) {
    Conn().ExecSQL("ALTER DATABASE " + MainParams().Database + " SET synchronous_commit = " + servidor);
    EXPECT_EQ(OpenSecondConnection()->ExecScalar("SHOW synchronous_commit").AsString(), sessao) << servidor;
  }
}

}  // namespace
