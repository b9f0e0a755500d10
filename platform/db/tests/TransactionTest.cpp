// Transactions: commit, roll-back, the guard, savepoints and two writers.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/db/DatabaseError.h"
#include "platform/db/Transaction.h"
#include "tests/db/DatabaseTest.h"

namespace {

class TransactionTest : public db::fixture::DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Conn().ExecSQL("CREATE TABLE MOV (ID INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(20))");
  }
  std::int64_t Count(db::TConnection& c) { return c.ExecScalar("SELECT COUNT(*) FROM MOV").AsInteger(); }
  void Insert(db::TConnection& c, int id) { c.ExecSQL("INSERT INTO MOV (ID, TXT) VALUES (:ID, 'x')", {{"ID", id}}); }
};

TEST_F(TransactionTest, CommitKeepsAndRollbackUndoes) {
  Conn().StartTransaction();
  EXPECT_TRUE(Conn().InTransaction());
  EXPECT_THROW(Conn().StartTransaction(), db::EDatabaseError);
  Insert(Conn(), 1);
  Conn().Commit();
  EXPECT_FALSE(Conn().InTransaction());
  Conn().StartTransaction();
  Insert(Conn(), 2);
  EXPECT_EQ(Count(Conn()), 2);
  Conn().Rollback();
  EXPECT_EQ(Count(Conn()), 1);
  EXPECT_THROW(Conn().Commit(), db::EDatabaseError);
  EXPECT_THROW(Conn().Rollback(), db::EDatabaseError);
}

TEST_F(TransactionTest, UncommittedWorkIsInvisibleToAnotherStation) {
  auto other = OpenSecondConnection();
  Conn().StartTransaction();
  Insert(Conn(), 1);
  EXPECT_EQ(Count(*other), 0);
  Conn().Commit();
  EXPECT_EQ(Count(*other), 1);
}

TEST_F(TransactionTest, GuardRollsBackOnExceptionAndCommitsWhenAsked) {
  try {
    db::TTransaction t(Conn());
    Insert(Conn(), 1);
    Insert(Conn(), 1);  // duplicate key: the unit fails half-way
    t.Commit();
    FAIL();
  } catch (const db::EDatabaseError&) {
  }
  EXPECT_FALSE(Conn().InTransaction());
  EXPECT_EQ(Count(Conn()), 0) << "nothing half-written";
  try {
    db::TTransaction t(Conn());
    Insert(Conn(), 5);
    throw std::runtime_error("regra de negócio");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Count(Conn()), 0);
  {
    db::TTransaction t(Conn());
    Insert(Conn(), 7);
    t.Commit();
  }
  EXPECT_EQ(Count(Conn()), 1);
}

TEST_F(TransactionTest, NestedGuardIsASavepoint) {
  db::TTransaction outer(Conn());
  Insert(Conn(), 1);
  {
    db::TTransaction inner(Conn());
    Insert(Conn(), 2);
  }  // rolled back alone
  {
    db::TTransaction inner(Conn());
    Insert(Conn(), 3);
    inner.Commit();
  }
  EXPECT_TRUE(Conn().InTransaction());
  outer.Commit();
  EXPECT_EQ(Conn().ExecScalar("SELECT SUM(ID) FROM MOV").AsInteger(), 4);
  // A failed inner unit leaves the outer one usable on both engines.
  db::TTransaction again(Conn());
  try {
    db::TTransaction inner(Conn());
    Insert(Conn(), 1);
    inner.Commit();
  } catch (const db::EDatabaseError&) {
  }
  Insert(Conn(), 10);
  again.Commit();
  EXPECT_EQ(Count(Conn()), 3);
}

TEST_F(TransactionTest, ClosingTheConnectionRollsBack) {
  Conn().StartTransaction();
  Insert(Conn(), 1);
  Conn().Close();
  Conn().Open();
  EXPECT_EQ(Count(Conn()), 0);
}

// A row another station holds in a unit of work that has not ended (the pump
// front end, a terminal that hangs) is waited for a while, not for ever: then
// the work is refused with a message in Portuguese, and nothing of it stays.
TEST_F(TransactionTest, ARowHeldByAnotherStationIsRefusedAfterAWhileAndNothingStays) {
  Insert(Conn(), 1);
  auto outra = OpenSecondConnection();
  outra->StartTransaction();
  outra->ExecSQL("UPDATE MOV SET TXT = 'frente' WHERE ID = 1");
  db::ConnectionParams params = MainParams();
  params.BusyTimeoutMs = 300;
  db::TConnection estacao(params);
  estacao.Open();
  // Whatever happens, the other station lets go in the end.
  std::thread soltar([&] {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    outra->Commit();
  });
  const auto inicio = std::chrono::steady_clock::now();
  std::string texto;
  try {
    db::TTransaction venda(estacao);
    Insert(estacao, 2);
    estacao.ExecSQL("UPDATE MOV SET TXT = 'venda' WHERE ID = 1");
    venda.Commit();
  } catch (const db::EDatabaseError& e) {
    texto = e.what();
  }
  const auto espera = std::chrono::steady_clock::now() - inicio;
  soltar.join();
  EXPECT_NE(texto.find("outra estação"), std::string::npos) << texto;
  EXPECT_NE(texto.find("epita a operação"), std::string::npos) << texto;  // "Repita", "repita"
  EXPECT_LT(espera, std::chrono::seconds(4));
  EXPECT_EQ(Count(Conn()), 1);
  EXPECT_EQ(Conn().ExecScalar("SELECT TXT FROM MOV WHERE ID = 1").AsString(), "frente");
}

// Two stations drawing keys from the same named sequence never get the same value.
TEST_F(TransactionTest, TwoWritersDrawUniqueSequenceValues) {
  constexpr int kPerWriter = 40;
  auto draw = [](db::TConnection& c, std::vector<std::int64_t>& out) {
    for (int i = 0; i < kPerWriter; ++i) {
      db::TTransaction t(c);
      out.push_back(c.ExecScalar("UPDATE NUMERADOR SET SEQUENCIAL = SEQUENCIAL + :INC WHERE TABELA = :T" +
                                     c.SQLDialect().Returning("SEQUENCIAL"),
                                 {{"INC", 2}, {"T", "TNOTADUPLICATA"}})
                        .AsInteger());
      t.Commit();
    }
  };
  auto a = OpenSecondConnection();
  auto b = OpenSecondConnection();
  std::vector<std::int64_t> fromA, fromB;
  std::thread ta([&] { draw(*a, fromA); });
  std::thread tb([&] { draw(*b, fromB); });
  ta.join();
  tb.join();
  std::set<std::int64_t> all(fromA.begin(), fromA.end());
  all.insert(fromB.begin(), fromB.end());
  EXPECT_EQ(all.size(), 2u * kPerWriter);
  EXPECT_EQ(*all.rbegin(), 4 * kPerWriter);
}

}  // namespace
