/*
 * Checks how TNumerador::CreateID hands out numbers from the NUMERADOR table, where each sequence
 * is a row with its last value in SEQUENCIAL. A call raises that value by the sequence's own
 * increment and returns the result. It works on the connection it is given, so inside a
 * transaction the draw is committed or rolled back with the caller's other work. The last test
 * lets two threads draw at once, each on its own connection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "core/Numerador.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Transaction.h"
#include "tests/db/DatabaseTest.h"

namespace {

class NumeradorTest : public db::fixture::DatabaseTest {
protected:
  long long Sequencial(const std::string& nome) {
    return Conn().ExecScalar("SELECT SEQUENCIAL FROM NUMERADOR WHERE TABELA = :T", {{"T", nome}}).AsInteger();
  }
};

TEST_F(NumeradorTest, EachSequenceAdvancesByItsIncrement) {
  struct Caso {
    const char* nome;
    int incremento;
  };
  const Caso casos[] = {{"TNOTA", 1},          {"TNOTAITEM", 1},        {"TNOTADUPLICATA", 2},
                        {"CF_DESPESAS", 2},    {"CF_BANDEIRAS_FPG", 2}, {"DAV", 1},
                        {"DAV-OS", 1},         {"PREVENDA", 1},         {"RESTAURANTE", 1},
                        {"COMPRAS", 1},        {"TRANSFERENCIA", 1},    {"TRECEBIMENTO_SEQ", 1},
                        {"RECIBO_AVULSO", 1}};
  // One common start for all rows makes the increment the only difference: TNOTA must give 41 and
  // 42, TNOTADUPLICATA 42 and 44.
  Conn().ExecSQL("UPDATE NUMERADOR SET SEQUENCIAL = 40");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(core::TNumerador::CreateID(Conn(), c.nome), 40 + c.incremento);
    EXPECT_EQ(core::TNumerador::CreateID(Conn(), c.nome), 40 + 2 * c.incremento);
    EXPECT_EQ(Sequencial(c.nome), 40 + 2 * c.incremento);
  }
}

TEST_F(NumeradorTest, AnUnknownSequenceIsRefusedAndCreatesNoRow) {
  // The count before and after shows that the refused call did not add a row for the unknown name.
  const long long linhas = Conn().ExecScalar("SELECT COUNT(*) FROM NUMERADOR").AsInteger();
  try {
    core::TNumerador::CreateID(Conn(), "NAO_EXISTE");
    FAIL() << "a sequence without a row gave a number";
  } catch (const db::EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("NAO_EXISTE"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Conn().ExecScalar("SELECT COUNT(*) FROM NUMERADOR").AsInteger(), linhas);
}

TEST_F(NumeradorTest, ANumberDrawnInsideARolledBackTransactionIsGivenBack) {
  {
    // The block ends without Commit, so the transaction is rolled back and the next draw must give
    // 1 again.
    db::TTransaction t(Conn());
    EXPECT_EQ(core::TNumerador::CreateID(Conn(), "TNOTA"), 1);
  }
  EXPECT_EQ(core::TNumerador::CreateID(Conn(), "TNOTA"), 1);
}

// Two stations draw from the same sequences at once, some inside
// transactions that do more work before they commit: no value is handed out
// twice and none is lost.
TEST_F(NumeradorTest, TwoStationsNeverReceiveTheSameNumber) {
  constexpr int kPorEstacao = 150;
  std::unique_ptr<db::TConnection> segunda = OpenSecondConnection();
  std::vector<long long> notas[2], duplicatas[2];
  std::string erros[2];
  // Each thread writes only to the slots of its own i, so no lock is needed. Errors are kept as
  // text because an exception that leaves a thread would end the program.
  auto estacao = [&](db::TConnection& conexao, int i) {
    try {
      for (int n = 0; n < kPorEstacao; ++n) {
        // Every third pass, 50 of 150, makes both draws in one transaction. Both stations take
        // TNOTA before TNOTADUPLICATA; opposite orders could leave each waiting for the other's
        // row.
        if (n % 3 == 0) {
          db::TTransaction t(conexao);
          notas[i].push_back(core::TNumerador::CreateID(conexao, "TNOTA"));
          duplicatas[i].push_back(core::TNumerador::CreateID(conexao, "TNOTADUPLICATA"));
          t.Commit();
        } else {
          notas[i].push_back(core::TNumerador::CreateID(conexao, "TNOTA"));
          duplicatas[i].push_back(core::TNumerador::CreateID(conexao, "TNOTADUPLICATA"));
        }
      }
    } catch (const std::exception& e) {
      erros[i] = e.what();
    }
  };
  std::thread a(estacao, std::ref(Conn()), 0);
  std::thread b(estacao, std::ref(*segunda), 1);
  a.join();
  b.join();
  ASSERT_EQ(erros[0], "");
  ASSERT_EQ(erros[1], "");

  std::set<long long> todasNotas(notas[0].begin(), notas[0].end());
  todasNotas.insert(notas[1].begin(), notas[1].end());
  std::set<long long> todasDuplicatas(duplicatas[0].begin(), duplicatas[0].end());
  todasDuplicatas.insert(duplicatas[1].begin(), duplicatas[1].end());
  ASSERT_EQ(todasNotas.size(), 2u * kPorEstacao) << "a note number was handed out twice";
  ASSERT_EQ(todasDuplicatas.size(), 2u * kPorEstacao) << "an instalment key was handed out twice";
  // The 300 distinct notes end at exactly 300, so none was skipped. The instalment keys advance by
  // 2, so 300 distinct even values must end at 600.
  EXPECT_EQ(*todasNotas.rbegin(), 2 * kPorEstacao);
  EXPECT_EQ(*todasDuplicatas.rbegin(), 4 * kPorEstacao);
  EXPECT_TRUE(std::all_of(todasDuplicatas.begin(), todasDuplicatas.end(), [](long long v) { return v % 2 == 0; }));
  EXPECT_EQ(Sequencial("TNOTA"), 2 * kPorEstacao);
}

}  // namespace
