#include "taxfiles/common/VersoesLeiaute.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace taxfiles {
namespace {

// The version of each period's start, at the edges of the table's rows; a
// day the table does not cover has none (before its first row, or after the
// day up to which the rows still in force were known to hold).
TEST(VersoesLeiauteTest, VersaoDoInicioDoPeriodo) {
  const auto dia = [](int a, int m, int d) { return rtl::TDateTime::EncodeDate(a, m, d); };
  const struct {
    TArquivoSped arquivo;
    rtl::TDateTime inicio;
    std::optional<std::string> versao;
  } casos[] = {
      {TArquivoSped::IcmsIpi, dia(2008, 12, 1), std::nullopt},
      {TArquivoSped::IcmsIpi, dia(2009, 1, 1), "002"},
      {TArquivoSped::IcmsIpi, dia(2012, 6, 1), "005"},
      {TArquivoSped::IcmsIpi, dia(2012, 7, 1), "006"},
      {TArquivoSped::IcmsIpi, dia(2022, 12, 1), "016"},
      {TArquivoSped::IcmsIpi, dia(2024, 3, 1), "018"},
      {TArquivoSped::IcmsIpi, dia(2025, 6, 1), "019"},
      {TArquivoSped::IcmsIpi, dia(2026, 12, 1), "020"},
      {TArquivoSped::IcmsIpi, dia(2027, 1, 1), std::nullopt},
      {TArquivoSped::Contribuicoes, dia(2010, 12, 1), std::nullopt},
      {TArquivoSped::Contribuicoes, dia(2018, 5, 1), "003"},
      {TArquivoSped::Contribuicoes, dia(2018, 6, 1), "004"},
      {TArquivoSped::Contribuicoes, dia(2026, 11, 1), "006"},
      {TArquivoSped::Contribuicoes, dia(2027, 1, 1), std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(VersaoDoPeriodo(c.arquivo, c.inicio), c.versao) << NomeArquivoSped(c.arquivo) << " " << c.inicio.ToIsoDate();
  EXPECT_EQ(SemVersaoDoPeriodo(TArquivoSped::Contribuicoes, dia(2027, 1, 1)),
            "O programa não conhece o leiaute do EFD-Contribuições do período que começa em 01/01/2027: sua tabela de "
            "versões vai de 01/01/2011 a 17/12/2026, e o validador só aceita o arquivo no leiaute do seu período. "
            "Atualize o programa para gerar o arquivo desse período.");
}

}  // namespace
}  // namespace taxfiles
