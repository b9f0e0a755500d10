#pragma once
// The report engine's screen output: the preview window and the system's
// printers with their print dialog. Needs the program's QApplication.

#include "platform/report/Preview.h"
#include "platform/report/Printing.h"

namespace report {

// Makes them the output of ShowPreview and PrintReport (ScreenOutput.h). The
// program installs them at its start, before its first screen.
void InstallReportScreens();

// The modal preview window (ShowPreview once installed).
void ShowPreviewWindow(const TPreparedReport& report, const TPreviewOptions& options);
// The printer (PrintReport once installed).
bool PrintOnPrinter(const TPreparedReport& report, const TPrintOptions& options);

}  // namespace report
