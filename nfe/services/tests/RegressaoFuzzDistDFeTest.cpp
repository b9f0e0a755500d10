// Documents on which the distribution harness once failed, or that the
// reader once took in part (cut short), replayed through the same code: the
// batch is read and the good summary after each one is read whole; those
// named "recusado-" must be kept with their error, and nothing of them read.

#include <gtest/gtest.h>

#include <filesystem>

#include "nfe/services/fuzz/AlvoDistDFe.h"
#include "tests/TestSupport.h"

namespace {

TEST(RegressaoDoFuzzDistDFe, DocumentosDistribuidos) {
  int casos = 0;
  for (const auto& arquivo :
       std::filesystem::directory_iterator(testing_support::SourceDir() / "nfe/services/fuzz/regressao")) {
    const std::string nome = arquivo.path().filename().string();
    SCOPED_TRACE(nome);
    nfe::TRetDistDFeInt ret;
    nfe::fuzz::LerLote(testing_support::ReadFile(arquivo.path()), ret);
    EXPECT_EQ(nfe::fuzz::ConferirLote(ret), "");
    if (nome.rfind("recusado-", 0) == 0 && ret.docZip.Count() > 0) {
      const nfe::TdocZipCollectionItem& recusado = ret.docZip.Items(0);
      EXPECT_NE(recusado.Erro.find("NSU 000000000000001"), std::string::npos) << recusado.Erro;
      EXPECT_TRUE(recusado.XML.empty()) << recusado.XML;
    }
    ++casos;
  }
  EXPECT_GT(casos, 0);
}

// The seeds of the harness are whole documents: each is read.
TEST(RegressaoDoFuzzDistDFe, SementesDaDistribuicaoSaoLidas) {
  int casos = 0;
  for (const auto& arquivo :
       std::filesystem::directory_iterator(testing_support::SourceDir() / "nfe/services/fuzz/corpus")) {
    SCOPED_TRACE(arquivo.path().filename().string());
    nfe::TRetDistDFeInt ret;
    nfe::fuzz::LerLote(testing_support::ReadFile(arquivo.path()), ret);
    ASSERT_EQ(nfe::fuzz::ConferirLote(ret), "");
    EXPECT_EQ(ret.docZip.Items(0).Erro, "");
    EXPECT_FALSE(ret.docZip.Items(0).XML.empty());
    ++casos;
  }
  EXPECT_GT(casos, 0);
}

}  // namespace
