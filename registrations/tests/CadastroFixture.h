#pragma once
// A master-data module on a fresh database, with the company record and the
// message box answered by the test, for the registration screens.

#include <QComboBox>
#include <QLineEdit>
#include <memory>
#include <string>

#include "core/tests/DataModuleFixture.h"
#include "platform/db/Query.h"
#include "registrations/dmCadastros.h"
#include "tests/ui/ScreenTest.h"

class CadastroTest : public DataModuleTest {
protected:
  void SetUp() override {
    testing_ui::App();
    DataModuleTest::SetUp();
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, UF, REGIME) VALUES (1, 'POSTO', 'PR', 1)");
    cad_ = std::make_unique<registrations::TdmCadastros>(Dm());
    cad_->DataModuleCreate();
  }
  void TearDown() override {
    cad_.reset();
    DataModuleTest::TearDown();
  }

  registrations::TdmCadastros& Cad() { return *cad_; }

  rtl::Variant Valor(const std::string& sql, const db::TParamValues& params = {}) {
    return Conn().ExecScalar(sql, params);
  }
  long long Contar(const std::string& sql, const db::TParamValues& params = {}) {
    return Conn().ExecScalar(sql, params).AsInteger();
  }
  // Reopens the company record after a change made by SQL.
  void Regime(int regime) {
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET REGIME = :R", {{"R", regime}});
    Cad().Contribuinte.Close();
    Cad().Contribuinte.Open();
  }

  // The last message shown, or empty.
  std::string Ultima() const {
    const auto textos = mensagens_.Texts();
    return textos.empty() ? std::string() : textos.back();
  }

  static void Escolher(QComboBox* lista, const QString& inicio) {
    for (int i = 0; i < lista->count(); ++i)
      if (lista->itemText(i).startsWith(inicio)) {
        lista->setCurrentIndex(i);
        return;
      }
    lista->setCurrentIndex(-1);
  }

  testing_ui::MessageRecorder mensagens_;
  std::unique_ptr<registrations::TdmCadastros> cad_;
};
