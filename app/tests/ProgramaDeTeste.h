#pragma once
// The program's own road on a fresh data folder, for the tests that walk its
// screens: the folder named by TRUMO_HOME, --init-embedded, the profile chosen on its panel and the main data
// module started; then the administrator's login and what the menu takes
// from it. Each step checks itself (call it inside ASSERT_NO_FATAL_FAILURE).

#include <gtest/gtest.h>

#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/EmbeddedSetup.h"
#include "core/ProvedorBoleto.h"
#include "core/dm.h"
#include "core/screens/base/FormAlias.h"
#include "core/screens/base/FormLogin.h"
#include "platform/db/MigrationRunner.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

namespace app_test {

// A fresh data folder, named by TRUMO_HOME while it lives; the variable is
// as it was afterwards. A fixture declares it first, so that it outlives
// what works in the folder.
class TPastaDeDados {
public:
  TPastaDeDados() {
    if (const char* antiga = std::getenv("TRUMO_HOME")) antiga_ = antiga;
    ::setenv("TRUMO_HOME", pasta_.Path().c_str(), 1);
  }
  ~TPastaDeDados() {
    if (antiga_) ::setenv("TRUMO_HOME", antiga_->c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
  }
  TPastaDeDados(const TPastaDeDados&) = delete;
  TPastaDeDados& operator=(const TPastaDeDados&) = delete;

  const std::filesystem::path& Path() const { return pasta_.Path(); }

private:
  testing_support::TempDir pasta_;
  std::optional<std::string> antiga_;
};

inline void IniciarInstalacao(std::unique_ptr<core::Tdm>& dm, core::IProvedorBoleto& provedorBoleto,
                              const std::string& senhaAdmin) {
  const core::EmbeddedSetup setup = core::EmbeddedSetup::Create(db::DefaultSchemaFolder(), senhaAdmin);
  ASSERT_TRUE(setup.AdministratorCreated);
  testing_ui::ModalAnswerer perfil;
  perfil.On<core::TFormAlias>([](core::TFormAlias& tela) {
    for (QPushButton* painel : tela.Paineis)
      if (painel->text().toStdString() == core::EmbeddedSetup::kEmpresa) painel->click();
    return tela.result();
  });
  dm = std::make_unique<core::Tdm>();
  core::dm = dm.get();
  dm->SetProvedorBoleto(&provedorBoleto);
  dm->DataModuleCreate();
  ASSERT_TRUE(dm->FConfirma);
  ASSERT_FALSE(dm->TerminationRequested());
}

// `mensagens` says what the program showed, for a refused login.
template <class Mensagens>
void EntrarComoAdministrador(core::Tdm& dm, const std::string& senhaAdmin, const Mensagens& mensagens) {
  core::TFormLogin login(dm);
  login.Esperar = [](std::chrono::milliseconds) {};
  login.show();
  login.edtUsuario->setText(core::EmbeddedSetup::kAdministrador);
  login.edtSenha->setText(QString::fromStdString(senhaAdmin));
  login.btnEntrarClick();
  ASSERT_EQ(login.result(), QDialog::Accepted) << mensagens();
  dm.FIDUsuario = static_cast<int>(login.sqlUsuario.FieldByName("ID").AsInteger());
  dm.FNomeUsuario = login.sqlUsuario.FieldByName("NOMEUSUARIO").AsString();
  dm.FEmpresa = login.vIDEmpresa;
  dm.xPerfil = static_cast<int>(login.sqlUsuario.FieldByName("ID_PERFIL").AsInteger());
  ASSERT_GT(dm.FIDUsuario, 0);
}

}  // namespace app_test
