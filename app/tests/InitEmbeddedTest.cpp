// The first start of a fresh data folder on the terminal: the program says
// which user the password is for before asking it, and again at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/TestSupport.h"

namespace {

struct TResultado {
  int Codigo = -1;
  std::string Saida;  // what the program wrote on the terminal
};

// Runs --init-embedded on a fresh data folder with the typed lines as input.
TResultado IniciarInstalacao(const testing_support::TempDir& pasta, const std::string& digitado) {
  testing_support::WriteFile(pasta.File("digitado.txt"), digitado);
  const std::string comando = "TRUMO_HOME='" + pasta.File("dados") + "' '" TRUMO_EXECUTAVEL "' --init-embedded < '" +
                              pasta.File("digitado.txt") + "' > '" + pasta.File("saida.txt") + "' 2>&1";
  std::filesystem::create_directories(pasta.File("dados"));
  TResultado r;
  r.Codigo = std::system(comando.c_str());
  r.Saida = testing_support::ReadFile(pasta.File("saida.txt"));
  return r;
}

TEST(InitEmbedded, NamesTheAdministratorBeforeAskingItsPasswordTwice) {
  testing_support::TempDir pasta;
  const TResultado r = IniciarInstalacao(pasta, "segredo-1\nsegredo-1\n");
  ASSERT_EQ(r.Codigo, 0) << r.Saida;
  const std::size_t usuario = r.Saida.find("usuário ADMIN");
  const std::size_t pedido = r.Saida.find("Nova senha do usuário ADMIN: ");
  ASSERT_NE(usuario, std::string::npos) << r.Saida;
  ASSERT_NE(pedido, std::string::npos) << r.Saida;
  EXPECT_LT(usuario, pedido) << r.Saida;
  EXPECT_NE(r.Saida.find("pedida duas vezes"), std::string::npos) << r.Saida;
  EXPECT_NE(r.Saida.find("Repita a senha do usuário ADMIN: "), std::string::npos) << r.Saida;
  EXPECT_NE(r.Saida.find("Entre no programa com o usuário ADMIN e a senha escolhida."), std::string::npos)
      << r.Saida;
  EXPECT_TRUE(std::filesystem::exists(pasta.File("dados/alias.db")));
}

TEST(InitEmbedded, PasswordsThatDifferCreateNothing) {
  testing_support::TempDir pasta;
  const TResultado r = IniciarInstalacao(pasta, "segredo-1\noutro\n");
  EXPECT_NE(r.Codigo, 0) << r.Saida;
  EXPECT_NE(r.Saida.find("As senhas não conferem; nada foi alterado."), std::string::npos) << r.Saida;
  EXPECT_FALSE(std::filesystem::exists(pasta.File("dados/alias.db")));
}

}  // namespace
