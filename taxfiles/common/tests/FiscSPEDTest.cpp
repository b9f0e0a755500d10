/*
 * Exercises the line emission, counting and mask rules of TFiscSPED and the index and ownership
 * rules of TRegistroList. Lines that reach a TestBlock, from EmitLine or from a hook, land in
 * Conteudo and are counted under the code found in their text. The counts live in the object, so
 * each test builds its own block.
 */
#include "taxfiles/common/FiscSPED.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/RegistroList.h"

namespace taxfiles {
namespace {

// Positions matter: the first argument of EmitLine goes with this order, 0 with X001 and 3 with
// X990.
constexpr std::string_view kCodes[] = {"X001", "X100", "X200", "X990"};

// A block with three record types and a closing record, to see the counting.
class TestBlock : public TFiscSPED {
public:
  TestBlock() : TFiscSPED(kCodes, 3) {
    Delimitador = "|";
    CurMascara = "#0.00";
  }
  using TFiscSPED::EmitHookLine;
  using TFiscSPED::EmitLine;
  using TFiscSPED::FieldMask;
  using TFiscSPED::RunHook;
};

std::vector<std::pair<std::string, int>> Pairs(const std::vector<TRecordCount>& counts) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& c : counts) out.emplace_back(c.REG, c.Count);
  return out;
}

TEST(FiscSPEDTest, CountsWhatIsWrittenByRecordCode) {
  TestBlock b;
  b.EmitLine(0, "|X001|0");
  b.EmitLine(1, "|X100|a");
  b.EmitLine(1, "");                 // emptied line: not written, not counted
  b.EmitLine(1, "|X200|changed");    // a line whose code changed counts as what it is
  b.EmitHookLine("|ZZZ|extra");      // unknown code from a hook
  b.EmitHookLine("|X100|from hook");
  b.EmitLine(3, "|X990|6");
  EXPECT_EQ(b.LinesWritten(), 6);
  EXPECT_EQ(b.Conteudo().size(), 6u);
  // Counts come out in table order, not in writing order. The unknown ZZZ is placed before the
  // closing X990.
  EXPECT_EQ(Pairs(b.RecordCounts()),
            (std::vector<std::pair<std::string, int>>{{"X001", 1}, {"X100", 2}, {"X200", 1}, {"ZZZ", 1}, {"X990", 1}}));
  b.ResetCounts();
  EXPECT_EQ(b.LinesWritten(), 0);
  EXPECT_TRUE(b.RecordCounts().empty());
}

TEST(FiscSPEDTest, HooksAddTheirTextAsALine) {
  TestBlock b;
  b.RunHook(nullptr);
  // A hook receives an empty string, and leaving it empty adds no line.
  b.RunHook([](std::string& line) { EXPECT_TRUE(line.empty()); });
  b.RunHook([](std::string& line) { line = "|X200|hook"; });
  EXPECT_EQ(b.Conteudo(), (std::vector<std::string>{"|X200|hook|"}));
  EXPECT_EQ(b.LinesWritten(), 1);
}

TEST(FiscSPEDTest, FieldMaskFollowsTheLayoutDecimals) {
  TestBlock b;
  EXPECT_EQ(b.FieldMask(2), "#0.00");
  EXPECT_EQ(b.FieldMask(5), "#0.00000");
  EXPECT_EQ(b.FieldMask(0), "#0");
  EXPECT_EQ(b.LFill(1.234567, 0, 5, false, '0', b.FieldMask(5)), "|1,23457");
  // With "#" the decimals are implied, so there is no mask to widen and the result is empty.
  b.CurMascara = "#";
  EXPECT_EQ(b.FieldMask(5), "");
}

TEST(FiscSPEDTest, LimpaRegistrosClearsTheLines) {
  TestBlock b;
  b.EmitLine(0, "|X001|1");
  b.LimpaRegistros();
  EXPECT_TRUE(b.Conteudo().empty());
}

class Item : public TRegistro {
public:
  std::string code;
};

TEST(RegistroListTest, OwningListWithIndexErrors) {
  TRegistroList<Item> list;
  EXPECT_THROW(list.Last(), EListError);
  list.New()->code = "a";
  list.New()->code = "b";
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Last()->code, "b");
  EXPECT_EQ(list[0]->code, "a");
  auto replacement = std::make_unique<Item>();
  replacement->code = "c";
  list.SetItem(0, std::move(replacement));
  EXPECT_EQ(list.GetItem(0)->code, "c");
  // Two items make 0 and 1 the valid indexes, so both 2 and -1 throw.
  EXPECT_THROW(list.GetItem(2), EListError);
  EXPECT_THROW(list.SetItem(-1, std::make_unique<Item>()), EListError);
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

}  // namespace
}  // namespace taxfiles
