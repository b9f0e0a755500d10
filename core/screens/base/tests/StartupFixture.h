#pragma once
// A data folder of its own per test (TRUMO_HOME), the embedded installation
// in it, and a main data module that records the steps of its splash.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/EmbeddedSetup.h"
#include "core/screens/base/FormAlias.h"
#include "core/dm.h"
#include "platform/db/MigrationRunner.h"
#include "tests/TestSupport.h"
#include "tests/ui/ScreenTest.h"

class StartupFixture : public ::testing::Test {
protected:
  void SetUp() override {
    testing_ui::App();
    const char* old = std::getenv("TRUMO_HOME");
    if (old) oldHome_ = old;
    hadHome_ = old != nullptr;
    ::setenv("TRUMO_HOME", folder_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_) ::setenv("TRUMO_HOME", oldHome_.c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
  }

  std::string Folder() const { return folder_.Path().string(); }
  std::string File(const std::string& name) const { return folder_.File(name); }

  void CreateInstallation() { core::EmbeddedSetup::Create(db::DefaultSchemaFolder()); }

  // Changes fields of the named profile in alias.db.
  void ChangeProfile(const std::string& empresa,
                     const std::vector<std::pair<std::string, std::string>>& values) {
    core::Tdm modulo;
    modulo.CarregarAlias();
    ASSERT_TRUE(modulo.cdsAlias.Locate("EMPRESA", {empresa}));
    modulo.cdsAlias.Edit();
    for (const auto& [field, value] : values)
      modulo.cdsAlias.FieldByName(field).SetAsString(value);
    modulo.cdsAlias.Post();
  }

  // A module whose start-up records the gauge of every step it reaches.
  std::unique_ptr<core::Tdm> NewModule() {
    core::Tdm::Opcoes opcoes;
    opcoes.AntesDoPasso = [this](int gauge) {
      if (reached_.empty() || reached_.back() != gauge) reached_.push_back(gauge);
      if (beforeStep_) beforeStep_(gauge);
    };
    return std::make_unique<core::Tdm>(opcoes);
  }

  // Answers the profile chooser by clicking the profile's panel.
  void PickProfile(testing_ui::ModalAnswerer& answerer,
                   const std::string& empresa = core::EmbeddedSetup::kEmpresa) {
    answerer.On<core::TFormAlias>([empresa](core::TFormAlias& form) {
      for (QPushButton* painel : form.Paineis)
        if (painel->text().toStdString() == empresa) painel->click();
      return form.result();
    });
  }

  int LastStepReached() const { return reached_.empty() ? -1 : reached_.back(); }

  std::function<void(int)> beforeStep_;
  std::vector<int> reached_;

private:
  testing_support::TempDir folder_;
  std::string oldHome_;
  bool hadHome_ = false;
};
