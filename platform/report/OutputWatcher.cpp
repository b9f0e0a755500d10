/*
 * Keeps a single watcher for the whole program in a function-local static, which is built empty on
 * first use.
 */
#include "platform/report/OutputWatcher.h"

namespace report {

namespace {
TOutputWatcher& WatcherSlot() {
  static TOutputWatcher watcher;
  return watcher;
}
}  // namespace

void SetOutputWatcher(TOutputWatcher watcher) { WatcherSlot() = std::move(watcher); }

void detail::WatchOutput(const TPreparedReport& report) {
  if (WatcherSlot()) WatcherSlot()(report);
}

}  // namespace report
