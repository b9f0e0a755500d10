/*
 * Checks generated SEF II lines against two hand-written tables: how many fields a record has, and
 * which of its fields are amounts with how many decimals. CheckLayout splits each line with
 * Fields, finds both entries by the record code in field 0, then tests the fields one by one. The
 * tables are function-local statics, built on first use and shared by later calls.
 */
#include "taxfiles/sef/tests/SefTestSupport.h"

#include <regex>

#include <gtest/gtest.h>

#include "tests/sped/SpedFileCheck.h"

namespace taxfiles::sef {

std::vector<std::string> Fields(const std::string& line) { return testing_support::SpedFields(line); }

const std::map<std::string, int>& FieldCounts() {
  static const std::map<std::string, int> kCounts = {
      {"0000", 20}, {"0001", 2},  {"0005", 14}, {"0025", 3},  {"0030", 18}, {"0100", 18}, {"0150", 13},
      {"0200", 5},  {"0400", 4},  {"0990", 2},  {"C001", 2},  {"C020", 28}, {"C300", 21}, {"C990", 2},
      {"E001", 2},  {"E020", 30}, {"E025", 17}, {"E060", 23}, {"E065", 6},  {"E990", 2},  {"F001", 2},
      {"F200", 4},  {"F205", 6},  {"F210", 3},  {"F215", 12}, {"F220", 8},  {"F225", 15}, {"F230", 6},
      {"F990", 2},  {"H001", 2},  {"H020", 12}, {"H030", 16}, {"H040", 3},  {"H050", 3},  {"H060", 3},
      {"H990", 2},  {"9001", 2},  {"9900", 3},  {"9990", 2},  {"9999", 2}};
  return kCounts;
}

namespace {

// Both ends are included: Range(4, 5, 3) gives {4, 3} and {5, 3}, and Range(2, 2, 2) gives the
// single pair {2, 2}.
std::vector<std::pair<int, int>> Range(int first, int last, int decimals) {
  std::vector<std::pair<int, int>> out;
  for (int i = first; i <= last; ++i) out.emplace_back(i, decimals);
  return out;
}

std::vector<std::pair<int, int>> Join(std::initializer_list<std::vector<std::pair<int, int>>> parts) {
  std::vector<std::pair<int, int>> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

const std::map<std::string, std::vector<std::pair<int, int>>>& AmountFields() {
  static const std::map<std::string, std::vector<std::pair<int, int>>> kAmounts = {
      {"C020", Range(13, 26, 2)},
      {"C300", Join({Range(4, 5, 3), Range(6, 8, 2), Range(12, 20, 2)})},
      {"E020", Range(15, 28, 2)},
      {"E025", Join({Range(1, 2, 2), Range(4, 14, 2)})},
      {"E060", Range(9, 21, 2)},
      {"E065", Range(2, 4, 2)},
      {"F215", Join({Range(3, 10, 3), Range(11, 11, 2)})},
      {"F220", Range(2, 7, 3)},
      {"F225", Join({Range(10, 12, 2), Range(13, 13, 3)})},
      {"F230", Join({Range(3, 4, 3), Range(5, 5, 2)})},
      {"H020", Range(3, 9, 2)},
      {"H030", Range(7, 14, 2)},
      {"H040", Range(2, 2, 2)},
      {"H050", Range(2, 2, 2)},
      {"H060", Range(2, 2, 2)}};
  return kAmounts;
}

// The ASSERT lines return from this function, so an empty split or an unknown record code leaves
// the remaining lines unchecked. The EXPECT lines record a failure and go on.
void CheckLayout(const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    const auto f = Fields(line);
    ASSERT_FALSE(f.empty()) << line;
    const auto count = FieldCounts().find(f[0]);
    ASSERT_NE(count, FieldCounts().end()) << "unknown record " << f[0];
    EXPECT_EQ(static_cast<int>(f.size()), count->second) << line;
    std::map<int, int> amounts;
    // A record with no entry keeps the map empty, so all its fields are held to the no-comma rule
    // below.
    if (const auto a = AmountFields().find(f[0]); a != AmountFields().end())
      amounts.insert(a->second.begin(), a->second.end());
    for (int i = 0; i < static_cast<int>(f.size()); ++i) {
      const auto amount = amounts.find(i);
      if (amount == amounts.end()) {
        EXPECT_EQ(f[i].find(','), std::string::npos) << "field " << i << " of " << line;
        continue;
      }
      // An amount may be left blank; only one that is written must have the right form.
      if (f[i].empty()) continue;
      // With 2 decimals, "-5,00" passes while "5,0" and "1.234,00" fail, since regex_match must
      // cover the whole field.
      const std::regex number("-?[0-9]+,[0-9]{" + std::to_string(amount->second) + "}");
      EXPECT_TRUE(std::regex_match(f[i], number)) << "field " << i << " of " << line;
    }
  }
}

}  // namespace taxfiles::sef
