// What the user reads when an engine fails under the program: the full disk
// and the lost server in Portuguese, with what was not saved and what to do;
// the engine's own text kept for the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SessionLock.h"
#include "platform/db/Transaction.h"
#include "platform/db/detail/Session.h"
#include "tests/TestSupport.h"
#include "tests/db/ClusterTeste.h"

namespace {

bool Contem(const std::string& texto, const std::string& trecho) { return texto.find(trecho) != std::string::npos; }

// The error of `acao`, which must fail.
template <class Acao> db::EDatabaseError Falha(Acao acao) {
  try {
    acao();
  } catch (const db::EDatabaseError& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return db::EDatabaseError("");
}

db::ConnectionParams Sqlite(const std::string& arquivo) {
  db::ConnectionParams p;
  p.Database = arquivo;
  return p;
}

// A disk that fills up under SQLite: the database's own limit and a write the
// system refuses. Nothing of the unit of work stays.
TEST(EngineError, AFullDiskIsToldInPortugueseWithWhatToDo) {
  struct TCaso {
    const char* Nome;
    const char* TextoDoMotor;
    const char* Diz;
  };
  const TCaso casos[] = {
      {"database limit", "database or disk is full", "Não há espaço livre no disco da base de dados"},
      {"write refused", "disk I/O error", "Erro de leitura ou gravação no disco da base de dados"},
  };
  for (const TCaso& caso : casos) {
    testing_support::TempDir pasta;
    db::TConnection conexao(Sqlite(pasta.File("trumo.db")));
    conexao.Open();
    conexao.ExecSQL("CREATE TABLE NOTAS (ID INTEGER PRIMARY KEY, TEXTO TEXT)");
    conexao.ExecSQL("INSERT INTO NOTAS (TEXTO) VALUES ('guardada')");
    const std::string grande(64 * 1024, 'x');
    const auto encher = [&] {
      db::TTransaction t(conexao);
      for (int i = 0; i < 64; ++i) conexao.ExecSQL("INSERT INTO NOTAS (TEXTO) VALUES (:T)", {{"T", grande}});
      t.Commit();
    };
    db::EDatabaseError erro("");
    if (caso.Nome == std::string("database limit")) {
      const long long paginas = conexao.ExecScalar("PRAGMA page_count").AsInteger();
      conexao.ExecScalar("PRAGMA max_page_count = " + std::to_string(paginas + 8));
      erro = Falha(encher);
    } else {
      conexao.ExecScalar("PRAGMA wal_checkpoint(TRUNCATE)");
      testing_support::FileSizeLimit limite(256 * 1024);
      erro = Falha(encher);
    }
    const std::string texto = erro.what();
    EXPECT_TRUE(Contem(texto, caso.Diz)) << caso.Nome << ": " << texto;
    EXPECT_TRUE(Contem(texto, "nada do que ela gravava foi salvo")) << texto;
    EXPECT_TRUE(Contem(texto, "Libere espaço no disco") || Contem(texto, "espaço livre no disco")) << texto;
    EXPECT_FALSE(Contem(texto, caso.TextoDoMotor)) << texto;
    EXPECT_EQ(erro.EngineText(), caso.TextoDoMotor) << caso.Nome;
    EXPECT_EQ(conexao.ExecScalar("SELECT COUNT(*) FROM NOTAS").AsInteger(), 1) << caso.Nome;
  }
}

// A refusal that is no fault of the machine keeps the engine's reason.
TEST(EngineError, OtherRefusalsKeepTheEnginesReason) {
  testing_support::TempDir pasta;
  db::TConnection conexao(Sqlite(pasta.File("trumo.db")));
  conexao.Open();
  conexao.ExecSQL("CREATE TABLE T (ID INTEGER PRIMARY KEY)");
  conexao.ExecSQL("INSERT INTO T VALUES (1)");
  const db::EDatabaseError erro = Falha([&] { conexao.ExecSQL("INSERT INTO T VALUES (1)"); });
  EXPECT_TRUE(Contem(erro.what(), "UNIQUE constraint failed: T.ID")) << erro.what();
  EXPECT_EQ(erro.EngineText(), erro.what());
}

// The texts of a lost connection.
void Perdida(const db::EDatabaseError& e, const char* quando) {
  const std::string texto = e.what();
  EXPECT_TRUE(Contem(texto, "A conexão com o servidor da base de dados foi perdida")) << quando << ": " << texto;
  EXPECT_TRUE(Contem(texto, "nada do que ela gravava foi salvo")) << texto;
  EXPECT_TRUE(Contem(texto, "repita a operação")) << texto;
  EXPECT_FALSE(e.EngineText().empty()) << quando;
  EXPECT_FALSE(Contem(texto, e.EngineText())) << texto;
}

// The server stopped (pg_ctl -m fast stop) while the program was logged in,
// in the middle of a unit of work: that work and every action while the
// server is away say the connection was lost, that nothing of it was saved
// and to repeat it. Once the server is back the connection is opened anew at
// the next statement and the terminal goes on; the unit of work left nothing.
// A unit of work that was open when the server went away never goes on
// outside it on the new connection: its statements fail until it ends.
TEST(EngineError, AServerStoppedWhileLoggedInSaysTheConnectionWasLost) {
  if (!std::getenv("TRUMO_TEST_PG")) GTEST_SKIP() << "a PostgreSQL test (TRUMO_TEST_PG)";
  testing_support::TClusterTeste cluster;
  const db::ConnectionParams params = cluster.Params();
  db::TConnection conexao(params);
  conexao.Open();
  conexao.ExecSQL("CREATE TABLE VENDAS (ID INTEGER PRIMARY KEY, TOTAL NUMERIC(12, 2))");
  conexao.ExecSQL("INSERT INTO VENDAS VALUES (1, 10)");

  {
    db::TTransaction venda(conexao);
    conexao.ExecSQL("INSERT INTO VENDAS VALUES (2, 20)");
    cluster.Parar();
    Perdida(Falha([&] { conexao.ExecSQL("INSERT INTO VENDAS VALUES (3, 30)"); }), "the next statement");
    Perdida(Falha([&] { venda.Commit(); }), "the commit");
  }
  Perdida(Falha([&] { conexao.ExecScalar("SELECT COUNT(*) FROM VENDAS"); }), "a later read");

  cluster.Reiniciar();
  conexao.ExecSQL("INSERT INTO VENDAS VALUES (4, 40)");
  db::TConnection outra(params);
  outra.Open();
  EXPECT_EQ(outra.ExecScalar("SELECT SUM(TOTAL) FROM VENDAS").AsFloat(), 50.0);

  {
    db::TTransaction venda(conexao);
    conexao.ExecSQL("INSERT INTO VENDAS VALUES (5, 50)");
    cluster.Parar();
    cluster.Reiniciar();
    Perdida(Falha([&] { conexao.ExecSQL("INSERT INTO VENDAS VALUES (6, 60)"); }), "inside the open unit of work");
    Perdida(Falha([&] { conexao.ExecSQL("INSERT INTO VENDAS VALUES (7, 70)"); }), "still inside it");
  }
  conexao.ExecSQL("INSERT INTO VENDAS VALUES (8, 80)");
  outra.Open();
  EXPECT_EQ(outra.ExecScalar("SELECT SUM(TOTAL) FROM VENDAS").AsFloat(), 130.0);

  // Work under a session lock (a note being sent) does not go on on a
  // connection that does not hold it.
  {
    db::TSessionLock trava(conexao, 7, 1);
    ASSERT_TRUE(trava.Held());
    cluster.Parar();
    cluster.Reiniciar();
    Perdida(Falha([&] { conexao.ExecSQL("INSERT INTO VENDAS VALUES (9, 90)"); }), "under the session lock");
  }
  conexao.ExecSQL("INSERT INTO VENDAS VALUES (10, 100)");

  // A terminal left idle while the server restarted goes on at its next
  // statement; a caller that took the dropped session before still holds a
  // live object.
  db::detail::Session& tomada = conexao.Session();
  cluster.Parar();
  cluster.Reiniciar();
  EXPECT_EQ(conexao.ExecScalar("SELECT SUM(TOTAL) FROM VENDAS").AsFloat(), 230.0);
  EXPECT_NE(&tomada, &conexao.Session());
  EXPECT_FALSE(tomada.Alive());
}

// What an action that had to fail said, and how long it took.
struct TDesistencia {
  db::EDatabaseError Erro{""};
  std::chrono::steady_clock::duration Espera{};
};
template <class Acao> TDesistencia Medir(Acao acao) {
  const auto inicio = std::chrono::steady_clock::now();
  db::EDatabaseError erro = Falha(acao);
  return {erro, std::chrono::steady_clock::now() - inicio};
}

// The cluster frozen, from a thread of its own, `atraso` after the object is
// made, and let go on at Soltar (or after a minute, whatever happens).
class TCongelamento {
public:
  TCongelamento(testing_support::TClusterTeste& cluster, std::chrono::milliseconds atraso)
      : thread_([&cluster, atraso, esperar = solto_.get_future()] {
          std::this_thread::sleep_for(atraso);
          cluster.Congelar();
          esperar.wait_for(std::chrono::seconds(60));
          cluster.Descongelar();
        }) {}
  ~TCongelamento() { Soltar(); }
  void Soltar() {
    if (!thread_.joinable()) return;
    solto_.set_value();
    thread_.join();
  }

private:
  std::promise<void> solto_;
  std::thread thread_;
};

// The texts of a statement that may have taken effect before the connection
// was lost.
void SemConfirmacao(const db::EDatabaseError& e, const char* quando) {
  const std::string texto = e.what();
  EXPECT_TRUE(Contem(texto, "A conexão com o servidor da base de dados foi perdida antes da resposta do servidor"))
      << quando << ": " << texto;
  EXPECT_TRUE(Contem(texto, "não é possível saber se a operação foi salva")) << texto;
  EXPECT_TRUE(Contem(texto, "confira se ela está gravada antes de repeti-la")) << texto;
  EXPECT_FALSE(Contem(texto, "nada do que ela gravava foi salvo")) << texto;
}

// The server machine hangs while three terminals work on it (what a cable
// pulled or a switch down leaves too: the socket open and silent): a
// statement of a sale's unit of work, the COMMIT of a cashier closing and a
// registration written outside a unit of work are under way. Each is given
// up within seconds, with what the user may count on: the sale was not
// saved; the COMMIT and the registration had reached the server and may
// have been, and are told so. Once the server goes on, the terminals go on,
// and the sale left nothing.
TEST(EngineError, AServerThatHangsIsGivenUpWithinSecondsAndNothingHalfStays) {
  if (!std::getenv("TRUMO_TEST_PG")) GTEST_SKIP() << "a PostgreSQL test (TRUMO_TEST_PG)";
  testing_support::TClusterTeste cluster;
  db::TConnection venda(cluster.Params()), caixa(cluster.Params()), cadastro(cluster.Params());
  for (db::TConnection* c : {&venda, &caixa, &cadastro}) c->Open();
  venda.ExecSQL("CREATE TABLE VENDAS (ID INTEGER PRIMARY KEY, TOTAL NUMERIC(12, 2))");
  venda.ExecSQL("INSERT INTO VENDAS VALUES (1, 10)");
  venda.ExecSQL("CREATE TABLE UNIDADES (UNIDADE TEXT PRIMARY KEY)");
  // A cashier closing whose COMMIT takes a second on the server.
  venda.ExecSQL("CREATE TABLE FECHAMENTOS (ID INTEGER PRIMARY KEY)");
  venda.ExecSQL("CREATE FUNCTION DEMORA() RETURNS TRIGGER LANGUAGE plpgsql AS "
                "'BEGIN PERFORM pg_sleep(1); RETURN NULL; END'");
  venda.ExecSQL("CREATE CONSTRAINT TRIGGER AO_CONFIRMAR AFTER INSERT ON FECHAMENTOS "
                "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION DEMORA()");

  db::TTransaction unidadeDeVenda(venda);
  venda.ExecSQL("INSERT INTO VENDAS VALUES (2, 20)");
  db::TTransaction fechamento(caixa);
  caixa.ExecSQL("INSERT INTO FECHAMENTOS VALUES (1)");
  // The three start together; the server hangs while they are under way.
  TCongelamento congelamento(cluster, std::chrono::milliseconds(300));
  auto sendoConfirmado = std::async(std::launch::async, [&] { return Medir([&] { fechamento.Commit(); }); });
  auto sendoCadastrado = std::async(std::launch::async, [&] {
    return Medir([&] { cadastro.ExecSQL("INSERT INTO UNIDADES SELECT 'CX' FROM pg_sleep(1)"); });
  });
  const TDesistencia vendido =
      Medir([&] { venda.ExecSQL("INSERT INTO VENDAS SELECT 3, 30 FROM pg_sleep(1)"); });
  const TDesistencia confirmado = sendoConfirmado.get(), cadastrado = sendoCadastrado.get();
  congelamento.Soltar();

  Perdida(vendido.Erro, "the sale's statement under way");
  SemConfirmacao(confirmado.Erro, "the COMMIT under way");
  SemConfirmacao(cadastrado.Erro, "the registration written outside a unit of work");
  for (const TDesistencia* d : {&vendido, &confirmado, &cadastrado}) EXPECT_LT(d->Espera, std::chrono::seconds(15));
  Perdida(Falha([&] { unidadeDeVenda.Commit(); }), "the unit of work given up");

  // The server goes on: so do the terminals, on new connections.
  venda.ExecSQL("INSERT INTO VENDAS VALUES (4, 40)");
  // The sessions given up end on the server (it finds their clients gone).
  for (int i = 0; i < 100 && venda.ExecScalar("SELECT COUNT(*) FROM pg_stat_activity WHERE backend_type = "
                                             "'client backend' AND pid <> pg_backend_pid()")
                                     .AsInteger() > 0;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(venda.ExecScalar("SELECT SUM(TOTAL) FROM VENDAS").AsFloat(), 50.0) << "nothing of the sale stays";
  // What the server had taken was carried out: it could not be told as not
  // saved.
  EXPECT_EQ(caixa.ExecScalar("SELECT COUNT(*) FROM FECHAMENTOS").AsInteger(), 1);
  EXPECT_EQ(cadastro.ExecScalar("SELECT COUNT(*) FROM UNIDADES").AsInteger(), 1);
}

// The server hangs under an operation whose statement, once given up, is
// followed by more (its failure noted on the record, its lock let go), and by
// the function log on the audit database of the same server: the user reads
// why within seconds of the hang, not after another wait for each statement
// that follows. Once the server goes on, so do both connections, without a
// new login.
TEST(EngineError, AfterAHangTheStatementsThatFollowFailAtOnce) {
  if (!std::getenv("TRUMO_TEST_PG")) GTEST_SKIP() << "a PostgreSQL test (TRUMO_TEST_PG)";
  testing_support::TClusterTeste cluster;
  db::TConnection negocio(cluster.Params());
  negocio.Open();
  negocio.ExecSQL("CREATE DATABASE auditoria");
  negocio.ExecSQL("CREATE TABLE NOTAS (ID INTEGER PRIMARY KEY, SITUACAO TEXT)");
  negocio.ExecSQL("INSERT INTO NOTAS VALUES (1, 'AGUARDANDO')");
  db::ConnectionParams paramsAuditoria = cluster.Params();
  paramsAuditoria.Database = "auditoria";
  db::TConnection auditoria(paramsAuditoria);
  auditoria.Open();
  auditoria.ExecSQL("CREATE TABLE LOG (FUNCAO TEXT)");

  TCongelamento congelamento(cluster, std::chrono::milliseconds(300));
  const auto congelado = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  Perdida(Falha([&] { negocio.ExecScalar("SELECT SITUACAO FROM NOTAS, pg_sleep(1) WHERE ID = 1"); }),
          "the statement under way");
  Perdida(Falha([&] { negocio.ExecSQL("UPDATE NOTAS SET SITUACAO = 'ERRO' WHERE ID = 1"); }), "the failure noted");
  Perdida(Falha([&] { negocio.ExecScalar("SELECT SITUACAO FROM NOTAS WHERE ID = 1"); }), "the record read again");
  Perdida(Falha([&] { negocio.ExecSQL("SELECT pg_advisory_unlock_all()"); }), "the lock let go");
  Perdida(Falha([&] { auditoria.ExecSQL("INSERT INTO LOG VALUES ('ENVIO DE NF-e')"); }), "the function log");
  const auto espera = std::chrono::steady_clock::now() - congelado;
  congelamento.Soltar();
  EXPECT_LT(espera, std::chrono::seconds(25));

  // The server goes on: the next operation the user starts works, on a
  // new connection to the business database and on the audit one as it was.
  const auto quandoResponder = [](db::TConnection& conexao, const std::string& sql) {
    for (int tentativa = 0;; ++tentativa) {
      try {
        return conexao.ExecScalar(sql);
      } catch (const db::EDatabaseError&) {
        if (tentativa == 60) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    }
  };
  EXPECT_EQ(quandoResponder(negocio, "SELECT SITUACAO FROM NOTAS WHERE ID = 1").AsString(), "AGUARDANDO");
  auditoria.ExecSQL("INSERT INTO LOG VALUES ('ENVIO DE NF-e')");
  EXPECT_EQ(auditoria.ExecScalar("SELECT COUNT(*) FROM LOG").AsInteger(), 1);
}

// A row another terminal holds is waited for the whole lock time-out, however
// long the server stays silent meanwhile: the server still answers, so the
// refusal is the other terminal's, not a lost connection.
TEST(EngineError, ARowHeldLongerThanTheServersSilenceIsAnotherTerminals) {
  if (!std::getenv("TRUMO_TEST_PG")) GTEST_SKIP() << "a PostgreSQL test (TRUMO_TEST_PG)";
  testing_support::TClusterTeste cluster;
  db::TConnection outra(cluster.Params());
  outra.Open();
  outra.ExecSQL("CREATE TABLE VENDAS (ID INTEGER PRIMARY KEY, TOTAL NUMERIC(12, 2))");
  outra.ExecSQL("INSERT INTO VENDAS VALUES (1, 10)");
  db::TTransaction segura(outra);
  outra.ExecSQL("UPDATE VENDAS SET TOTAL = 11 WHERE ID = 1");

  db::ConnectionParams params = cluster.Params();
  params.BusyTimeoutMs = 7000;
  db::TConnection conexao(params);
  conexao.Open();
  const auto inicio = std::chrono::steady_clock::now();
  const db::EDatabaseError erro = Falha([&] { conexao.ExecSQL("UPDATE VENDAS SET TOTAL = 12 WHERE ID = 1"); });
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(6900));
  EXPECT_TRUE(Contem(erro.what(), "A operação esbarrou na de outra estação")) << erro.what();
  EXPECT_EQ(erro.EngineCode(), "55P03");
  segura.Commit();
  EXPECT_EQ(conexao.ExecScalar("SELECT TOTAL FROM VENDAS WHERE ID = 1").AsFloat(), 11.0);
}

}  // namespace
