// Updatable results: posts and deletes written back by key, the direct
// tables, and the REST path sharing the connection's transactions.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/RESTDataBase.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "tests/db/DatabaseTest.h"

using db::TFieldType;
using db::TQuery;
using db::TTable;
using rtl::Currency;
using rtl::Variant;

namespace {

// Every test starts from the same four CLI rows: Ana, Bruno and Carla under ID_CONTRIBUINTE 1,
// then one row under 2. The generated keys run from 1 to 4, and the tests rely on those numbers
// and on the count of four.
class UpdatableTest : public db::fixture::DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // The identity column is declared through the dialect because the engines spell it
    // differently.
    const db::Dialect& d = Conn().SQLDialect();
    Conn().ExecSQL("CREATE TABLE CLI (" + d.IdentityColumn("ID") +
                   ", NOME VARCHAR(60), LIMITE NUMERIC(18,4), CIDADE VARCHAR(40) DEFAULT 'CURITIBA', "
                   "DATA_CAD DATE, ID_CONTRIBUINTE INTEGER)");
    // The two-column key lets a test tell a write that uses the whole key from one that uses half
    // of it.
    Conn().ExecSQL("CREATE TABLE ITEM (ID_PEDIDO INTEGER NOT NULL, ITEM INTEGER NOT NULL, QTD DOUBLE PRECISION, "
                   "PRIMARY KEY (ID_PEDIDO, ITEM))");
    for (const char* nome : {"Ana", "Bruno", "Carla"})
      Conn().ExecSQL("INSERT INTO CLI (NOME, LIMITE, ID_CONTRIBUINTE) VALUES (:N, 100, 1)", {{"N", nome}});
    // This row shows whether a filter on ID_CONTRIBUINTE is applied: with it three rows come back,
    // without it four.
    Conn().ExecSQL("INSERT INTO CLI (NOME, LIMITE, ID_CONTRIBUINTE) VALUES ('Outra empresa', 1, 2)");
  }

  // Reads straight from the database, so a check sees what was written and not what the dataset
  // holds in memory.
  Variant Cell(const std::string& sql, const db::TParamValues& params = {}) { return Conn().ExecScalar(sql, params); }
};

// The query loads CIDADE as CURITIBA before the other station changes it. If the post wrote every
// loaded field, that stale value would overwrite LONDRINA.
TEST_F(UpdatableTest, PostUpdatesOnlyTheChangedFields) {
  TQuery q(Conn(), "qryCliente");
  q.SetSQL("SELECT ID, NOME, LIMITE, CIDADE FROM CLI WHERE ID_CONTRIBUINTE = :E ORDER BY ID");
  q.ParamByName("E").SetAsInteger(1);
  q.SetUpdateTable("CLI", "ID");
  q.Open();
  // Another station changes the city meanwhile; our post must not undo it.
  auto other = OpenSecondConnection();
  other->ExecSQL("UPDATE CLI SET CIDADE = 'LONDRINA' WHERE ID = 1");
  q.Edit();
  // The scaled value 2505000 is 250.5000.
  q.FieldByName("LIMITE").SetAsCurrency(Currency::FromScaled(2505000));
  q.Post();
  EXPECT_EQ(q.RowsAffected(), 1);
  EXPECT_EQ(Cell("SELECT LIMITE FROM CLI WHERE ID = 1").AsCurrency(), Currency::FromScaled(2505000));
  EXPECT_EQ(Cell("SELECT CIDADE FROM CLI WHERE ID = 1").AsString(), "LONDRINA");
  // A post that changes nothing writes nothing.
  q.Edit();
  // Ana is the value already loaded, so setting it is no change, and RowsAffected goes from the 1
  // of the earlier post to 0.
  q.FieldByName("NOME").SetAsString("Ana");
  q.Post();
  EXPECT_EQ(q.RowsAffected(), 0);
}

// CIDADE is never set, so the INSERT must leave it out: sending it as null would suppress the
// column's default.
TEST_F(UpdatableTest, InsertWritesTheSetFieldsAndReadsTheGeneratedKey) {
  TQuery q(Conn(), "qryCliente");
  q.SetSQL("SELECT * FROM CLI ORDER BY ID");
  q.SetUpdateTable("CLI", "ID");
  q.Open();
  q.Append();
  // The apostrophe must come back as typed and not end a string inside the SQL.
  q.FieldByName("NOME").SetAsString("Dora d'Ávila");
  q.FieldByName("DATA_CAD").SetAsDateTime(rtl::TDateTime::EncodeDate(2024, 5, 1));
  q.FieldByName("LIMITE").Clear();
  q.Post();
  // The key is read from the dataset without reopening it. Four rows exist already, so the
  // generated value is 5.
  std::int64_t id = q.FieldByName("ID").AsInteger();
  EXPECT_EQ(id, 5);
  EXPECT_EQ(Cell("SELECT NOME FROM CLI WHERE ID = :ID", {{"ID", id}}).AsString(), "Dora d'Ávila");
  EXPECT_EQ(Cell("SELECT CIDADE FROM CLI WHERE ID = :ID", {{"ID", id}}).AsString(), "CURITIBA")
      << "a column never set keeps its default";
  EXPECT_EQ(Cell("SELECT DATA_CAD FROM CLI WHERE ID = :ID", {{"ID", id}}).AsDateTime(),
            rtl::TDateTime::EncodeDate(2024, 5, 1));
  // The new row is current and can be edited at once (by the key it got).
  q.Edit();
  q.FieldByName("NOME").SetAsString("Dora");
  q.Post();
  EXPECT_EQ(Cell("SELECT NOME FROM CLI WHERE ID = :ID", {{"ID", id}}).AsString(), "Dora");
}

