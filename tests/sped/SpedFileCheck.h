#pragma once
// Reads a SPED text file back and checks it against itself, independently of
// the writer: every line between "|" delimiters and ended by CR LF, the count
// of each block's closing record (x990), the 9900 list against the record
// types really present, and 9999 against the number of lines.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The lines of a Latin-1 file ended by CR LF, as UTF-8 text (a line without
// CR LF is a failure).
std::vector<std::string> SpedFileLines(const std::string& file);
// The fields of a line |A|B|C| (A, B, C).
std::vector<std::string> SpedFields(const std::string& line);
// The file a writer is still writing in place of `file` (its one temporary
// sibling "<file>.tmp<pid>_<n>"); a failure and "" when there is none.
std::string SpedFileInProgress(const std::string& file);
// Adds a failure for every rule of the frame the lines break.
void CheckSpedFrame(const std::vector<std::string>& lines);

// The number of fields (the record code included) of the EFD ICMS/IPI
// records of layout 018 that a station's file holds, as the official guide
// lists them.
const std::map<std::string, int>& EfdIcmsIpiFieldCounts();
// The same for a file of layout `versao` ("018", "020").
const std::map<std::string, int>& EfdIcmsIpiFieldCounts(std::string_view versao);
// Adds a failure for every line whose record has another number of fields
// than `counts` gives, and for every record `counts` does not know.
void CheckSpedFieldCounts(const std::vector<std::string>& lines, const std::map<std::string, int>& counts);
// Fields written with their own decimals rather than the file's number mask:
// (record, field position) → decimals. Those of EFD ICMS/IPI layout 018.
using SpedDecimals = std::map<std::pair<std::string, int>, int>;
const SpedDecimals& EfdIcmsIpiOwnDecimals();
// Adds a failure for every block out of the file's order (`order` lists the
// blocks, e.g. "0BCDEGHK19") and every number with a decimal point or with
// other than its decimals after the decimal comma (`decimals`, or the field's
// own in `own`).
void CheckSpedOrderAndDecimals(const std::vector<std::string>& lines, const std::string& order, int decimals,
                               const SpedDecimals& own = {});

// A number of a field ("1234,56"; empty is 0).
double SpedNumber(const std::string& field);
// The fields of every line of the record `reg`, in file order.
std::vector<std::vector<std::string>> SpedRecords(const std::vector<std::string>& lines, const std::string& reg);

}  // namespace testing_support
