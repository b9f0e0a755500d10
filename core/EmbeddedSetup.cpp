#include "core/EmbeddedSetup.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/InstallationSettings.h"
#include "core/PasswordHash.h"
#include "core/SegredosEmpresa.h"
#include "core/dm.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/MigrationRunner.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SystemInfo.h"

namespace core {

namespace {

void BringUp(const db::ConnectionParams& params, const std::string& schemaFolder,
             db::TSchemaSet set) {
  db::TConnection connection(params);
  connection.Open();
  db::BringUpToDate(connection, schemaFolder, set);
}

bool HasUsers(db::TConnection& connection) {
  return connection.ExecScalar("SELECT COUNT(*) FROM USUARIO").AsInteger() != 0;
}

// The administrator of the lowest company, in the all-powerful profile 1.
bool CreateAdministrator(db::TConnection& connection, const std::string& password) {
  if (HasUsers(connection)) return false;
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

// The company record a new database starts with, registered later on the
// company screen; false when the database has one.
bool CreateCompany(db::TConnection& connection) {
  if (connection.ExecScalar("SELECT COUNT(*) FROM CONTRIBUINTE").AsInteger() != 0) return false;
  db::TTransaction transaction(connection);
  connection.ExecSQL(
      "INSERT INTO CONTRIBUINTE (RAZAOSOCIAL, NOMEFANTASIA, RAMO) "
      "VALUES (:RAZAO, :FANTASIA, 1)",
      {{"RAZAO", std::string("EMPRESA LOCAL")}, {"FANTASIA", std::string("EMPRESA LOCAL")}});
  transaction.Commit();
  return true;
}

// Reference data, company and administrator of a database brought up to date.
struct Filled {
  TAtualizacaoReferencia Referencia;
  bool CompanyCreated = false;
  bool AdministratorCreated = false;
};

Filled Fill(db::TConnection& connection, const std::optional<std::string>& administratorPassword) {
  Filled result;
  result.Referencia = AtualizarDadosReferencia(connection);
  result.CompanyCreated = CreateCompany(connection);
  if (administratorPassword)
    result.AdministratorCreated = CreateAdministrator(connection, *administratorPassword);
  return result;
}

// Fills the current profile row of the module's list (posted by the caller).
void SetProfile(Tdm& modulo, const std::string& empresa, const std::string& servidor, const std::string& base,
                const std::string& usuario, const std::string& senha) {
  modulo.cdsAlias.FieldByName("EMPRESA").SetAsString(empresa);
  modulo.cdsAlias.FieldByName("SERVIDOR").SetAsString(servidor);
  modulo.cdsAlias.FieldByName("BASE").SetAsString(base);
  modulo.cdsAlias.FieldByName("USUARIO").SetAsString(usuario);
  modulo.GravarSegredosPerfil(senha, "");
  // A profile the terminal had keeps its station switches.
  for (const char* chave : {"ONLINE", "PEDIDO"})
    if (modulo.cdsAlias.FieldByName(chave).AsString().empty()) modulo.cdsAlias.FieldByName(chave).SetAsString("N");
}

// Opens a server database of the set-up; one that cannot be opened is named
// with what to do.
std::unique_ptr<db::TConnection> OpenServerDatabase(const db::ConnectionParams& params,
                                                    const db::ConnectionParams& main) {
  auto connection = std::make_unique<db::TConnection>(params);
  try {
    connection->Open();
  } catch (const std::exception& e) {
    throw std::runtime_error("não foi possível abrir a base de dados " + params.Description() + ": " + e.what() +
                             "\nAs bases " + main.Database + " e " + db::kAuditDatabase +
                             " são criadas no servidor antes (veja \"Several terminals on a PostgreSQL "
                             "server\" no README); nada foi alterado neste terminal.");
  }
  return connection;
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
    const Filled filled = Fill(connection, administratorPassword);
    result.Referencia = filled.Referencia;
    result.CompanyCreated = filled.CompanyCreated;
    result.AdministratorCreated = filled.AdministratorCreated;
  }

  // The profile list last: a folder with alias.db is a finished installation.
  Tdm modulo;
  modulo.CarregarAlias();
  modulo.cdsAlias.Append();
  SetProfile(modulo, kEmpresa, "", kBase, "", "");
  modulo.cdsAlias.Post();
  return result;
}

ServerSetup ServerSetup::Create(const std::string& schemaFolder, const ServerProfile& perfil,
                                const PedirSenha& senhaAdministrador) {
  if (rtl::Trim(perfil.Servidor).empty()) throw std::invalid_argument("Informe o servidor PostgreSQL.");
  const std::string folder = rtl::DataFolder();
  std::filesystem::create_directories(folder);
  InstallationSettings::Current();  // the terminal's keys, created on first use

  const db::ConnectionParams main =
      db::ConnectionFromProfile(perfil.Servidor, perfil.Base, perfil.Usuario, perfil.Senha, folder);
  const db::ConnectionParams audit = db::AuditConnectionFor(main);
  ServerSetup result;
  result.Database = main.Description();
  result.AuditDatabase = audit.Description();
  result.Empresa = "Empresa " + main.Database + " em " + main.Host;

  // Both databases are opened before anything is written to either.
  std::unique_ptr<db::TConnection> connection = OpenServerDatabase(main, main);
  std::unique_ptr<db::TConnection> auditConnection = OpenServerDatabase(audit, main);
  db::BringUpToDate(*connection, schemaFolder, db::TSchemaSet::Main);
  db::BringUpToDate(*auditConnection, schemaFolder, db::TSchemaSet::Audit);
  std::optional<std::string> senha;
  if (!HasUsers(*connection)) {
    senha = senhaAdministrador ? senhaAdministrador() : std::nullopt;
    if (!senha || senha->empty())
      throw std::runtime_error("a base de dados continua sem usuários; rode o comando de novo para criar o " +
                               std::string(EmbeddedSetup::kAdministrador) + ".");
  }
  const Filled filled = Fill(*connection, senha);
  result.Referencia = filled.Referencia;
  result.CompanyCreated = filled.CompanyCreated;
  result.AdministratorCreated = filled.AdministratorCreated;
  // The terminal that set the database up makes the station key; the next
  // ones take it from a terminal that has it.
  result.ChaveEstacao = PrepararChaveEstacao(*connection, result.AdministratorCreated);

  // The terminal's profile for that database: a new one, or the one it has,
  // with the connection's user and password as typed now.
  Tdm modulo;
  modulo.CarregarAlias();
  bool existente = false;
  for (modulo.cdsAlias.First(); !modulo.cdsAlias.Eof(); modulo.cdsAlias.Next()) {
    if (modulo.cdsAlias.FieldByName("SERVIDOR").AsString() == perfil.Servidor &&
        modulo.cdsAlias.FieldByName("BASE").AsString() == perfil.Base) {
      existente = true;
      break;
    }
  }
  if (existente) {
    result.Empresa = modulo.cdsAlias.FieldByName("EMPRESA").AsString();
    modulo.cdsAlias.Edit();
  } else {
    modulo.cdsAlias.Append();
  }
  SetProfile(modulo, result.Empresa, perfil.Servidor, perfil.Base, perfil.Usuario, perfil.Senha);
  modulo.cdsAlias.Post();
  result.ProfileAdded = !existente;
  return result;
}

}  // namespace core
