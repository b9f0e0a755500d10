// The screens the program installs at its start, installed before the first
// test: a test that reaches a preview, a printer or a dialog of a module
// meets the program's own window, which it answers through the seams.
// Every report a test shows, prints or writes to a PDF is first drawn as the
// preview and a printer draw it: a text that leaves its frame fails that test.
#include <gtest/gtest.h>

#include "core/screens/base/DialogosTela.h"
#include "platform/report/OutputWatcher.h"
#include "platform/report/screens/ReportScreens.h"
#include "tests/report/TextosNoQuadro.h"

namespace {

void ConferirTextos(const report::TPreparedReport& relatorio) {
  for (const std::string& fora : report_test::TextosForaDoQuadro(relatorio))
    ADD_FAILURE() << "a text of the report \"" << relatorio.Info.Title << "\" leaves its frame: " << fora;
}

class TTelasDoPrograma : public ::testing::Environment {
public:
  void SetUp() override {
    report::InstallReportScreens();
    report::SetOutputWatcher(ConferirTextos);
    core::InstalarDialogos();
  }
};

[[maybe_unused]] ::testing::Environment* const telasDoPrograma =
    ::testing::AddGlobalTestEnvironment(new TTelasDoPrograma);

}  // namespace
