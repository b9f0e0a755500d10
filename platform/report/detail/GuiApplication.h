#pragma once

namespace report::detail {

// Fonts and painting need a Qt GUI application. The program has one; plain
// C++ callers (the DANFE export, tests, benchmarks) get one made here, on a
// display-free platform when the machine has no display. Raises EReportError
// when only a non-GUI Qt application exists.
void EnsureGuiApplication();

}  // namespace report::detail
