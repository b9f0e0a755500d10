/*
 * Pins the prefix pattern LikeInicio builds: a typed %, _ or backslash is escaped, then one bare %
 * closes it.
 */
#include <gtest/gtest.h>

#include "reports/screens/RelatorioGerencial.h"

TEST(LikeInicio, TheUsersWildcardsMatchThemselves) {
  const std::pair<const char*, const char*> casos[] = {
      {"VISA", "VISA%"}, {"", "%"}, {"50%", "50\\%%"}, {"A_B", "A\\_B%"}, {"C:\\X", "C:\\\\X%"}};
  for (const auto& [texto, padrao] : casos) EXPECT_EQ(reports::LikeInicio(texto), padrao) << texto;
}
