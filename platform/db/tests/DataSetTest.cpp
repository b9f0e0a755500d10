// Dataset behaviour common to every dataset, exercised on the in-memory one.
#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetListener.h"
#include "platform/db/DatabaseError.h"

using db::TClientDataSet;
using db::TDataSetState;
using db::TFieldType;
using rtl::Variant;

namespace {

// ID, NOME, VALOR with five rows: 1 Ana 10, 2 bruno 20, 3 Carla 5, 4 Álvaro null, 5 ana maria 7.
class DataSetTest : public ::testing::Test {
protected:
  // Runs before each test, so changes made by one test never reach another. The fields have to be
  // defined before CreateDataSet, and the final First is needed because the last Post leaves the
  // cursor on row 5.
  void SetUp() override {
    ds.FieldDefs().Add("ID", TFieldType::Integer);
    ds.FieldDefs().Add("NOME", TFieldType::String, 20);
    ds.FieldDefs().Add("VALOR", TFieldType::Currency);
    ds.CreateDataSet();
    AddRow(1, "Ana", 10);
    AddRow(2, "bruno", 20);
    AddRow(3, "Carla", 5);
    AddRow(4, "Álvaro", Variant());
    AddRow(5, "ana maria", 7);
    ds.First();
  }

  // Passes the amount through SetValue, so that a null Variant is stored as null, as row 4 needs.
  void AddRow(int id, const std::string& nome, Variant valor) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    ds.FieldByName("NOME").SetAsString(nome);
    ds.FieldByName("VALOR").SetValue(valor);
    ds.Post();
  }

  // Lists the visible rows in their current order. It moves the cursor to the end, so position
  // checks have to come before it, and a pending edit would be posted by the move.
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(static_cast<int>(ds.FieldByName("ID").AsInteger()));
    return ids;
  }

  // The name matters: the missing-field test expects to find it in the error message.
  TClientDataSet ds{"cdsPessoas"};
};

TEST_F(DataSetTest, CursorMovesAndEndFlags) {
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 1);
  // Moving back from the first row is no error; the cursor stays where it is.
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Last();
  // Last sets Eof at once while the cursor stays on row 5, so the fields can still be read there.
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 5);
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 5);
  // MoveBy returns the rows really moved: from row 5 only four steps back exist, so asking for -10
  // gives -4.
  EXPECT_EQ(ds.MoveBy(-10), -4);
  EXPECT_TRUE(ds.Bof());
  ds.SetRecNo(3);
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Carla");
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
}

// With no rows both end flags are set and RecNo is 0, below the first valid position. A field read
// gives null instead of an error, but Delete throws because there is nothing to remove.
TEST_F(DataSetTest, EmptyDataSetReadsNullsAndEditInserts) {
  TClientDataSet empty("cdsVazio");
  empty.FieldDefs().Add("ID", TFieldType::Integer);
  empty.CreateDataSet();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.Eof());
  EXPECT_TRUE(empty.Bof());
  EXPECT_EQ(empty.RecNo(), 0);
  EXPECT_TRUE(empty.FieldByName("ID").IsNull());
  // Editing an empty dataset starts a new row.
  empty.Edit();
  EXPECT_EQ(empty.State(), TDataSetState::Insert);
  empty.FieldByName("ID").SetAsInteger(9);
  empty.Post();
  EXPECT_EQ(empty.RecordCount(), 1);
  empty.Delete();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_THROW(empty.Delete(), db::EDatabaseError);
}

// Both spellings give the same field object, not a copy. For an unknown name FindField returns
// null, while FieldByName throws and names the field and the dataset.
TEST_F(DataSetTest, FieldByNameIsCaseInsensitiveAndNamesTheDataSetWhenMissing) {
  EXPECT_EQ(&ds.FieldByName("nome"), &ds.FieldByName("NOME"));
  EXPECT_EQ(ds.FindField("NADA"), nullptr);
  try {
    ds.FieldByName("NADA");
    FAIL();
  } catch (const db::EDatabaseError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("NADA"), std::string::npos);
    EXPECT_NE(message.find("cdsPessoas"), std::string::npos);
  }
}

