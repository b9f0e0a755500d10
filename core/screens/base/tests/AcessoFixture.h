#pragma once
// A connected main data module (DataModuleTest) with a company, profiles
// and users whose passwords are stored as salted hashes, and helpers that
// answer the login screen.

#include <QLineEdit>
#include <string>

#include "core/screens/base/FormLogin.h"
#include "core/PasswordHash.h"
#include "core/TentativasLogin.h"
#include "core/tests/DataModuleFixture.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/SystemInfo.h"
#include "tests/ui/ScreenTest.h"

class AcessoFixture : public DataModuleTest {
protected:
  // Cheap hashes: the stored format is the same, the test runs fast.
  static constexpr int kIteracoes = 1000;

  void SetUp() override {
    DataModuleTest::SetUp();
    testing_ui::App();
    core::TTentativasLogin::Instancia().Limpar();
    empresa_ = NovaEmpresa("POSTO CENTRAL", 1);
  }

  core::Tdm& Modulo() { return Dm(); }
  // The functions the screens registered: the schema lists those of the
  // fiscal screens (group 9) beforehand.
  long long FuncoesRegistradas() {
    return Conn().ExecScalar("SELECT COUNT(*) FROM FUNCOES WHERE ID_GRUPO <> 9").AsInteger();
  }
  // A file of the test's data folder.
  std::string Arquivo(const std::string& nome) { return rtl::PathJoin(Dm().vCaminho, nome); }

  void Parametro(const std::string& chave, const std::string& valor) {
    rtl::TIniFile params(Dm().ArquivoParams());
    params.WriteString("CONFIG", chave, valor);
  }

  int Empresa() const { return empresa_; }

  int NovaEmpresa(const std::string& fantasia, int ramo) {
    return static_cast<int>(
        Conn().ExecScalar("INSERT INTO CONTRIBUINTE (NOMEFANTASIA, RAZAOSOCIAL, RAMO) "
                          "VALUES (:F, :F, :RAMO)" +
                              Conn().SQLDialect().Returning("ID"),
                          {{"F", fantasia}, {"RAMO", ramo}})
            .AsInteger());
  }

  void Contribuinte(const std::string& coluna, const rtl::Variant& valor) {
    Conn().ExecSQL("UPDATE CONTRIBUINTE SET " + coluna + " = :V WHERE ID = :ID",
                   {{"V", valor}, {"ID", empresa_}});
  }

  int NovoPerfil(const std::string& descricao, double descontoCF = 0) {
    return static_cast<int>(
        Conn().ExecScalar("INSERT INTO PERFIL (DESCRICAO, DESCONTOCF) VALUES (:D, :L)" +
                              Conn().SQLDialect().Returning("CODIGO"),
                          {{"D", descricao}, {"L", descontoCF}})
            .AsInteger());
  }

  // A user with an explicit id, so that logins by id are predictable.
  void NovoUsuario(int id, const std::string& nome, const std::string& senha, int perfil,
                   int empresa = 0) {
    Conn().ExecSQL(
        "INSERT INTO USUARIO (ID, NOMEUSUARIO, PASSWORD, ID_PERFIL, ID_CONTRIBUINTE) "
        "VALUES (:ID, :NOME, :SENHA, :PERFIL, :EMPRESA)",
        {{"ID", id},
         {"NOME", nome},
         {"SENHA", core::HashPassword(senha, kIteracoes)},
         {"PERFIL", perfil},
         {"EMPRESA", empresa == 0 ? empresa_ : empresa}});
    SeguirChaves("USUARIO");
  }

  void Permitir(int perfil, int funcao, const std::string& ativo = "S") {
    Conn().ExecSQL("INSERT INTO PERFIL_FUNCAO (ID_PERFIL, ID_FUNCAO, Ativo) VALUES (:P, :F, :A)",
                   {{"P", perfil}, {"F", funcao}, {"A", ativo}});
  }

  void Tecla(int funcao, int chave, const std::string& ctrl) {
    Conn().ExecSQL(
        "INSERT INTO FUNCOES (TAG, DESCRICAO, ID_GRUPO, Chave, Ctrl) VALUES (:T, 'X', 0, :C, :K)",
        {{"T", funcao}, {"C", chave}, {"K", ctrl}});
  }

  long long LinhasLog(const std::string& funcao) {
    return Audit()
        .ExecScalar("SELECT COUNT(*) FROM LOG WHERE FUNCAO = :F", {{"F", funcao}})
        .AsInteger();
  }

  // Types the user and password and presses "ENTRAR"; the login's result.
  // The delay after failures is not waited for (its own test checks it).
  static int Entrar(core::TFormLogin& login, const std::string& usuario, const std::string& senha) {
    login.Esperar = [](std::chrono::milliseconds) {};
    login.edtUsuario->setText(QString::fromStdString(usuario));
    login.edtSenha->setText(QString::fromStdString(senha));
    login.btnEntrarClick();
    return login.result();
  }

private:
  int empresa_ = 0;
};
