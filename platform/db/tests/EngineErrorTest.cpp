// What the user reads when an engine fails under the program: the full disk
// and the lost server in Portuguese, with what was not saved and what to do;
// the engine's own text kept for the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SessionLock.h"
#include "platform/db/Transaction.h"
#include "platform/db/detail/Session.h"
#include "tests/TestSupport.h"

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

// The server stopped (pg_ctl -m fast stop) while the program was logged in,
// in the middle of a unit of work: that work and every action while the
// server is away say the connection was lost, that nothing of it was saved
// and to repeat it. Once the server is back the connection is opened anew at
// the next statement and the terminal goes on; the unit of work left nothing.
// A unit of work that was open when the server went away never goes on
// outside it on the new connection: its statements fail until it ends.
TEST(EngineError, AServerStoppedWhileLoggedInSaysTheConnectionWasLost) {
  if (!std::getenv("TRUMO_TEST_PG")) GTEST_SKIP() << "a PostgreSQL test (TRUMO_TEST_PG)";
  testing_support::TempDir pasta;
  const std::string cluster = (testing_support::SourceDir() / "scripts/pg-cluster").string() + " ";
  const std::string onde = " '" + pasta.Path().string() + "' >/dev/null";
  ASSERT_EQ(std::system((cluster + "start" + onde).c_str()), 0);
  struct TParada {
    std::string comando;
    ~TParada() { (void)std::system(comando.c_str()); }
  } parada{cluster + "stop" + onde};
  const db::ConnectionParams params =
      db::ConnectionParams::FromPostgresConnInfo(testing_support::ReadFile(pasta.Path() / "conninfo"));
  db::TConnection conexao(params);
  conexao.Open();
  conexao.ExecSQL("CREATE TABLE VENDAS (ID INTEGER PRIMARY KEY, TOTAL NUMERIC(12, 2))");
  conexao.ExecSQL("INSERT INTO VENDAS VALUES (1, 10)");

  const auto perdida = [](const db::EDatabaseError& e, const char* quando) {
    const std::string texto = e.what();
    EXPECT_TRUE(Contem(texto, "A conexão com o servidor da base de dados foi perdida")) << quando << ": " << texto;
    EXPECT_TRUE(Contem(texto, "nada do que ela gravava foi salvo")) << texto;
    EXPECT_TRUE(Contem(texto, "repita a operação")) << texto;
    EXPECT_FALSE(e.EngineText().empty()) << quando;
    EXPECT_FALSE(Contem(texto, e.EngineText())) << texto;
  };
  {
    db::TTransaction venda(conexao);
    conexao.ExecSQL("INSERT INTO VENDAS VALUES (2, 20)");
    ASSERT_EQ(std::system((cluster + "stop" + onde).c_str()), 0);
    perdida(Falha([&] { conexao.ExecSQL("INSERT INTO VENDAS VALUES (3, 30)"); }), "the next statement");
    perdida(Falha([&] { venda.Commit(); }), "the commit");
  }
  perdida(Falha([&] { conexao.ExecScalar("SELECT COUNT(*) FROM VENDAS"); }), "a later read");

  ASSERT_EQ(std::system((cluster + "restart" + onde).c_str()), 0);
  conexao.ExecSQL("INSERT INTO VENDAS VALUES (4, 40)");
  db::TConnection outra(params);
  outra.Open();
  EXPECT_EQ(outra.ExecScalar("SELECT SUM(TOTAL) FROM VENDAS").AsFloat(), 50.0);

  {
    db::TTransaction venda(conexao);
    conexao.ExecSQL("INSERT INTO VENDAS VALUES (5, 50)");
    ASSERT_EQ(std::system((cluster + "stop" + onde).c_str()), 0);
    ASSERT_EQ(std::system((cluster + "restart" + onde).c_str()), 0);
    perdida(Falha([&] { conexao.ExecSQL("INSERT INTO VENDAS VALUES (6, 60)"); }), "inside the open unit of work");
    perdida(Falha([&] { conexao.ExecSQL("INSERT INTO VENDAS VALUES (7, 70)"); }), "still inside it");
  }
  conexao.ExecSQL("INSERT INTO VENDAS VALUES (8, 80)");
  outra.Open();
  EXPECT_EQ(outra.ExecScalar("SELECT SUM(TOTAL) FROM VENDAS").AsFloat(), 130.0);

  // Work under a session lock (a note being sent) does not go on on a
  // connection that does not hold it.
  {
    db::TSessionLock trava(conexao, 7, 1);
    ASSERT_TRUE(trava.Held());
    ASSERT_EQ(std::system((cluster + "stop" + onde).c_str()), 0);
    ASSERT_EQ(std::system((cluster + "restart" + onde).c_str()), 0);
    perdida(Falha([&] { conexao.ExecSQL("INSERT INTO VENDAS VALUES (9, 90)"); }), "under the session lock");
  }
  conexao.ExecSQL("INSERT INTO VENDAS VALUES (10, 100)");

  // A terminal left idle while the server restarted goes on at its next
  // statement; a caller that took the dropped session before still holds a
  // live object.
  db::detail::Session& tomada = conexao.Session();
  ASSERT_EQ(std::system((cluster + "stop" + onde).c_str()), 0);
  ASSERT_EQ(std::system((cluster + "restart" + onde).c_str()), 0);
  EXPECT_EQ(conexao.ExecScalar("SELECT SUM(TOTAL) FROM VENDAS").AsFloat(), 230.0);
  EXPECT_NE(&tomada, &conexao.Session());
  EXPECT_FALSE(tomada.Alive());
}

}  // namespace
