/*
 * Makes sure a Qt GUI application exists before fonts or painting are used, creating one at most
 * once per process.
 */
#include "platform/report/detail/GuiApplication.h"

#include <QGuiApplication>
#include <cstdlib>
#include <mutex>

#include "platform/report/ReportError.h"

namespace report::detail {

namespace {

bool HasDisplay() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
#else
  return true;
#endif
}

}  // namespace

void EnsureGuiApplication() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) return;
    // Must come before the application is built, which reads the variable then. A platform already
    // set by the user is kept.
    if (!HasDisplay() && std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because Qt keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "trumo";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt objects made later must not outlive it.
    new QGuiApplication(argc, argv);
  });
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    throw EReportError("O relatório precisa de uma aplicação gráfica (QGuiApplication)");
  }
}

}  // namespace report::detail