// Changing a key field needs both values: the new one goes into the row and the old one finds it.
// Looking for ITEM 5 would match nothing, as the stored row is still 1/2.
TEST_F(UpdatableTest, DeleteByKeyAndKeyChangesUseTheOldKey) {
  Conn().ExecSQL("INSERT INTO ITEM (ID_PEDIDO, ITEM, QTD) VALUES (1, 1, 1), (1, 2, 2), (2, 1, 3)");
  TQuery q(Conn(), "qryItem");
  q.SetSQL("SELECT ID_PEDIDO, ITEM, QTD FROM ITEM ORDER BY ID_PEDIDO, ITEM");
  q.SetUpdateTable("ITEM", "ID_PEDIDO;ITEM");
  q.Open();
  q.Next();  // 1/2
  q.Edit();
  q.FieldByName("ITEM").SetAsInteger(5);
  q.Post();
  EXPECT_EQ(Cell("SELECT QTD FROM ITEM WHERE ID_PEDIDO = 1 AND ITEM = 5").AsFloat(), 2.0);
  q.First();  // 1/1
  q.Delete();
  // The rows left are 1/5 and 2/1. A delete by ID_PEDIDO alone would also have removed 1/5, and
  // one by ITEM alone would have removed 2/1.
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM ITEM").AsInteger(), 2);
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM ITEM WHERE ID_PEDIDO = 2").AsInteger(), 1) << "only the row of both keys";
}

// The query still holds row 1 in memory after the other station deletes it. An update or delete
// that finds no row by its key must raise an error, or the user would believe it was saved.
TEST_F(UpdatableTest, WritingARowAnotherStationRemovedFails) {
  TQuery q(Conn(), "qryCliente");
  q.SetSQL("SELECT ID, NOME FROM CLI ORDER BY ID");
  q.SetUpdateTable("CLI", "ID");
  q.Open();
  OpenSecondConnection()->ExecSQL("DELETE FROM CLI WHERE ID = 1");
  q.Edit();
  q.FieldByName("NOME").SetAsString("X");
  EXPECT_THROW(q.Post(), db::EDatabaseError);
  // The failed post leaves the edit pending, so it is cancelled before the delete is tried.
  q.Cancel();
  EXPECT_THROW(q.Delete(), db::EDatabaseError);
  EXPECT_EQ(q.RecordCount(), 4) << "a failed delete keeps the row";
}

TEST_F(UpdatableTest, QueryWithoutUpdateTableIsReadOnly) {
  TQuery q(Conn(), "sqltemp");
  q.SetSQL("SELECT ID, NOME FROM CLI");
  q.Open();
  // Without SetUpdateTable there is no table or key to write back to, so the refusal comes when
  // the edit starts and not at the post.
  EXPECT_THROW(q.Edit(), db::EDatabaseError);
  EXPECT_THROW(q.Append(), db::EDatabaseError);
  EXPECT_THROW(q.Delete(), db::EDatabaseError);
  // The table name goes into the SQL as text, so anything but a plain name is refused. An empty
  // key list is refused too, since no row could be singled out.
  EXPECT_THROW(q.SetUpdateTable("CLI; DROP TABLE CLI", "ID"), db::EDatabaseError);
  EXPECT_THROW(q.SetUpdateTable("CLI", ""), db::EDatabaseError);
}

TEST_F(UpdatableTest, JoinedColumnsAreLeftOutOfTheWrite) {
  TQuery q(Conn(), "qryCliente");
  q.SetSQL("SELECT C.ID, C.NOME, UPPER(C.NOME) AS NOME_MAIUSCULO FROM CLI C ORDER BY C.ID");
  q.SetUpdateTable("CLI", "ID");
  q.Open();
  // CLI has no column of this name, so an UPDATE that included the field would fail. The flag
  // keeps it out even though its value is changed below.
  q.FieldByName("NOME_MAIUSCULO").SetInUpdate(false);
  q.Edit();
  q.FieldByName("NOME").SetAsString("Anita");
  q.FieldByName("NOME_MAIUSCULO").SetAsString("ANITA");
  q.Post();
  EXPECT_EQ(Cell("SELECT NOME FROM CLI WHERE ID = 1").AsString(), "Anita");
}