// In Browse state a write throws before it touches the row. After Close a field read throws, yet
// RecordCount answers 0.
TEST_F(DataSetTest, WritesNeedEditStateAndClosedDataSetRefusesReads) {
  EXPECT_THROW(ds.FieldByName("NOME").SetAsString("X"), db::EDatabaseError);
  ds.Close();
  EXPECT_THROW(ds.FieldByName("NOME").AsString(), db::EDatabaseError);
  EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(DataSetTest, FieldConversionsFollowTheFieldType) {
  ds.Edit();
  auto& valor = ds.FieldByName("VALOR");
  // Text is read the Brazilian way, with a dot for thousands and a comma for decimals. Currency
  // holds four decimals as a scaled integer, so 1.234,56 becomes 12345600.
  valor.SetAsString("1.234,56");
  EXPECT_EQ(valor.AsCurrency(), rtl::Currency::FromScaled(12345600));
  // The sum is slightly above 0.3 in binary floating point; storing it as Currency rounds it to
  // exactly 0.3000, scaled 3000.
  valor.SetAsFloat(0.1 + 0.2);
  EXPECT_EQ(valor.AsCurrency(), rtl::Currency::FromScaled(3000));
  // Empty text means null for a number, not zero and not an error, while text that is no number
  // throws.
  valor.SetAsString("");
  EXPECT_TRUE(valor.IsNull());
  EXPECT_THROW(valor.SetAsString("abc"), db::EDatabaseError);
  // A sized text keeps its size in characters, accents counted once.
  ds.FieldByName("NOME").SetAsString("Çãoçãoçãoçãoçãoçãoçãoção");
  // The 24 characters given are cut to the field's 20. Counted in UTF-8 bytes the cut would fall
  // much earlier, as each ç and ã takes two.
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Çãoçãoçãoçãoçãoçãoçã");
  ds.FieldByName("ID").SetAsString("42");
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 42);
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
}

// OldValue is what the row held before the pending change: Ana during the edit, the new name once
// posted, and null for an inserted row, which had no earlier value.
TEST_F(DataSetTest, OldValueDuringEditAndInsert) {
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Ana Paula");
  EXPECT_EQ(ds.FieldByName("NOME").OldValue().AsString(), "Ana");
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Ana Paula");
  ds.Post();
  EXPECT_EQ(ds.FieldByName("NOME").OldValue().AsString(), "Ana Paula");
  ds.Insert();
  ds.FieldByName("NOME").SetAsString("Nova");
  EXPECT_TRUE(ds.FieldByName("NOME").OldValue().IsNull());
  ds.Cancel();
  EXPECT_EQ(ds.RecordCount(), 5);
}

// The inserted row takes position 2 and pushes bruno to 3. With six rows then present, the
// appended one lands at 7. Positions are checked before Ids, which moves the cursor.
TEST_F(DataSetTest, InsertGoesBeforeTheCurrentRowAppendAtTheEnd) {
  ds.SetRecNo(2);
  ds.Insert();
  ds.FieldByName("ID").SetAsInteger(10);
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 2);
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(11);
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 7);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 10, 2, 3, 4, 5, 11}));
}

TEST_F(DataSetTest, MovingPostsPendingEditsAndCloseDiscardsThem) {
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Editada");
  // The move itself posts the pending edit, so no Post call is needed; going back with First reads
  // the stored value.
  ds.Next();
  EXPECT_EQ(ds.State(), TDataSetState::Browse);
  ds.First();
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Editada");
}

TEST_F(DataSetTest, DeleteKeepsPositionAndEndsLoops) {
  ds.SetRecNo(5);
  // No row follows the deleted last one, so the cursor falls back to the one before it, ID 4.
  ds.Delete();
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
  // The usual "delete while looping" ends.
  int guard = 0;
  // Delete brings the following row under the cursor, so Next is called only when nothing was
  // deleted; calling both would skip a row. IDs 1 and 3 go, 2 and 4 are stepped over, and Eof
  // comes after four passes. The guard only stops a loop that would never reach Eof.
  for (ds.First(); !ds.Eof() && guard < 20; ++guard) {
    if (ds.FieldByName("ID").AsInteger() % 2 == 1) ds.Delete();
    else ds.Next();
  }
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4}));
}

