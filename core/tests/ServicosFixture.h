#pragma once
// A main data module connected to the test's fresh databases without the
// start-up road: the direct and audit connections open, the REST path bound to
// the direct connection, the business date and time read. The data folder
// (params.ini) is a folder of the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/dm.h"
#include "platform/rtl/IniFile.h"
#include "tests/TestSupport.h"
#include "tests/db/DatabaseTest.h"
#include "tests/ui/ScreenTest.h"

class ServicosFixture : public db::fixture::DatabaseTest {
protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    testing_ui::App();
    const char* old = std::getenv("TRUMO_HOME");
    hadHome_ = old != nullptr;
    if (old) oldHome_ = old;
    ::setenv("TRUMO_HOME", pasta_.Path().c_str(), 1);
    modulo_ = std::make_unique<core::Tdm>();
    Conectar(*modulo_);
  }

  void TearDown() override {
    modulo_.reset();
    if (hadHome_) ::setenv("TRUMO_HOME", oldHome_.c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
    DatabaseTest::TearDown();
  }

  // A second station on the same databases.
  std::unique_ptr<core::Tdm> OutraEstacao() {
    auto modulo = std::make_unique<core::Tdm>();
    Conectar(*modulo);
    return modulo;
  }

  core::Tdm& Modulo() { return *modulo_; }
  std::string Arquivo(const std::string& nome) const { return pasta_.File(nome); }

  void Parametro(const std::string& chave, const std::string& valor) {
    rtl::TIniFile params(modulo_->ArquivoParams());
    params.WriteString("CONFIG", chave, valor);
  }

  // The server's date as the module holds it.
  rtl::TDateTime Hoje() { return modulo_->sqlDataHojedata().AsDateTime(); }

private:
  void Conectar(core::Tdm& modulo) {
    modulo.Conexao.SetParams(MainParams());
    modulo.Conexao.Open();
    modulo.RESTDataBase.Bind(modulo.Conexao);
    modulo.RESTDataBase.Open("", 0, "", "");
    modulo.ConnAuditoria.SetParams(AuditParams());
    modulo.ConnAuditoria.Open();
    modulo.FAuditoria = true;
    modulo.LerDataHoje();
    modulo.LerHoraHoje();
  }

  testing_support::TempDir pasta_;
  std::unique_ptr<core::Tdm> modulo_;
  std::string oldHome_;
  bool hadHome_ = false;
};
