// The client dataset's own file format and the copy of another dataset.
#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <fstream>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DatabaseError.h"
#include "tests/TestSupport.h"

using db::TClientDataSet;
using db::TFieldType;
using rtl::Variant;

namespace {

// A profile list with every field type and a row of nulls.
void Fill(TClientDataSet& ds) {
  // The last argument makes EMPRESA required, so both rows below set it.
  ds.FieldDefs().Add("EMPRESA", TFieldType::String, 100, true);
  ds.FieldDefs().Add("OBS", TFieldType::Memo);
  ds.FieldDefs().Add("CODIGO", TFieldType::Integer);
  ds.FieldDefs().Add("TAXA", TFieldType::Float);
  ds.FieldDefs().Add("SALDO", TFieldType::Currency);
  ds.FieldDefs().Add("DATA", TFieldType::Date);
  ds.FieldDefs().Add("HORA", TFieldType::Time);
  ds.FieldDefs().Add("MOMENTO", TFieldType::DateTime);
  ds.FieldDefs().Add("ATIVO", TFieldType::Boolean);
  ds.FieldDefs().Add("FOTO", TFieldType::Blob);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("EMPRESA").SetAsString("Posto São João 'Ltda' 100%");
  // 70000 characters do not fit a 16-bit length.
  ds.FieldByName("OBS").SetAsString(std::string(70000, 'x'));
  // One beyond 2^53 in magnitude, so a detour through a double would change it to
  // -9007199254740992.
  ds.FieldByName("CODIGO").SetAsInteger(-9007199254740993LL);
  ds.FieldByName("TAXA").SetAsFloat(0.1);
  ds.FieldByName("SALDO").SetAsCurrency(rtl::Currency::FromScaled(-12345678901234));
  ds.FieldByName("DATA").SetAsDateTime(rtl::TDateTime::EncodeDate(2024, 2, 29));
  ds.FieldByName("HORA").SetAsDateTime(rtl::TDateTime::EncodeTime(23, 59, 58));
  // Day 0 of TDateTime at noon: the value is 0.5, so its date part is zero and yet the field is
  // not null.
  ds.FieldByName("MOMENTO").SetAsDateTime(rtl::TDateTime::EncodeDateTime(1899, 12, 30, 12, 0, 0));
  ds.FieldByName("ATIVO").SetAsBoolean(true);
  // Zero bytes at both ends would be lost by code that treats the blob as a C string.
  ds.FieldByName("FOTO").SetAsBlob(rtl::Blob{0, 1, 2, 255, 0});
  ds.Post();
  // Just the required field is set, which leaves nine nulls to store.
  ds.Append();
  ds.FieldByName("EMPRESA").SetAsString("Só nulos");
  ds.Post();
}

// Each test gets a fixture, and so a directory, of its own. `dir` must be declared before `file`,
// whose initializer uses it.
class ClientDataSetFile : public ::testing::Test {
protected:
  testing_support::TempDir dir;
  std::string file = dir.File("alias.db");
};

TEST_F(ClientDataSetFile, RoundTripKeepsStructureTypesAndNulls) {
  TClientDataSet saved("cdsAlias");
  Fill(saved);
  saved.SaveToFile(file);
  // The temporary name next to the target must be gone once the save is done.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

  TClientDataSet loaded("cdsAlias");
  loaded.LoadFromFile(file);
  ASSERT_EQ(loaded.FieldCount(), saved.FieldCount());
  for (int i = 0; i < saved.FieldCount(); ++i) {
    EXPECT_EQ(loaded.Fields(i).FieldName(), saved.Fields(i).FieldName());
    EXPECT_EQ(loaded.Fields(i).DataType(), saved.Fields(i).DataType());
    EXPECT_EQ(loaded.Fields(i).Size(), saved.Fields(i).Size());
  }
  // The loop above does not compare Required, so it is checked on the definition.
  EXPECT_TRUE(loaded.FieldDefs()[0].Required);
  ASSERT_EQ(loaded.RecordCount(), 2);
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < saved.FieldCount(); ++i)
      EXPECT_EQ(loaded.RowValue(row, i), saved.RowValue(row, i)) << row << " " << saved.Fields(i).FieldName();
  // Moves to the row of nulls: a null must not come back as 0 or as an empty blob.
  loaded.Last();
  EXPECT_TRUE(loaded.FieldByName("SALDO").IsNull());
  EXPECT_TRUE(loaded.FieldByName("FOTO").IsNull());
}

// With no rows there is just the structure to store, and loading it must still open the dataset.
TEST_F(ClientDataSetFile, EmptyListRoundTrips) {
  TClientDataSet saved;
  saved.FieldDefs().Add("EMPRESA", TFieldType::String, 100);
  saved.CreateDataSet();
  saved.SaveToFile(file);
  TClientDataSet loaded;
  loaded.LoadFromFile(file);
  EXPECT_TRUE(loaded.Active());
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_EQ(loaded.FieldByName("EMPRESA").Size(), 100);
}

