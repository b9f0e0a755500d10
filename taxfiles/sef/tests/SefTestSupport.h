#pragma once
// Blocks set up as the SEF II component sets them, and the record layout of
// the official SEF II file (field count of each record, decimals of its
// amounts), written down independently of the layout table.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "taxfiles/common/FiscSPED.h"
#include "taxfiles/sef/FiscSEF2Exception.h"

namespace taxfiles::sef {

inline void PrepareBlock(taxfiles::TFiscSPED& bloco) {
  bloco.Delimitador = "|";
  bloco.CurMascara = "#0.00";
  bloco.TrimString = true;
  bloco.DT_INI = rtl::TDateTime::EncodeDate(2024, 3, 1);
  bloco.DT_FIN = bloco.DT_INI.EndOfMonth();
}

// The fields of a line |A|B|C| (A, B, C).
std::vector<std::string> Fields(const std::string& line);

// Fields per record, the record code included.
const std::map<std::string, int>& FieldCounts();

// Amount fields of each record: (index in the line, the record code being 0;
// decimals). Every other field holds no decimal comma.
const std::map<std::string, std::vector<std::pair<int, int>>>& AmountFields();

// Adds a failure unless `action` raises the writer's exception with `message`.
template <class Action>
void ExpectRaises(Action action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no exception; expected: " << message;
  } catch (const EFiscSEF2Exception& e) {
    EXPECT_EQ(e.what(), message);
  }
}

// Adds a failure for every line whose field count or amounts break the layout.
void CheckLayout(const std::vector<std::string>& lines);

}  // namespace taxfiles::sef
