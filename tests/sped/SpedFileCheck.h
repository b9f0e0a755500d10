#pragma once
// Reads a SPED text file back and checks it against itself, independently of
// the writer: every line between "|" delimiters and ended by CR LF, the count
// of each block's closing record (x990), the 9900 list against the record
// types really present, and 9999 against the number of lines.

#include <string>
#include <vector>

namespace testing_support {

// The lines of a Latin-1 file ended by CR LF, as UTF-8 text (a line without
// CR LF is a failure).
std::vector<std::string> SpedFileLines(const std::string& file);
// The fields of a line |A|B|C| (A, B, C).
std::vector<std::string> SpedFields(const std::string& line);
// Adds a failure for every rule of the frame the lines break.
void CheckSpedFrame(const std::vector<std::string>& lines);

}  // namespace testing_support