// Loads unusable contents, most of them made from a good file, into a dataset that already holds a
// row. Each load has to throw, name the file and leave that row alone, so a reader that filled the
// target while still checking would fail here.
TEST_F(ClientDataSetFile, DamagedOrForeignFilesAreRefusedWhole) {
  TClientDataSet saved;
  Fill(saved);
  saved.SaveToFile(file);
  std::string good = testing_support::ReadFile(file);

  std::string flipped = good;
  // One bit changes and the length stays, so a check of the size alone would miss it.
  flipped[flipped.size() / 2] ^= 0x20;
  std::string wrongVersion = good;
  wrongVersion[8] = 9;
  const std::pair<const char*, std::string> bad[] = {
      {"empty", ""},
      {"foreign", "SQLite format 3\0 this is not ours at all"},
      {"truncated header", good.substr(0, 12)},
      {"truncated rows", good.substr(0, good.size() - 40)},
      {"one byte missing", good.substr(0, good.size() - 1)},
      {"bit flipped", flipped},
      {"unknown version", wrongVersion},
      {"trailing data", good + "x"},
  };
  for (const auto& [what, content] : bad) {
    testing_support::WriteFile(file, content);
    // The dataset already holds a list: a refused file must not touch it.
    TClientDataSet target;
    target.FieldDefs().Add("EMPRESA", TFieldType::String, 100);
    target.CreateDataSet();
    target.Append();
    target.FieldByName("EMPRESA").SetAsString("anterior");
    target.Post();
    try {
      target.LoadFromFile(file);
      ADD_FAILURE() << what << " was loaded";
    } catch (const db::EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << what;
    }
    EXPECT_EQ(target.RecordCount(), 1) << what;
    EXPECT_EQ(target.FieldByName("EMPRESA").AsString(), "anterior") << what;
  }
  EXPECT_THROW(TClientDataSet().LoadFromFile(dir.File("missing.db")), db::EDatabaseError);
}

TEST_F(ClientDataSetFile, SavingIntoAMissingFolderFailsClearly) {
  TClientDataSet saved;
  Fill(saved);
  EXPECT_THROW(saved.SaveToFile(dir.File("no/such/folder/alias.db")), db::EDatabaseError);
}

TEST_F(ClientDataSetFile, AFailedSaveKeepsItsReasonAndTheOldFile) {
  TClientDataSet saved;
  Fill(saved);
  const std::string file = dir.File("dados.db");
  testing_support::WriteFile(file, "anterior");
  // Set after the old file is written. OBS alone has 70000 characters against these 16 bytes, so
  // the save is expected to fail and to leave "anterior" in place.
  testing_support::FileSizeLimit discoCheio(16);
  try {
    saved.SaveToFile(file);
    FAIL() << "saved past the limit";
  } catch (const db::EDatabaseError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_NE(message.find("o arquivo excede o tamanho que o disco permite"), std::string::npos) << message;
  }
  EXPECT_EQ(testing_support::ReadFile(file), "anterior");
}

TEST(ClientDataSet, EmptyDataSetAndCopyDataSet) {
  TClientDataSet source("origem");
  Fill(source);
  // Hides the row of nulls, whose CODIGO is null, so one of the two rows stays visible.
  source.SetFilter([](const db::TDataSet& d) { return !d.FieldByName("CODIGO").IsNull(); });
  source.SetFiltered(true);

  TClientDataSet copy("copia");
  copy.CopyDataSet(source);  // closed: takes the structure
  EXPECT_EQ(copy.FieldCount(), source.FieldCount());
  EXPECT_EQ(copy.RecordCount(), 1) << "only the rows the filter shows";
  EXPECT_EQ(copy.FieldByName("SALDO").AsCurrency(), source.FieldByName("SALDO").AsCurrency());

  // An open dataset keeps its own fields, matched by name.
  TClientDataSet narrow;
  // CODIGO is text here and an integer in the source, so the copy has to convert it. EXTRA has no
  // counterpart there and stays null.
  narrow.FieldDefs().Add("CODIGO", TFieldType::String, 30);
  narrow.FieldDefs().Add("EXTRA", TFieldType::Integer);
  narrow.CreateDataSet();
  narrow.CopyDataSet(source);
  // A second copy adds to the first instead of replacing it: one visible row each time gives 2.
  narrow.CopyDataSet(source);
  EXPECT_EQ(narrow.RecordCount(), 2);
  EXPECT_EQ(narrow.FieldByName("CODIGO").AsString(), "-9007199254740993");
  EXPECT_TRUE(narrow.FieldByName("EXTRA").IsNull());

  narrow.EmptyDataSet();
  EXPECT_TRUE(narrow.Active());
  EXPECT_TRUE(narrow.IsEmpty());
  // A dataset cannot be its own source, and the refusal is expected even though narrow is empty by
  // now.
  EXPECT_THROW(narrow.CopyDataSet(narrow), db::EDatabaseError);
}

}  // namespace
