// A unit of work the program has reported done is on the disk: the database
// on a file system whose power is cut right after the commit, with the
// connection still open (the program still running), comes back with it.
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Transaction.h"
#include "tests/PowerCutDisk.h"

namespace {

db::ConnectionParams Banco(const testing_support::PowerCutDisk& disco) {
  db::ConnectionParams params;
  params.Engine = db::TEngine::SQLite;
  params.Database = disco.File("TRUMO.db");
  return params;
}

long long Vendas(const testing_support::PowerCutDisk& disco) {
  db::TConnection conexao(Banco(disco));
  conexao.Open();
  return conexao.ExecScalar("SELECT COUNT(*) FROM VENDAS").AsInteger();
}

TEST(PowerCut, CommitsReportedBeforeTheCutAreThereAfterIt) {
  testing_support::PowerCutDisk disco;
  if (!disco.Available()) GTEST_SKIP() << disco.Reason();
  {
    db::TConnection conexao(Banco(disco));
    conexao.Open();
    conexao.ExecSQL("CREATE TABLE VENDAS (ID INTEGER PRIMARY KEY, TOTAL NUMERIC(15,4))");
  }
  disco.Settle();
  {
    // A statement of its own and a unit of work of several, as the program
    // commits them; the cut comes while the connection is open.
    db::TConnection conexao(Banco(disco));
    conexao.Open();
    conexao.ExecSQL("INSERT INTO VENDAS (TOTAL) VALUES (10)");
    db::TTransaction fechamento(conexao);
    conexao.ExecSQL("INSERT INTO VENDAS (TOTAL) VALUES (20)");
    conexao.ExecSQL("INSERT INTO VENDAS (TOTAL) VALUES (30)");
    fechamento.Commit();
    disco.Cut();
  }
  disco.Remount();
  EXPECT_EQ(Vendas(disco), 3);
}

}  // namespace