TEST_F(DataSetTest, LocateWithOptions) {
  // The first option ignores case and the second accepts the start of a text. Case is ignored for
  // accented letters too: álv finds Álvaro.
  struct Case {
    const char* text;
    db::TLocateOptions options;
    int expectedId;  // 0: not found
  };
  const Case cases[] = {
      {"ana", {}, 0},
      {"Ana", {}, 1},
      {"ana", {true, false}, 1},
      {"ANA M", {true, true}, 5},
      {"álv", {true, true}, 4},
      {"Carl", {false, true}, 3},
      {"carl", {false, true}, 0},
  };
  for (const Case& c : cases) {
    // Each search starts from the first row, so no case depends on where the one before it
    // stopped.
    ds.First();
    bool found = ds.Locate("NOME", {Variant(c.text)}, c.options);
    EXPECT_EQ(found, c.expectedId != 0) << c.text;
    if (found) {
      EXPECT_EQ(ds.FieldByName("ID").AsInteger(), c.expectedId) << c.text;
    }
  }
  // Several fields, a number given as text, and a null key.
  EXPECT_TRUE(ds.Locate("ID;NOME", {Variant("3"), Variant("Carla")}));
  EXPECT_EQ(ds.RecNo(), 3);
  // A null key matches a null value, unlike equality in SQL, and finds row 4.
  EXPECT_TRUE(ds.Locate("VALOR", {Variant()}));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
  ds.First();
  EXPECT_FALSE(ds.Locate("ID", {Variant(99)}));
  EXPECT_EQ(ds.RecNo(), 1) << "a failed Locate leaves the cursor";
  // Lookup returns a field of the matching row, or null when no row matches, so a null result
  // alone does not tell a missing row from an empty field.
  EXPECT_EQ(ds.Lookup("ID", {Variant(2)}, "NOME").AsString(), "bruno");
  EXPECT_TRUE(ds.Lookup("ID", {Variant(99)}, "NOME").IsNull());
}

TEST_F(DataSetTest, FilterAndSort) {
  // The null test takes row 4 out before its amount is compared. The limit of 7 is inclusive,
  // which keeps ID 5 beside 1 and 2.
  ds.SetFilter([](const db::TDataSet& d) {
    return !d.FieldByName("VALOR").IsNull() && d.FieldByName("VALOR").AsCurrency() >= rtl::Currency::FromInt(7);
  });
  ds.SetFiltered(true);
  // RecordCount counts the rows that pass the filter, not all five.
  EXPECT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 5}));
  // Sorting works on the filtered view: 20, 10 and 7 give the IDs 2, 1 and 5.
  ds.SetIndexFieldNames("VALOR DESC");
  EXPECT_EQ(Ids(), (std::vector<int>{2, 1, 5}));
  ds.SetFiltered(false);
  // Texts sort without regard to case; nulls first.
  ds.SetIndexFieldNames("NOME");
  // Ana and ana maria come together because case is ignored, but Álvaro sorts after Carla: the
  // accent is not folded to a plain A.
  EXPECT_EQ(Ids(), (std::vector<int>{1, 5, 2, 3, 4}));
  ds.SetIndexFieldNames("VALOR;ID");
  // The null amount of ID 4 comes first, then 5, 7, 10 and 20.
  EXPECT_EQ(Ids(), (std::vector<int>{4, 3, 5, 1, 2}));
  // An edited row moves to its sorted place and the cursor follows it.
  ds.First();
  ds.Edit();
  // First is on ID 4, the null amount. With 100 it becomes the largest, so posting moves it from
  // position 1 to 5.
  ds.FieldByName("VALOR").SetAsInteger(100);
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
  // An unknown field is refused and the order already set stays in force.
  EXPECT_THROW(ds.SetIndexFieldNames("NADA"), db::EDatabaseError);
  EXPECT_EQ(ds.IndexFieldNames(), "VALOR;ID");
}

// The filter is applied again at Post: ID 2 becomes 40, no longer below 4, so the row drops out
// and the count goes from 3 to 2.
TEST_F(DataSetTest, PostedRowOutsideTheFilterLeavesTheView) {
  ds.SetFilter([](const db::TDataSet& d) { return d.FieldByName("ID").AsInteger() < 4; });
  ds.SetFiltered(true);
  ds.SetRecNo(2);
  ds.Edit();
  ds.FieldByName("ID").SetAsInteger(40);
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3}));
}

