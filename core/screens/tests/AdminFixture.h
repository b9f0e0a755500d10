#pragma once
// The administration screens on a fresh database: the master-data module
// with its company record narrowed to the run's company as the login leaves
// it, the data folder (and so the installation's key) in the test's folder,
// and the message box answered by the test.

#include <cstdlib>
#include <string>

#include "registrations/tests/CadastroFixture.h"

class AdminTest : public CadastroTest {
protected:
  void SetUp() override {
    CadastroTest::SetUp();
    for (const char* tabela : {"CONTRIBUINTE", "USUARIO"}) SeguirChaves(tabela);
    const char* antiga = std::getenv("TRUMO_HOME");
    homeAntigo_ = antiga ? std::optional<std::string>(antiga) : std::nullopt;
    ::setenv("TRUMO_HOME", TempFolder().c_str(), 1);
    Dm().FEmpresa = 1;
    Dm().FIDUsuario = 1;
    RestringirEmpresa(1);
  }
  void TearDown() override {
    CadastroTest::TearDown();
    if (homeAntigo_) ::setenv("TRUMO_HOME", homeAntigo_->c_str(), 1);
    else ::unsetenv("TRUMO_HOME");
  }

  // The company record shows that company only, as after a login.
  void RestringirEmpresa(int empresa) {
    db::TTable& registro = Cad().Contribuinte;
    registro.Close();
    registro.SetFilterSQL("ID = :ID_EMPRESA");
    registro.ParamByName("ID_EMPRESA").SetAsInteger(empresa);
    registro.Open();
  }

  // The key is chosen here: the fixture's own company was written with an
  // explicit key, which a PostgreSQL sequence does not see.
  int NovaEmpresa(const std::string& razao, const std::string& cnpj) {
    const int id = static_cast<int>(Conn().ExecScalar("SELECT COALESCE(MAX(ID), 0) + 1 FROM CONTRIBUINTE").AsInteger());
    Conn().ExecSQL("INSERT INTO CONTRIBUINTE (ID, RAZAOSOCIAL, CNPJ) VALUES (:I, :R, :C)",
                   {{"I", id}, {"R", razao}, {"C", cnpj}});
    SeguirChaves("CONTRIBUINTE");
    return id;
  }

  std::string Coluna(const std::string& tabela, const std::string& coluna, const std::string& where) {
    const rtl::Variant v = Conn().ExecScalar("SELECT " + coluna + " FROM " + tabela + " WHERE " + where);
    return v.IsNull() ? std::string() : v.AsString();
  }

private:
  std::optional<std::string> homeAntigo_;
};
