#include "core/EmbeddedSetup.h"

#include <filesystem>
#include <stdexcept>

#include "core/InstallationSettings.h"
#include "core/PasswordHash.h"
#include "core/dm.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/SystemInfo.h"

namespace core {

namespace {

void BringUp(const db::ConnectionParams& params, const std::string& schemaFolder,
             db::TSchemaSet set) {
  db::TConnection connection(params);
  connection.Open();
  db::BringUpToDate(connection, schemaFolder, set);
}

// The administrator of the lowest company, in the all-powerful profile 1.
bool CreateAdministrator(db::TConnection& connection, const std::string& password) {
  if (connection.ExecScalar("SELECT COUNT(*) FROM USUARIO").AsInteger() != 0) return false;
  db::TTransaction transaction(connection);
  connection.ExecSQL(
      "INSERT INTO USUARIO (NOMEUSUARIO, NOMECOMPLETO, PASSWORD, ID_PERFIL, ID_CONTRIBUINTE, "
      "ADMINISTRADOR, BLOQUEADO) "
      "SELECT :NOME, :COMPLETO, :SENHA, 1, MIN(ID), 'S', 'N' FROM CONTRIBUINTE",
      {{"NOME", std::string(EmbeddedSetup::kAdministrador)},
       {"COMPLETO", std::string("ADMINISTRADOR")},
       {"SENHA", HashPassword(password)}});
  transaction.Commit();
  return true;
}

}  // namespace

EmbeddedSetup EmbeddedSetup::Create(const std::string& schemaFolder,
                                    const std::optional<std::string>& administratorPassword) {
  if (administratorPassword && administratorPassword->empty())
    throw std::invalid_argument("A senha do administrador não pode ser vazia.");
  const std::string folder = rtl::DataFolder();
  std::filesystem::create_directories(folder);
  if (std::filesystem::exists(rtl::PathJoin(folder, Tdm::kAlias)))
    throw std::runtime_error("O arquivo " + rtl::PathJoin(folder, Tdm::kAlias) +
                             " já existe; nada foi alterado.");
  InstallationSettings::Current();  // the installation's keys, created on first use

  EmbeddedSetup result;
  const db::ConnectionParams main = db::ConnectionFromProfile("", kBase, "", "", folder);
  const db::ConnectionParams audit = db::AuditConnectionFor(main);
  result.Database = main.Database;
  result.AuditDatabase = audit.Database;
  BringUp(main, schemaFolder, db::TSchemaSet::Main);
  BringUp(audit, schemaFolder, db::TSchemaSet::Audit);

  {
    db::TConnection connection(main);
    connection.Open();
    result.Referencia = AtualizarDadosReferencia(connection);
    if (connection.ExecScalar("SELECT COUNT(*) FROM CONTRIBUINTE").AsInteger() == 0) {
      db::TTransaction transaction(connection);
      connection.ExecSQL(
          "INSERT INTO CONTRIBUINTE (RAZAOSOCIAL, NOMEFANTASIA, RAMO) "
          "VALUES (:RAZAO, :FANTASIA, 1)",
          {{"RAZAO", std::string("EMPRESA LOCAL")}, {"FANTASIA", std::string("EMPRESA LOCAL")}});
      transaction.Commit();
      result.CompanyCreated = true;
    }
    if (administratorPassword)
      result.AdministratorCreated = CreateAdministrator(connection, *administratorPassword);
  }

  // The profile list last: a folder with alias.db is a finished installation.
  Tdm modulo;
  modulo.CarregarAlias();
  modulo.cdsAlias.Append();
  modulo.cdsAlias.FieldByName("EMPRESA").SetAsString(kEmpresa);
  modulo.cdsAlias.FieldByName("SERVIDOR").SetAsString("");
  modulo.cdsAlias.FieldByName("BASE").SetAsString(kBase);
  modulo.GravarSegredosPerfil("", "");
  modulo.cdsAlias.FieldByName("ONLINE").SetAsString("N");
  modulo.cdsAlias.FieldByName("PEDIDO").SetAsString("N");
  modulo.cdsAlias.Post();
  return result;
}

}  // namespace core