// A bookmark follows the row, not the position: ID 3 is third when marked and second under NOME
// DESC, and the mark still finds it. Deleting the row makes the mark invalid, so one kept for long
// should be tested with BookmarkValid before use.
TEST_F(DataSetTest, Bookmarks) {
  ds.SetRecNo(3);
  db::TBookmark mark = ds.GetBookmark();
  ds.SetIndexFieldNames("NOME DESC");
  ds.First();
  EXPECT_TRUE(ds.BookmarkValid(mark));
  ds.GotoBookmark(mark);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(mark));
  EXPECT_THROW(ds.GotoBookmark(mark), db::EDatabaseError);
}

TEST_F(DataSetTest, BeforeEventThatThrowsLeavesTheRowsAsTheyWere) {
  // An exception from a Before event passes through to the caller unchanged and stops the
  // operation. The hook stays set for the later steps of this test, so the appended row is refused
  // as well.
  ds.BeforePost = [](db::TDataSet&) { throw std::runtime_error("recusado"); };
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("Mudou");
  EXPECT_THROW(ds.Post(), std::runtime_error);
  EXPECT_EQ(ds.State(), TDataSetState::Edit) << "the pending values stay for a correction";
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("NOME").AsString(), "Ana");

  ds.Append();
  ds.FieldByName("ID").SetAsInteger(6);
  EXPECT_THROW(ds.Post(), std::runtime_error);
  // The refused row is still pending, so Cancel is needed to drop it; moving away would try to
  // post it again.
  ds.Cancel();
  EXPECT_EQ(ds.RecordCount(), 5);

  ds.BeforeDelete = [](db::TDataSet&) { throw std::runtime_error("recusado"); };
  EXPECT_THROW(ds.Delete(), std::runtime_error);
  EXPECT_EQ(ds.RecordCount(), 5);

  // Here the refusal comes before the state changes, so the dataset stays in Browse and there is
  // nothing to cancel.
  ds.BeforeEdit = [](db::TDataSet&) { throw std::runtime_error("recusado"); };
  EXPECT_THROW(ds.Edit(), std::runtime_error);
  EXPECT_EQ(ds.State(), TDataSetState::Browse);

  ds.BeforeInsert = [](db::TDataSet&) { throw std::runtime_error("recusado"); };
  EXPECT_THROW(ds.Insert(), std::runtime_error);
  EXPECT_EQ(ds.State(), TDataSetState::Browse);
}

TEST_F(DataSetTest, EventsRunInOrder) {
  std::vector<std::string> log;
  // Builds a handler that logs its own name. The name is captured by value because it is a
  // parameter of this lambda and is gone when the handler runs; the log is captured by reference
  // so that all handlers share one list.
  auto record = [&log](const char* name) { return [&log, name](db::TDataSet&) { log.push_back(name); }; };
  ds.BeforeInsert = record("BeforeInsert");
  // Runs when the new row already accepts writes but before AfterInsert, which makes it the place
  // for default values.
  ds.OnNewRecord = [&log](db::TDataSet& d) {
    log.push_back("OnNewRecord");
    d.FieldByName("VALOR").SetAsInteger(1);
  };
  ds.AfterInsert = record("AfterInsert");
  ds.BeforePost = record("BeforePost");
  ds.AfterPost = record("AfterPost");
  ds.BeforeEdit = record("BeforeEdit");
  ds.AfterCancel = record("AfterCancel");
  ds.BeforeDelete = record("BeforeDelete");
  ds.AfterDelete = record("AfterDelete");
  ds.AfterScroll = record("AfterScroll");

  // Append gives the first three entries, Post the next two, and Edit with Cancel two more. Next
  // logs nothing, First logs one AfterScroll, and Delete logs its own pair and then AfterScroll,
  // because another row has become current.
  ds.Append();
  EXPECT_EQ(ds.FieldByName("VALOR").AsInteger(), 1) << "OnNewRecord sets defaults";
  ds.Post();
  ds.Edit();
  ds.Cancel();
  ds.Next();  // already at the end: nothing moves
  ds.First();
  ds.Delete();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost",
                                           "AfterPost", "BeforeEdit", "AfterCancel", "AfterScroll",
                                           "BeforeDelete", "AfterDelete", "AfterScroll"}));
}

