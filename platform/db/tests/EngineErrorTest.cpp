// What the user reads when an engine fails under the program: the full disk
// and the lost server in Portuguese, with what was not saved and what to do;
// the engine's own text kept for the log.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Transaction.h"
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

}  // namespace
