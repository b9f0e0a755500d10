#include "core/EmbeddedSetup.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/InstallationSettings.h"
#include "core/PasswordHash.h"
#include "core/SegredosEmpresa.h"
#include "core/dm.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/DatabaseError.h"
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
void SetProfile(Tdm& modulo, const std::string& empresa, const ServerProfile& perfil) {
  modulo.cdsAlias.FieldByName("EMPRESA").SetAsString(empresa);
  modulo.cdsAlias.FieldByName("SERVIDOR").SetAsString(perfil.Servidor);
  modulo.cdsAlias.FieldByName("BASE").SetAsString(perfil.Base);
  modulo.cdsAlias.FieldByName("USUARIO").SetAsString(perfil.Usuario);
  modulo.cdsAlias.FieldByName("CA_SERVIDOR").SetAsString(perfil.CAServidor);
  modulo.GravarSegredosPerfil(perfil.Senha, "");
  // A profile the terminal had keeps its station switches.
  for (const char* chave : {"ONLINE", "PEDIDO"})
    if (modulo.cdsAlias.FieldByName(chave).AsString().empty()) modulo.cdsAlias.FieldByName(chave).SetAsString("N");
}

// Whether the current profile of the list names the database of `conexao`:
// the same server, port and database, however its SERVIDOR is written.
bool PerfilDaBase(Tdm& modulo, const db::ConnectionParams& conexao) {
  const auto campo = [&modulo](const char* nome) { return modulo.cdsAlias.FieldByName(nome).AsString(); };
  db::ConnectionParams perfil;
  try {
    perfil = db::ConnectionFromProfile(campo("SERVIDOR"), campo("BASE"), "", "", "");
  } catch (const db::EDatabaseError&) {
    return false;  // a profile the program could not open either
  }
  return perfil.Engine == db::TEngine::PostgreSQL && rtl::SameText(perfil.Host, conexao.Host) &&
         perfil.Port == conexao.Port && perfil.Database == conexao.Database;
}

// Moves the list to the profile for that database; false when it has none.
bool LocalizarPerfil(Tdm& modulo, const db::ConnectionParams& conexao) {
  for (modulo.cdsAlias.First(); !modulo.cdsAlias.Eof(); modulo.cdsAlias.Next())
    if (PerfilDaBase(modulo, conexao)) return true;
  return false;
}

// The name of a new profile: after its server (with the port when it is not
// the default) and its database, and no other profile's, since the chooser
// opens a profile by its name.
std::string NomeDoPerfil(Tdm& modulo, const db::ConnectionParams& conexao) {
  std::string nome = "Empresa " + conexao.Database + " em " + conexao.Host;
  if (conexao.Port != db::kPostgreSQLDefaultPort) nome += ":" + std::to_string(conexao.Port);
  const auto usado = [&modulo](const std::string& candidato) {
    for (modulo.cdsAlias.First(); !modulo.cdsAlias.Eof(); modulo.cdsAlias.Next())
      if (modulo.cdsAlias.FieldByName("EMPRESA").AsString() == candidato) return true;
    return false;
  };
  std::string candidato = nome;
  for (int n = 2; usado(candidato); ++n) candidato = nome + " (" + std::to_string(n) + ")";
  return candidato;
}

// Opens a server database of the set-up; one that cannot be opened is named
// with what to do: the databases to create, unless the data layer told the
// reason itself (a server that could not be verified).
std::unique_ptr<db::TConnection> OpenServerDatabase(const db::ConnectionParams& params,
                                                    const db::ConnectionParams& main) {
  auto connection = std::make_unique<db::TConnection>(params);
  try {
    connection->Open();
  } catch (const std::exception& e) {
    const auto* erro = dynamic_cast<const db::EDatabaseError*>(&e);
    const bool motivoDito = erro && !erro->EngineText().empty() && erro->EngineText() != erro->what();
    const std::string depois = motivoDito ? std::string(" Nada foi alterado neste terminal.")
                                          : "\nAs bases " + main.Database + " e " + db::kAuditDatabase +
                                                " são criadas no servidor antes (veja \"Several terminals on a "
                                                "PostgreSQL server\" no README); nada foi alterado neste terminal.";
    throw std::runtime_error("não foi possível abrir a base de dados " + params.Description() + ": " + e.what() +
                             depois);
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
  SetProfile(modulo, kEmpresa, ServerProfile{});
  modulo.cdsAlias.Post();
  return result;
}

ServerSetup ServerSetup::Create(const std::string& schemaFolder, const ServerProfile& perfil,
                                const PedirSenha& senhaAdministrador) {
  if (rtl::Trim(perfil.Servidor).empty()) throw std::invalid_argument("Informe o servidor PostgreSQL.");
  const std::string folder = rtl::DataFolder();
  std::filesystem::create_directories(folder);
  InstallationSettings::Current();  // the terminal's keys, created on first use

  // The terminal's profile for that database, if it has one, is updated
  // below with the connection's user and password as typed now, and keeps
  // the certificate authority it names unless another one is given. The
  // list is read here only when the terminal has one: a set-up that fails
  // leaves no file behind.
  Tdm modulo;
  const bool temLista = std::filesystem::exists(modulo.ArquivoAlias());
  if (temLista) modulo.CarregarAlias();
  ServerProfile dados = perfil;
  if (temLista && rtl::Trim(dados.CAServidor).empty() &&
      LocalizarPerfil(modulo, db::ConnectionFromProfile(perfil.Servidor, perfil.Base, "", "", folder)))
    dados.CAServidor = modulo.cdsAlias.FieldByName("CA_SERVIDOR").AsString();
  const db::ConnectionParams main = db::ConnectionFromProfile(perfil.Servidor, perfil.Base, perfil.Usuario,
                                                              perfil.Senha, folder, dados.CAServidor);
  const db::ConnectionParams audit = db::AuditConnectionFor(main);
  ServerSetup result;
  result.Database = main.Description();
  result.AuditDatabase = audit.Description();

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

  // The terminal's profile for that database: the one it has, or a new one.
  if (!temLista) modulo.CarregarAlias();
  const bool existente = LocalizarPerfil(modulo, main);
  if (existente) {
    result.Empresa = modulo.cdsAlias.FieldByName("EMPRESA").AsString();
    modulo.cdsAlias.Edit();
  } else {
    result.Empresa = NomeDoPerfil(modulo, main);
    modulo.cdsAlias.Append();
  }
  SetProfile(modulo, result.Empresa, dados);
  modulo.cdsAlias.Post();
  result.ProfileAdded = !existente;
  return result;
}

}  // namespace core
