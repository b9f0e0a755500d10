#pragma once
// A dataset as an XLSX workbook: a header row with the visible fields'
// labels, then one row per record with typed cells: numbers as numbers,
// money with two decimals ("#,##0.00"), dates as dates ("dd/mm/yyyy", with
// the time when there is one), booleans as booleans, texts as texts.

#include <string>

#include "platform/report/DataSource.h"

namespace report {

struct TXlsxOptions {
  std::string SheetName = "Dados";
  std::string Title;
  std::string Author;
};

// Reads the source from its first row. Replaces the file only when the
// whole workbook was written; raises EReportError with the reason otherwise.
void ExportXlsx(TDataSource& source, const std::string& fileName, const TXlsxOptions& options = {});

}  // namespace report
