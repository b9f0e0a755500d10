/*
 * Reads a written SPED file back and reports to GoogleTest whatever breaks its rules.
 * SpedFileLines() gives the lines and SpedFields() cuts each one into fields, with the record code
 * at index 0; the checks and SpedRecords() all build on that split. The frame, field count and
 * order checks are independent of each other and take the same lines, while the tables give the
 * expected counts and decimals per record. Most failures are non-fatal, so one run can show
 * several.
 */
#include "tests/sped/SpedFileCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "platform/rtl/Strings.h"
#include "tests/TestSupport.h"

namespace testing_support {

// A last piece without CR LF is reported and left out of the result, so callers get only complete
// lines.
std::vector<std::string> SpedFileLines(const std::string& file) {
  const std::string text = rtl::Latin1ToUtf8(ReadFile(file));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Starts after the opening bar and closes a field at each later bar, so "|A||C|" gives "A", "" and
// "C". Text after the last bar is dropped, and a line shorter than two characters gives no fields.
std::vector<std::string> SpedFields(const std::string& line) {
  std::vector<std::string> out;
  if (line.size() < 2) return out;
  std::size_t start = 1;
  while (start < line.size()) {
    const std::size_t end = line.find('|', start);
    if (end == std::string::npos) break;
    out.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Looks in the folder of `file`, which must therefore carry a path to an existing folder. Several
// matches are also a failure, though the first one found is still returned.
std::string SpedFileInProgress(const std::string& file) {
  const std::filesystem::path path(file);
  const std::string prefix = path.filename().string() + ".tmp";
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path().string());
  EXPECT_EQ(found.size(), 1u) << "files being written in place of " << file;
  return found.empty() ? std::string() : found.front();
}

// The ASSERT lines return from this function at the first line too short or without fields, so the
// checks after them may index f[0] freely. The others record a failure and go on.
void CheckSpedFrame(const std::vector<std::string>& lines) {
  std::map<std::string, int> present;
  std::map<std::string, int> listed;
  int blockLines = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.front(), '|') << line;
    EXPECT_EQ(line.back(), '|') << line;
    const auto f = SpedFields(line);
    ASSERT_FALSE(f.empty()) << line;
    const std::string& reg = f[0];
    ++present[reg];
    // Counted before the closing record is examined, because an x990 record counts itself: 0000,
    // 0001 and 0990 make 3. The count restarts only there, so a missing closing record makes the
    // next block's total fail.
    ++blockLines;
    if (reg.size() == 4 && reg.substr(1) == "990") {
      // 9990 also counts the 9999 line that follows it.
      EXPECT_EQ(std::stoi(f.at(1)), reg == "9990" ? blockLines + 1 : blockLines) << reg;
      blockLines = 0;
    }
    if (reg == "9900") {
      EXPECT_EQ(listed.count(f.at(1)), 0u) << "9900 lists " << f.at(1) << " twice";
      listed[f.at(1)] = std::stoi(f.at(2));
    }
    if (reg == "9999") {
      EXPECT_EQ(i, lines.size() - 1);
      EXPECT_EQ(std::stoi(f.at(1)), static_cast<int>(lines.size()));
    }
  }
  // Compares types and quantities both ways: a type present but not listed fails, as does one
  // listed but absent. The 9900 lines must also list 9900 itself, 9990 and 9999.
  EXPECT_EQ(listed, present);
}

const std::map<std::string, int>& EfdIcmsIpiFieldCounts() {
  static const std::map<std::string, int> counts = {
      {"0000", 15}, {"0001", 2}, {"0005", 10}, {"0100", 14}, {"0150", 13}, {"0190", 3}, {"0200", 13},
      {"0206", 2},  {"0220", 4}, {"0500", 7},  {"0990", 2},  {"B001", 2},  {"B990", 2}, {"C001", 2},
      {"C100", 29}, {"C170", 38}, {"C171", 3}, {"C190", 12}, {"C191", 4},  {"C990", 2}, {"D001", 2},
      {"D990", 2},  {"E001", 2}, {"E100", 3},  {"E110", 15}, {"E990", 2},  {"G001", 2}, {"G990", 2},
      {"H001", 2},  {"H005", 4}, {"H010", 11}, {"H020", 4},  {"H990", 2},  {"K001", 2}, {"K990", 2},
      {"1001", 2},  {"1010", 14}, {"1300", 11}, {"1310", 10}, {"1320", 11}, {"1350", 5}, {"1360", 3},
      {"1370", 4},  {"1601", 6}, {"1990", 2},  {"9001", 2},  {"9900", 3},  {"9990", 2}, {"9999", 2},
  };
  return counts;
}

// Both tables are static, so the returned reference stays valid for the whole run.
const std::map<std::string, int>& EfdIcmsIpiFieldCounts(std::string_view versao) {
  // Layout 020 adds CAP_TANQUE to 1310; 019 changes no record a station files.
  static const std::map<std::string, int> desde020 = [] {
    auto counts = EfdIcmsIpiFieldCounts();
    counts["1310"] = 11;
    return counts;
  }();
  // Text comparison orders the versions correctly because they are three digits with leading
  // zeros: "018" and "019" sort before "020".
  return versao >= "020" ? desde020 : EfdIcmsIpiFieldCounts();
}

void CheckSpedFieldCounts(const std::vector<std::string>& lines, const std::map<std::string, int>& counts) {
  for (const auto& line : lines) {
    const auto f = SpedFields(line);
    // A line without fields is skipped here; CheckSpedFrame() is the one that reports it.
    if (f.empty()) continue;
    const auto it = counts.find(f[0]);
    if (it == counts.end()) {
      ADD_FAILURE() << "record without a known layout: " << line;
      continue;
    }
    EXPECT_EQ(static_cast<int>(f.size()), it->second) << line;
  }
}

// Positions are indexes into SpedFields(), where 0 is the record code, so {"H010", 3} is the third
// field after the code.
const SpedDecimals& EfdIcmsIpiOwnDecimals() {
  static const SpedDecimals own = [] {
    SpedDecimals d = {
        {{"0220", 2}, 6}, {{"C170", 4}, 5}, {{"C170", 26}, 4}, {{"C170", 27}, 3}, {{"C170", 32}, 4}, {{"C170", 28}, 4}, {{"C170", 33}, 3},
        {{"C170", 34}, 4}, {{"C171", 2}, 3}, {{"H010", 3}, 3}, {{"H010", 4}, 6},
    };
    // The fuel book's volumes and nozzle readings, in litres to the millilitre.
    for (int i = 3; i <= 10; ++i) d[{"1300", i}] = 3;
    for (int i = 2; i <= 9; ++i) d[{"1310", i}] = 3;
    for (int i = 7; i <= 10; ++i) d[{"1320", i}] = 3;
    return d;
  }();
  return own;
}

void CheckSpedOrderAndDecimals(const std::vector<std::string>& lines, const std::string& order, int decimals,
                               const SpedDecimals& own) {
  std::size_t block = 0;
  for (const auto& line : lines) {
    const auto f = SpedFields(line);
    if (f.empty() || f[0].empty()) continue;
    const std::size_t position = order.find(f[0][0]);
    EXPECT_NE(position, std::string::npos) << line;
    EXPECT_GE(position, block) << "block out of order: " << line;
    // `block` only moves forward: with order "0BC", a B line after a C line has position 1 against
    // 2 and fails. A letter missing from `order` is reported once and leaves `block` alone, so it
    // does not upset the lines after it.
    if (position != std::string::npos) block = std::max(block, position);
    for (std::size_t i = 1; i < f.size(); ++i) {
      const std::string& v = f[i];
      // A number: digits with at most one separator (account codes such as
      // "1.1.3.01" are texts).
      const auto separators = std::count_if(v.begin(), v.end(), [](char c) { return c == '.' || c == ','; });
      // One separator at most keeps "12.50" a number, so that its decimal point is caught below.
      const bool number = !v.empty() && separators <= 1 &&
                          v.find_first_not_of("-0123456789.,") == std::string::npos &&
                          v.find_first_of("0123456789") != std::string::npos;
      if (!number) continue;
      EXPECT_EQ(v.find('.'), std::string::npos) << "decimal point in field " << i << ": " << line;
      const std::size_t comma = v.find(',');
      // Only values with a comma have their decimals counted, so whole numbers, dates and codes
      // pass. For "1234,56" the size 7 less comma index 4 less 1 gives 2.
      if (comma != std::string::npos) {
        const auto field = own.find({f[0], static_cast<int>(i)});
        EXPECT_EQ(static_cast<int>(v.size() - comma - 1), field == own.end() ? decimals : field->second)
            << "decimals of field " << i << ": " << line;
      }
    }
  }
}

// The comma becomes a point because std::stod expects one in the C locale; text that is no number
// makes it throw.
double SpedNumber(const std::string& field) {
  if (field.empty()) return 0.0;
  std::string v = field;
  for (char& c : v)
    if (c == ',') c = '.';
  return std::stod(v);
}

std::vector<std::vector<std::string>> SpedRecords(const std::vector<std::string>& lines, const std::string& reg) {
  std::vector<std::vector<std::string>> out;
  for (const auto& line : lines) {
    auto f = SpedFields(line);
    if (!f.empty() && f[0] == reg) out.push_back(std::move(f));
  }
  return out;
}

}  // namespace testing_support
