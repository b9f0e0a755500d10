// The screens' QApplication exists before any test runs, as it does in the
// program, so that the engine never has to make a GUI application itself.
#include <gtest/gtest.h>

#include "tests/ui/ScreenTest.h"

namespace {

class TQtEnvironment : public ::testing::Environment {
public:
  void SetUp() override { testing_ui::App(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace
