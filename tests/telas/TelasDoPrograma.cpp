// The screens the program installs at its start, installed before the first
// test: a test that reaches a preview, a printer or a dialog of a module
// meets the program's own window, which it answers through the seams.
#include <gtest/gtest.h>

#include "core/screens/base/DialogosTela.h"
#include "platform/report/screens/ReportScreens.h"

namespace {

class TTelasDoPrograma : public ::testing::Environment {
public:
  void SetUp() override {
    report::InstallReportScreens();
    core::InstalarDialogos();
  }
};

[[maybe_unused]] ::testing::Environment* const telasDoPrograma =
    ::testing::AddGlobalTestEnvironment(new TTelasDoPrograma);

}  // namespace
