#pragma once
// The preview window and the printer are Qt Widgets, kept apart from the
// engine (platform/report/screens): ShowPreview and PrintReport reach them
// through this handler, which the program installs at its start
// (report::InstallReportScreens). Without it both raise EReportError, so
// widget-free code may prepare, export and print reports without linking a
// widget.

#include <functional>

#include "platform/report/Preview.h"
#include "platform/report/Printing.h"

namespace report {

struct TScreenOutput {
  std::function<void(const TPreparedReport&, const TPreviewOptions&)> Preview;
  std::function<bool(const TPreparedReport&, const TPrintOptions&)> Print;
};

// Replaces the handler; an empty one takes the screens away.
void SetScreenOutput(TScreenOutput output);

}  // namespace report