// BeforePost runs ahead of the write, and what it throws reaches the caller of Post with its type
// unchanged. Both an appended row and an edited one are tried, each cancelled afterwards.
TEST_F(UpdatableTest, ThrowingBeforePostLeavesNothingWritten) {
  TTable t(Conn(), "Clientes");
  t.SetTableName("CLI");
  t.SetKeyFields("ID");
  t.Open();
  t.BeforePost = [](db::TDataSet& d) {
    if (d.FieldByName("NOME").AsString().empty()) throw std::runtime_error("Favor Preencher o Nome");
  };
  t.Append();
  t.FieldByName("LIMITE").SetAsInteger(5);
  EXPECT_THROW(t.Post(), std::runtime_error);
  t.Cancel();
  t.First();
  t.Edit();
  t.FieldByName("NOME").Clear();
  EXPECT_THROW(t.Post(), std::runtime_error);
  t.Cancel();
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM CLI").AsInteger(), 4);
  EXPECT_EQ(Cell("SELECT NOME FROM CLI WHERE ID = 1").AsString(), "Ana");
  // Cancel also restores the value in memory, not just the state of the dataset.
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Ana");
}

// The filter and the order are applied by the server, so the table opens with Carla, Bruno and
// Ana.
TEST_F(UpdatableTest, DirectTableWithServerFilterOrderAndRefresh) {
  TTable t(Conn(), "Clientes");
  t.SetTableName("CLI");
  t.SetKeyFields("ID");
  t.SetFilterSQL("ID_CONTRIBUINTE = :EMPRESA");
  t.SetOrderBy("NOME DESC");
  t.ParamByName("EMPRESA").SetAsInteger(1);
  t.Open();
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Carla");
  EXPECT_EQ(t.FieldByName("LIMITE").DataType(), TFieldType::Currency);
  t.Next();  // Bruno
  // Zeca sorts ahead of the others and pushes Bruno from the second place to the third. A refresh
  // that kept the row number would land on Carla.
  OpenSecondConnection()->ExecSQL("INSERT INTO CLI (NOME, ID_CONTRIBUINTE) VALUES ('Zeca', 1)");
  t.Refresh();
  EXPECT_EQ(t.RecordCount(), 4);
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Bruno") << "the cursor stays on the same row";
  // A detail table follows its master through the filter's parameter.
  t.Close();
  // The new parameter value is picked up by the next Open, which now finds the single row of 2.
  t.ParamByName("EMPRESA").SetAsInteger(2);
  t.Open();
  EXPECT_EQ(t.RecordCount(), 1);
  // The filter keeps its parameter mark; the value is not written into the text.
  EXPECT_EQ(t.FilterSQL(), "ID_CONTRIBUINTE = :EMPRESA");
  EXPECT_THROW(t.SetTableName("CLI WHERE 1=1"), db::EDatabaseError);
}

// Queries made on the REST object run on the bound connection, so a transaction opened there
// covers them and the direct table alike.
TEST_F(UpdatableTest, RestPathRunsInTheConnectionsTransaction) {
  db::TRESTDataBase rest;
  rest.Bind(Conn());
  rest.Open("", 0, "", "");  // no server configured: nothing to reach
  TQuery restInsert(rest, "qryClienteI");
  restInsert.SetSQL("INSERT INTO CLI (NOME, ID_CONTRIBUINTE) VALUES (:NOME, 1)");
  TTable direct(Conn(), "Clientes");
  direct.SetTableName("CLI");
  direct.SetKeyFields("ID");
  direct.Open();
  try {
    db::TTransaction unit(Conn());
    restInsert.ParamByName("NOME").SetAsString("pelo REST");
    restInsert.ExecSQL();
    direct.Append();
    direct.FieldByName("NOME").SetAsString("direto");
    direct.Post();
    // Leaving the block without Commit lets the guard roll back before the handler runs, which
    // undoes both inserts.
    throw std::runtime_error("falha depois das duas escritas");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM CLI").AsInteger(), 4) << "both paths rolled back as one";
  {
    db::TTransaction unit(Conn());
    restInsert.ParamByName("NOME").SetAsString("pelo REST");
    restInsert.ExecSQL();
    unit.Commit();
  }
  TQuery restSelect(rest, "sqltemp");
  restSelect.SetSQL("SELECT COUNT(*) AS N FROM CLI");
  restSelect.Open();
  // Four initial rows plus the one committed insert; the two rolled back are not counted.
  EXPECT_EQ(restSelect.FieldByName("N").AsInteger(), 5);
  rest.Close();
  // The query is closed first so that the Open below has to go through the closed REST object.
  restSelect.Close();
  EXPECT_THROW(restSelect.Open(), db::EDatabaseError);
}

}  // namespace
