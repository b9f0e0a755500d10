/*
 * Tests the document validator and the municipality table it is shipped with. The validator cases
 * cover repeated digits and the wording given for a state registration; the table is checked for
 * order, duplicates and totals per state.
 */
#include "platform/validation/FiscValidador.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "platform/validation/MunicipiosIBGE.h"

namespace validation {
namespace {

TEST(FiscValidadorTest, RepeatedDigitsAreNeverValid) {
  // Each passes the check digits; none is ever issued.
  for (const char* cpf : {"00000000000", "111.111.111-11", "99999999999"})
    EXPECT_FALSE(TFiscValidador::ValidaCPF(cpf)) << cpf;
  for (const char* cnpj : {"00000000000000", "11.111.111/1111-11"})
    EXPECT_FALSE(TFiscValidador::ValidaCNPJ(cnpj)) << cnpj;
  // Nearly all zeros, yet not one repeated digit, so the repetition rule must let it through.
  EXPECT_TRUE(TFiscValidador::ValidaCNPJ("00000000000191"));
}

TEST(FiscValidadorTest, WhatTheTaxFilesWillSayOfAStateRegistration) {
  // An empty problema means the registration is valid. Blanks alone count as not filled in, and a
  // missing state changes the sentence's end to "nenhuma UF".
  const struct {
    const char *ie, *uf, *problema;
  } casos[] = {
      {"90123456-63", "PR", ""},
      {" 110042490114 ", "SP", ""},
      {"", "PR", "a inscrição estadual não está preenchida"},
      {"   ", "PR", "a inscrição estadual não está preenchida"},
      {"90123456-64", "PR", "a inscrição estadual 90123456-64 não confere com os dígitos verificadores de PR"},
      {"110042490114", "", "a inscrição estadual 110042490114 não confere com os dígitos verificadores de nenhuma UF"},
  };
  for (const auto& c : casos) EXPECT_EQ(TFiscValidador::ProblemaIE(c.ie, c.uf), c.problema) << c.ie << "/" << c.uf;
}

TEST(FiscValidadorTest, MunicipalityTableHasEveryStateOnce) {
  // Sorting is asserted first because adjacent_find sees a duplicate only when the equal codes are
  // neighbours.
  ASSERT_TRUE(std::is_sorted(kMunicipiosIBGE, kMunicipiosIBGE + kMunicipiosIBGECount));
  EXPECT_EQ(std::adjacent_find(kMunicipiosIBGE, kMunicipiosIBGE + kMunicipiosIBGECount),
            kMunicipiosIBGE + kMunicipiosIBGECount);
  std::map<int, int> perState;
  // Dividing by 100000 keeps the state's two digits: codes 3500000 to 3599999 all count under 35.
  for (std::size_t i = 0; i < kMunicipiosIBGECount; ++i) ++perState[kMunicipiosIBGE[i] / 100000];
  // Checked before the lookups below, since operator[] would add a missing state and change the
  // size.
  EXPECT_EQ(perState.size(), 27u);
  EXPECT_EQ(perState[53], 1);
  EXPECT_EQ(perState[35], 645);
  EXPECT_EQ(perState[31], 853);
  EXPECT_EQ(kMunicipiosIBGECount, 5570u);
}

}  // namespace
}  // namespace validation
