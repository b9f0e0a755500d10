#pragma once
// The phones of a spreadsheet of recipients: the cells of column A of the
// worksheet "Plan1" of an XLSX workbook, from row 1 down to the first empty
// cell, as text (a number without its decimal part when it has none).

#include <string>
#include <vector>

namespace finance {

// Raises std::runtime_error when the file cannot be read as a workbook or
// has no worksheet "Plan1".
std::vector<std::string> LerColunaA(const std::string& arquivo, const std::string& planilha = "Plan1");

}  // namespace finance