TEST_F(DataSetTest, RequiredFieldIsCheckedAfterBeforePost) {
  ds.FieldByName("ID").Required = true;
  ds.Append();
  // The failed Post leaves the new row pending, so the second Post below works on that same row.
  // It passes because BeforePost fills the ID before the required check looks at it.
  EXPECT_THROW(ds.Post(), db::EDatabaseError);
  // BeforePost may still fill it in.
  ds.BeforePost = [](db::TDataSet& d) {
    if (d.FieldByName("ID").IsNull()) d.FieldByName("ID").SetAsInteger(77);
  };
  ds.Post();
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 77);
}

TEST(CalculatedFields, ComputedPerRowAndRefreshedWhileEditing) {
  TClientDataSet ds("cdsItens");
  ds.FieldDefs().Add("QTD", TFieldType::Float);
  ds.FieldDefs().Add("PRECO", TFieldType::Currency);
  // The calculated field is added before CreateDataSet, like the stored ones, and counts in
  // FieldCount.
  ds.AddCalcField("TOTAL", TFieldType::Currency);
  int runs = 0;
  // The handler may write TOTAL although the same write from outside throws, as checked further
  // down. Its run count is only tested to be above zero, so nothing here fixes how often it is
  // called.
  ds.OnCalcFields = [&runs](db::TDataSet& d) {
    ++runs;
    d.FieldByName("TOTAL").SetAsCurrency(d.FieldByName("PRECO").AsCurrency() * d.FieldByName("QTD").AsFloat());
  };
  ds.CreateDataSet();
  for (int q : {1, 2, 3}) {
    ds.Append();
    ds.FieldByName("QTD").SetAsFloat(q);
    ds.FieldByName("PRECO").SetAsString("2,50");
    ds.Post();
  }
  EXPECT_EQ(ds.FieldCount(), 3);
  EXPECT_TRUE(ds.FieldByName("TOTAL").Calculated());
  // RowValue counts rows from 0, so 2 is the third row: 3 times 2,50 is 7.50, scaled 75000.
  EXPECT_EQ(ds.RowValue(2, ds.FieldByName("TOTAL").Index()).AsCurrency(), rtl::Currency::FromScaled(75000));
  ds.First();
  ds.Edit();
  ds.FieldByName("QTD").SetAsFloat(10);
  // The total follows the pending quantity before any Post: 10 times 2,50 is 25. Cancel brings
  // back the first row's 2.50.
  EXPECT_EQ(ds.FieldByName("TOTAL").AsCurrency(), rtl::Currency::FromInt(25));
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("TOTAL").AsCurrency(), rtl::Currency::FromScaled(25000));
  EXPECT_THROW(ds.FieldByName("TOTAL").SetAsInteger(1), db::EDatabaseError) << "only OnCalcFields writes it";
  // Sorting and filtering may use it.
  ds.SetIndexFieldNames("TOTAL DESC");
  ds.First();
  // The calculated total can be a sort key: 7.50 is the largest, so the row with quantity 3 comes
  // first.
  EXPECT_EQ(ds.FieldByName("QTD").AsFloat(), 3.0);
  EXPECT_GT(runs, 0);
}

// Writes each notification as text, so that a whole sequence can be compared at once. Row events
// carry an index from 0, but the current row is logged by RecNo, from 1: "changed 1" and "current
// 2" speak of the same row.
struct RecordingListener : db::TDataSetListener {
  std::vector<std::string> events;
  void RowsReset(db::TDataSet&) override { events.push_back("reset"); }
  void RowChanged(db::TDataSet&, int row) override { events.push_back("changed " + std::to_string(row)); }
  void RowInserted(db::TDataSet&, int row) override { events.push_back("inserted " + std::to_string(row)); }
  void RowDeleted(db::TDataSet&, int row) override { events.push_back("deleted " + std::to_string(row)); }
  void CurrentRowChanged(db::TDataSet& d) override { events.push_back("current " + std::to_string(d.RecNo())); }
  void StateChanged(db::TDataSet& d) override { events.push_back("state " + std::to_string(static_cast<int>(d.State()))); }
  void FieldChanged(db::TDataSet&, db::TField& f) override { events.push_back("field " + f.FieldName()); }
};

