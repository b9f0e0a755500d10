/*
 * Checks that NfeOptions falls back to defaults before anything is written, returns written
 * options unchanged, and takes its own file name from the running program.
 */
#include <gtest/gtest.h>

#include "core/ExecutableIni.h"
#include "tests/TestSupport.h"

TEST(NfeOptions, DefaultsAndRoundTrip) {
  testing_support::TempDir dir;
  const std::string file = dir.File("trumoadm.ini");
  const core::NfeOptions defaults = core::NfeOptions::Read(file);
  EXPECT_EQ(defaults.FormaEmissao, 0);
  EXPECT_TRUE(defaults.Salvar);
  EXPECT_TRUE(defaults.RetirarAcentos);
  EXPECT_EQ(defaults.Mensagem, "");

  core::NfeOptions o;
  o.FormaEmissao = 1;
  o.Salvar = false;
  // The path holds a backslash followed by n, so escaping line breaks without also escaping
  // backslashes would read C:\notas back as a break and "otas".
  o.Mensagem = "Prezado cliente,\nsegue a nota C:\\notas\\1.xml\n\nObrigado";
  o.LogoMarca = "/imagens/logo.png";
  o.Write(file);
  const core::NfeOptions back = core::NfeOptions::Read(file);
  EXPECT_EQ(back.FormaEmissao, 1);
  EXPECT_FALSE(back.Salvar);
  EXPECT_TRUE(back.RetirarAcentos);
  EXPECT_EQ(back.Mensagem, o.Mensagem);
  EXPECT_EQ(back.LogoMarca, o.LogoMarca);
  EXPECT_NE(testing_support::ReadFile(file).find("[Geral]"), std::string::npos);
}

TEST(NfeOptions, FileIsNamedAfterTheExecutable) {
  const std::string name = core::NfeOptions::FileName();
  EXPECT_NE(name.find("core_tests.ini"), std::string::npos) << name;
}
