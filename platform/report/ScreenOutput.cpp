/*
 * Holds the one process-wide handler through which prepared pages reach the preview window and the
 * printer, and announces each output to the watcher before calling it.
 */
#include "platform/report/ScreenOutput.h"

#include "platform/report/OutputWatcher.h"
#include "platform/report/ReportError.h"

namespace report {

namespace {
TScreenOutput& Slot() {
  // Built at the first call, so the handler can be installed even during static initialisation.
  static TScreenOutput output;
  return output;
}
}  // namespace

void SetScreenOutput(TScreenOutput output) { Slot() = std::move(output); }

void ShowPreview(const TPreparedReport& report, const TPreviewOptions& options) {
  if (!Slot().Preview) throw EReportError("A visualização precisa da aplicação de telas");
  detail::WatchOutput(report);
  Slot().Preview(report, options);
}

bool PrintReport(const TPreparedReport& report, const TPrintOptions& options) {
  if (!Slot().Print) throw EReportError("A impressão precisa da aplicação de telas");
  detail::WatchOutput(report);
  return Slot().Print(report, options);
}

}  // namespace report
