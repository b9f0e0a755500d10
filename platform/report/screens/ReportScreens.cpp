/*
 * Hands the preview and printer functions, in that order, to SetScreenOutput.
 */
#include "platform/report/screens/ReportScreens.h"

#include "platform/report/ScreenOutput.h"

namespace report {

void InstallReportScreens() { SetScreenOutput({ShowPreviewWindow, PrintOnPrinter}); }

}  // namespace report
