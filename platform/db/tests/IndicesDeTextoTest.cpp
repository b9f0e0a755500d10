// SQLite's full-text indexes merged in steps: an index written one
// transaction at a time (a segment each) ends in a few segments, answers as
// before and passes its own integrity check, and another process saves
// while the background merging runs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/IndicesDeTexto.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/TestSupport.h"
#include "tests/db/OutroProcessoSqlite.h"

namespace {

// A text of `tamanho` letters, digits and blanks that `semente` decides.
std::string Texto(std::uint64_t semente, int tamanho) {
  static const std::string kLetras = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789    ";
  std::string texto;
  for (int i = 0; i < tamanho; ++i) {
    semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
    texto += kLetras[(semente >> 33) % kLetras.size()];
  }
  return texto;
}

class IndicesDeTextoTest : public ::testing::Test {
protected:
  IndicesDeTextoTest() : conn_(Params()) {
    conn_.Open();
    // Each transaction leaves its segment: the index does not merge them as
    // it is written, so that the steps below have them all to merge.
    // An index kept beside its rows by a trigger, as the program keeps its
    // own: a save writes the rows, and the index in the same transaction.
    conn_.ExecSQL("CREATE TABLE DOCS (ID INTEGER PRIMARY KEY, TEXTO TEXT)");
    conn_.ExecSQL("CREATE VIRTUAL TABLE TEXTOS USING fts5(TEXTO, content = 'DOCS', content_rowid = 'ID', "
                  "tokenize = 'trigram case_sensitive 1')");
    conn_.ExecSQL("CREATE TRIGGER TG_DOCS AFTER INSERT ON DOCS BEGIN "
                  "INSERT INTO TEXTOS (rowid, TEXTO) VALUES (NEW.ID, NEW.TEXTO); END");
    conn_.ExecSQL("INSERT INTO TEXTOS (TEXTOS, rank) VALUES ('automerge', 0)");
    conn_.ExecSQL("INSERT INTO TEXTOS (TEXTOS, rank) VALUES ('crisismerge', 1000)");
    conn_.ExecSQL("INSERT INTO TEXTOS (TEXTOS, rank) VALUES ('usermerge', 2)");
  }

  db::ConnectionParams Params() const {
    db::ConnectionParams params;
    params.Database = pasta_.File("textos.db");
    return params;
  }

  // Rows saved one per transaction.
  void Gravar(int linhas, int tamanho) {
    conn_.ExecSQL("PRAGMA synchronous = OFF");  // the test's own file: no need to wait for the disk
    for (int i = 0; i < linhas; ++i) {
      db::TTransaction t(conn_);
      conn_.ExecSQL("INSERT INTO DOCS (TEXTO) VALUES (:T)", {{"T", Texto(static_cast<std::uint64_t>(i), tamanho)}});
      t.Commit();
    }
    conn_.ExecSQL("PRAGMA synchronous = FULL");
  }

  std::int64_t Segmentos() { return conn_.ExecScalar("SELECT COUNT(DISTINCT segid) FROM TEXTOS_idx").AsInteger(); }

  // The rows holding each text, through the index and by reading every row.
  std::vector<std::string> Achados(bool peloIndice) {
    std::vector<std::string> achados;
    for (const char* texto : {"ABC", "Q7 ", " 00", "XYZW", "A B", "999"}) {
      db::TQuery q(conn_);
      q.SetSQL(peloIndice ? "SELECT rowid FROM TEXTOS WHERE TEXTOS MATCH :M ORDER BY rowid"
                          : "SELECT ID FROM DOCS WHERE INSTR(TEXTO, :T) > 0 ORDER BY ID");
      q.ParamByName(peloIndice ? "M" : "T").SetAsString(peloIndice ? "\"" + std::string(texto) + "\"" : texto);
      q.Open();
      std::string linhas = texto + std::string(":");
      for (q.First(); !q.Eof(); q.Next()) linhas += " " + q.Fields(0).AsString();
      achados.push_back(linhas);
    }
    return achados;
  }

  void ConferirIntegridade() { conn_.ExecSQL("INSERT INTO TEXTOS (TEXTOS) VALUES ('integrity-check')"); }

  testing_support::TempDir pasta_;
  db::TConnection conn_;
};

TEST_F(IndicesDeTextoTest, AnIndexSavedInPiecesIsMergedInBoundedStepsAndAnswersAsBefore) {
  Gravar(120, 300);
  EXPECT_EQ(db::IndicesDeTexto(conn_), std::vector<std::string>{"TEXTOS"});
  const std::int64_t antes = Segmentos();
  ASSERT_EQ(antes, 120);
  const std::vector<std::string> achados = Achados(false);
  ASSERT_EQ(Achados(true), achados);

  int passos = 0;
  while (db::CompactarIndicesDeTexto(conn_, 4)) ++passos;
  EXPECT_GT(passos, 3) << "a bounded amount of work each step";
  EXPECT_LE(Segmentos(), 2);
  ConferirIntegridade();
  EXPECT_EQ(Achados(true), achados);
  EXPECT_FALSE(db::CompactarIndicesDeTexto(conn_, 4)) << "nothing left until the next write";

  Gravar(3, 300);
  EXPECT_TRUE(db::CompactarIndicesDeTexto(conn_, 4));
  while (db::CompactarIndicesDeTexto(conn_, 4)) {
  }
  ConferirIntegridade();
  EXPECT_EQ(Achados(true), Achados(false));
}

// Another process writes the file while the merging runs: its saves wait for
// a step at most (its own busy wait) and none fails; what it saved is found.
TEST_F(IndicesDeTextoTest, AnotherProcessSavesWhileTheBackgroundMergingRuns) {
  Gravar(300, 1000);
  const std::int64_t antes = Segmentos();
  int gravadas = 0;
  {
    db::TCompactacaoContinua compactacao(Params());
    while (compactacao.Resumo().Passos == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(Segmentos(), 10) << "the saves come while the merging has work left";
    for (; gravadas < 15; ++gravadas) {
      const std::string id = std::to_string(1000 + gravadas);
      EXPECT_NO_THROW(db::fixture::ConsultaDeOutroProcesso(
          pasta_.File("textos.db"), "INSERT INTO DOCS (ID, TEXTO) VALUES (" + id + ", 'SALVO " + id + "')"))
          << "save " << gravadas;
    }
  }
  while (db::CompactarIndicesDeTexto(conn_)) {
  }
  EXPECT_LT(Segmentos(), antes / 10);
  ConferirIntegridade();
  EXPECT_EQ(conn_.ExecScalar("SELECT COUNT(*) FROM DOCS WHERE ID >= 1000").AsInteger(), gravadas);
  EXPECT_EQ(conn_.ExecScalar("SELECT COUNT(*) FROM TEXTOS WHERE TEXTOS MATCH '\"SALVO 100\"'").AsInteger(), 10);
  EXPECT_EQ(Achados(true), Achados(false));
}

TEST(IndicesDeTexto, PostgreSQLKeepsItsOwn) {
  db::ConnectionParams params;
  params.Engine = db::TEngine::PostgreSQL;
  db::TCompactacaoContinua compactacao(params);  // no thread, no connection
  EXPECT_EQ(compactacao.Resumo().Passos, 0);
}

}  // namespace
