#pragma once
// The screen preview of a prepared report: a modal window with page
// navigation, zoom and printing, shown by the program's installed screens
// (ScreenOutput.h); raises EReportError without them.

#include <string>

#include "platform/report/PreparedReport.h"
#include "platform/report/Printing.h"

namespace report {

enum class TPreviewZoom { PageWidth, WholePage, ActualSize };

struct TPreviewOptions {
  std::string Caption;  // empty: the report's title
  TPrintOptions Print;  // for the window's print button (its dialog always shows)
  TPreviewZoom Zoom = TPreviewZoom::PageWidth;  // when the window opens
};

void ShowPreview(const TPreparedReport& report, const TPreviewOptions& options = {});

}  // namespace report
