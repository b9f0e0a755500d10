// Inputs on which the fuzz harnesses once failed, replayed through the same
// code: each must end in a read or in the readers' own exception. Those
// named "recusada-" were once read as notes (cut short, no NF-e, another
// namespace, prefixed, a DTD, too many items): the reader must refuse them.

#include <gtest/gtest.h>

#include <filesystem>

#include "nfe/model/FiscDFeException.h"
#include "nfe/readers/NFeR.h"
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
TEST(RegressaoDoFuzz, NotasQueONFeRRecusa) {
  int casos = 0;
  for (const auto& arquivo :
       std::filesystem::directory_iterator(testing_support::SourceDir() / "nfe/readers/fuzz/regressao/xml")) {
    if (arquivo.path().filename().string().rfind("recusada-", 0) != 0) continue;
    SCOPED_TRACE(arquivo.path().filename().string());
    nfe::TNFe nota;
    nfe::TNFeR leitor(nota);
    leitor.Leitor.Arquivo(testing_support::ReadFile(arquivo.path()));
    EXPECT_THROW(leitor.LerXml(), nfe::EFiscDFeException);
    ++casos;
  }
  EXPECT_GT(casos, 0);
}

TEST(RegressaoDoFuzz, EntradasTxt) { Repetir("txt", nfe::fuzz::LerTxt); }
