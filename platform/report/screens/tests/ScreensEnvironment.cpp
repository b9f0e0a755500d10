// The preview window and the printer answer ShowPreview and PrintReport, as
// in the program, which installs them at its start.
#include <gtest/gtest.h>

#include "platform/report/screens/ReportScreens.h"

namespace {

class TScreensEnvironment : public ::testing::Environment {
public:
  void SetUp() override { report::InstallReportScreens(); }
};

[[maybe_unused]] ::testing::Environment* const screensEnvironment =
    ::testing::AddGlobalTestEnvironment(new TScreensEnvironment);

}  // namespace
