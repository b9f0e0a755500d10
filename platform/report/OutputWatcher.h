#pragma once
// Every prepared report is shown here as it goes to the preview, a printer
// or a PDF, before it is drawn: the tests check there what each report
// draws. There is no watcher unless one is set.

#include <functional>

#include "platform/report/PreparedReport.h"

namespace report {

using TOutputWatcher = std::function<void(const TPreparedReport&)>;

// Replaces the watcher; an empty one removes it.
void SetOutputWatcher(TOutputWatcher watcher);

namespace detail {
// Called by the outputs with the report they are about to draw.
void WatchOutput(const TPreparedReport& report);
}  // namespace detail

}  // namespace report
