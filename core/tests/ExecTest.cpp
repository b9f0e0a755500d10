#include <gtest/gtest.h>

#include "core/Exec.h"

using core::TExec;

TEST(TExecText, PaddingFillsButNeverCuts) {
  EXPECT_EQ(TExec::AjustaEsquerda("7", 3, '0'), "007");
  EXPECT_EQ(TExec::AjustaDireita("AB", 5, ' '), "AB   ");
  EXPECT_EQ(TExec::AjustaEsquerda("ABCDE", 3, ' '), "ABCDE");
  EXPECT_EQ(TExec::AjustaDireita("ABCDE", 3, ' '), "ABCDE");
  // Width counts characters, not bytes.
  EXPECT_EQ(TExec::AjustaDireita("Ção", 5, '.'), "Ção..");
}

TEST(TExecText, RemoveCaractesresEspeciaisKeepsBlanksAndLetters) {
  EXPECT_EQ(TExec::RemoveCaractesresEspeciais("(11) 3456-7890"), "11 34567890");
  EXPECT_EQ(TExec::RemoveCaractesresEspeciais("a.b,c/d\\e-f(g)"), "abcdefg");
}

TEST(TExecText, FormataCnpjCpfByLength) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"123.456.789-09", "123.456.789-09"},
      {"12345678909", "123.456.789-09"},
      {"12345678000195", "12.345.678/0001-95"},
      {"12.345.678/0001-95", "12.345.678/0001-95"},
      {"12345", ""},
      {"", ""},
      {"ABCDEFGHIJK", "ABC.DEF.GHI-JK"},  // no digit check, as the callers expect
  };
  for (const Case& c : cases) EXPECT_EQ(TExec::Formata_CNPJ_CPF(c.in), c.out) << c.in;
}

TEST(TExecText, RetiraAcentoUsesItsTableOnly) {
  EXPECT_EQ(TExec::RetiraAcento("áàéèíìóòúùãõüôÁÀÉÈÍÌÓÒÚÙÃÕÜÇçÔ"),
            "aaeeiioouuaouoAAEEIIOOUUAOUCcO");
  EXPECT_EQ(TExec::RetiraAcento("Ação"), "Acao");
  // Circumflex a and e are not in the table.
  EXPECT_EQ(TExec::RetiraAcento("âêÂÊ"), "âêÂÊ");
  EXPECT_EQ(TExec::RetiraAcento("plain 123"), "plain 123");
}
