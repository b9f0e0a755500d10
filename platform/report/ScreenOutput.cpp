#include "platform/report/ScreenOutput.h"

#include "platform/report/ReportError.h"

namespace report {

namespace {
TScreenOutput& Slot() {
  static TScreenOutput output;
  return output;
}
}  // namespace

void SetScreenOutput(TScreenOutput output) { Slot() = std::move(output); }

void ShowPreview(const TPreparedReport& report, const TPreviewOptions& options) {
  if (!Slot().Preview) throw EReportError("A visualização precisa da aplicação de telas");
  Slot().Preview(report, options);
}

bool PrintReport(const TPreparedReport& report, const TPrintOptions& options) {
  if (!Slot().Print) throw EReportError("A impressão precisa da aplicação de telas");
  return Slot().Print(report, options);
}

}  // namespace report
