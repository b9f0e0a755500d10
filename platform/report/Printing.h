#pragma once
// Prepared reports on a printer, through the program's installed screens
// (ScreenOutput.h).

#include <string>

#include "platform/report/PreparedReport.h"

namespace report {

struct TPrintOptions {
  std::string PrinterName;  // empty: the system's default printer
  int Copies = 1;
  // The print dialog (through ui::ShowModal) lets the user choose the
  // printer, pages and copies; it needs the program's QApplication.
  bool ShowDialog = false;
  // Print to this file (PDF) instead of a printer.
  std::string OutputFile;
  std::string DocumentName;  // the job's name in the printer queue
};

// False when the user cancelled the print dialog. Raises EReportError when
// the printer does not exist or cannot start, or no screens are installed.
bool PrintReport(const TPreparedReport& report, const TPrintOptions& options);

}  // namespace report
