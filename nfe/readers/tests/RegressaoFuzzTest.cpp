// Inputs on which the fuzz harnesses once failed, replayed through the same
// code: each must end in a read or in the readers' own exception.

#include <gtest/gtest.h>

#include <filesystem>

#include "nfe/readers/fuzz/Alvos.h"
#include "tests/TestSupport.h"

namespace {

void Repetir(const char* pasta, void (*alvo)(std::string_view)) {
  const auto dir = testing_support::SourceDir() / "nfe/readers/fuzz/regressao" / pasta;
  int casos = 0;
  for (const auto& arquivo : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(arquivo.path().string());
    EXPECT_NO_THROW(alvo(testing_support::ReadFile(arquivo.path())));
    ++casos;
  }
  EXPECT_GT(casos, 0);
}

}  // namespace

TEST(RegressaoDoFuzz, EntradasXml) { Repetir("xml", nfe::fuzz::LerXml); }
TEST(RegressaoDoFuzz, EntradasTxt) { Repetir("txt", nfe::fuzz::LerTxt); }