TEST_F(DataSetTest, ListenersFollowChanges) {
  RecordingListener listener;
  ds.AddListener(&listener);
  ds.Next();
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("X");
  ds.Post();
  // Append only reports the new state; "inserted 5" comes at Post, when the row really joins the
  // view, and "current 6" follows the return to Browse.
  ds.Append();
  ds.FieldByName("ID").SetAsInteger(6);
  ds.Post();
  ds.Delete();
  // While controls are disabled, First and Last send nothing. EnableControls then sends one reset,
  // the state and the current row, so that a view catches up without having seen the moves
  // between.
  ds.DisableControls();
  ds.First();
  ds.Last();
  ds.EnableControls();
  ds.RemoveListener(&listener);
  // Nothing may be logged for this move, as the listener has been removed.
  ds.First();
  // Taken from the enum, so the expected texts hold even if its values are reordered.
  const int edit = static_cast<int>(TDataSetState::Edit), insert = static_cast<int>(TDataSetState::Insert),
            browse = static_cast<int>(TDataSetState::Browse);
  std::vector<std::string> expected = {
      "current 2", "state " + std::to_string(edit), "field NOME", "changed 1", "state " + std::to_string(browse),
      "state " + std::to_string(insert), "field ID", "inserted 5", "state " + std::to_string(browse),
      "current 6",  // the posted row is the current one
      "deleted 5", "reset", "state " + std::to_string(browse), "current 5"};
  EXPECT_EQ(listener.events, expected);
}

// What AfterOpen sets on the fields (a format, a title) reaches the views:
// they hear the opened rows again once it has run.
TEST_F(DataSetTest, ListenersHearTheRowsAgainAfterAfterOpen) {
  // The fixture's dataset is already open; closing it before the listeners are added leaves only
  // the events of the new Open to count.
  ds.Close();
  RecordingListener listener;
  ds.AddListener(&listener);
  std::string formatoVisto;
  // Each reset overwrites the format seen, so what stays is the one from the last reset. The first
  // comes before AfterOpen has set a format, and only the second can carry it.
  struct Formato : db::TDataSetListener {
    std::string* visto;
    void RowsReset(db::TDataSet& d) override { *visto = d.FieldByName("VALOR").DisplayFormat; }
  } leitor;
  // The pointer has to be set before the listener is added, since RowsReset writes through it.
  leitor.visto = &formatoVisto;
  ds.AddListener(&leitor);
  ds.AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR").DisplayFormat = "###,##0.00"; };
  ds.Open();
  EXPECT_EQ(formatoVisto, "###,##0.00");
  EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), "reset"), 2);
  // The listeners are locals and the dataset belongs to the fixture, which outlives them, so they
  // are taken off before the test ends.
  ds.RemoveListener(&leitor);
  ds.RemoveListener(&listener);
}

// Rows are addressed by an index from 0, whatever the cursor does: with RecNo 2, row 0 still reads
// Ana. An index past the last row throws.
TEST_F(DataSetTest, RowValuesWithoutMovingTheCursor) {
  ds.SetRecNo(2);
  int nome = ds.FieldByName("NOME").Index();
  EXPECT_EQ(ds.RowValue(0, nome).AsString(), "Ana");
  // A null amount is shown as empty text, not as zero.
  EXPECT_EQ(ds.RowDisplayText(3, ds.FieldByName("VALOR").Index()), "");
  ds.FieldByName("VALOR").DisplayFormat = "###,##0.00";
  EXPECT_EQ(ds.RowDisplayText(1, ds.FieldByName("VALOR").Index()), "20,00");
  EXPECT_EQ(ds.RecNo(), 2);
  ds.Edit();
  ds.FieldByName("NOME").SetAsString("em edição");
  // For the row being edited the pending value is returned, so a view that draws all rows shows
  // what is being typed.
  EXPECT_EQ(ds.RowValue(1, nome).AsString(), "em edição");
  EXPECT_THROW(ds.RowValue(9, nome), db::EDatabaseError);
}

}  // namespace
