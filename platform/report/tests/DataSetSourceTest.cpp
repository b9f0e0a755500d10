// A db::TDataSet read through the report adapter, and a report over it.
#include "platform/report/DataSetSource.h"

#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/tests/ReportTestSupport.h"

namespace {

using rtl::Variant;

// Gives each test an open dataset with three rows. They are appended in the ID order 3, 1, 2, so a
// test can tell insertion order from index order.
class DataSetSource : public ::testing::Test {
protected:
  void SetUp() override {
    cds.FieldDefs().Add("ID", db::TFieldType::Integer);
    cds.FieldDefs().Add("NOME", db::TFieldType::String, 60);
    cds.FieldDefs().Add("VALOR", db::TFieldType::Currency);
    cds.FieldDefs().Add("DATA", db::TFieldType::Date);
    cds.CreateDataSet();
    Add(3, "Gasolina Comum", 5.89, 2024, 1, 5);
    Add(1, "Diesel S10", 6.19, 2024, 1, 6);
    Add(2, "Etanol", 3.99, 2024, 1, 7);
    cds.FieldByName("VALOR").DisplayLabel = "Valor (R$)";
    // A hidden field and a label that differs from its field name let the tests see that the
    // adapter passes both on.
    cds.FieldByName("ID").Visible = false;
  }

  void Add(int id, const std::string& nome, double valor, int y, int m, int d) {
    cds.Append();
    cds.FieldByName("ID").SetAsInteger(id);
    cds.FieldByName("NOME").SetAsString(nome);
    cds.FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromDouble(valor));
    cds.FieldByName("DATA").SetAsDateTime(rtl::TDateTime::EncodeDate(y, m, d));
    cds.Post();
  }

  db::TClientDataSet cds{"sqlRelatorio"};
};

TEST_F(DataSetSource, ReadsTheCurrentViewWithoutMovingTheCursor) {
  // The index turns the order into IDs 1, 2, 3, and Last() leaves the cursor on record 3, the
  // position that must survive the reading.
  cds.SetIndexFieldNames("ID");
  cds.Last();
  int scrolls = 0;
  // Hooked up after Last(), so that move is not counted and a single scroll caused by the source
  // would show.
  cds.AfterScroll = [&](db::TDataSet&) { ++scrolls; };

  report::TDataSetSource source(cds);
  ASSERT_EQ(source.FieldCount(), 4);
  EXPECT_EQ(source.FieldIndex("valor"), 2);
  EXPECT_EQ(source.FieldLabel(2), "Valor (R$)");
  EXPECT_FALSE(source.FieldVisible(0));
  std::vector<std::string> names;
  for (source.First(); !source.Eof(); source.Next()) names.push_back(source.FieldValue("NOME").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"Diesel S10", "Etanol", "Gasolina Comum"}));
  EXPECT_EQ(cds.RecNo(), 3);
  EXPECT_EQ(scrolls, 0);
  // The loop above left the source at its end.
  EXPECT_TRUE(source.Value(0).IsNull()) << "past the end reads null";
}

TEST_F(DataSetSource, ClosedDataSetIsAnEmptyReport) {
  // The source is built while the dataset is open and is not rebuilt after Close(), so it has to
  // look at the dataset's state each time it is asked.
  report::TDataSetSource source(cds);
  report::TReport rep;
  rep.AddDataSet("sqlRelatorio", source);
  rep.AddSection("sqlRelatorio");
  EXPECT_FALSE(rep.IsEmpty());
  cds.Close();
  EXPECT_TRUE(rep.IsEmpty());
  EXPECT_EQ(source.FieldCount(), 0);
}

TEST_F(DataSetSource, ReportOverTheDataSet) {
  report::TReport rep;
  // Here the report takes ownership of the source; the test above passes a reference and keeps it.
  rep.AddDataSet("sqlRelatorio", std::make_unique<report::TDataSetSource>(cds));
  auto& section = rep.AddSection("sqlRelatorio");
  section.Detail.Height = 5;
  section.Detail.AddExpression({0, 0, 190, 5},
                               "NOME + ' ' + FormatDateTime('dd/mm', DATA) + ' ' + FormatFloat('0.00', VALOR)");
  rep.Summary.Height = 5;
  // 5.89 + 6.19 + 3.99 = 16.07. No index is set, so the rows print in the order they were
  // appended.
  rep.Summary.AddExpression({0, 0, 100, 5}, "Sum(VALOR)", "###,###,##0.00");
  const auto lines = report_test::PageLines(rep.Prepare().Pages[0]);
  EXPECT_EQ(lines, (std::vector<std::string>{"Gasolina Comum 05/01 5,89", "Diesel S10 06/01 6,19", "Etanol 07/01 3,99",
                                             "16,07"}));
}

}  // namespace
