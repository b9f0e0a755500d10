#include "tests/sped/SpedFileCheck.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/rtl/Strings.h"
#include "tests/TestSupport.h"

namespace testing_support {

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
  EXPECT_EQ(listed, present);
}

}  // namespace testing_support
