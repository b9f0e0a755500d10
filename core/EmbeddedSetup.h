#pragma once
// The set-up of a new installation's databases. The embedded default: one
// company profile for an SQLite database in the data folder. A server: a
// profile for a database on a PostgreSQL server, the business database and
// TRUMO_ADT beside it created there beforehand. Either way both databases
// are brought up to date with the schema and loaded with the reference data
// (official code tables, first registry rows), a database without a company
// gets its company record and one without users the administrator user
// (profile 1). Only the password's salted hash is stored.

#include <functional>
#include <optional>
#include <string>

#include "core/DadosReferencia.h"

namespace core {

struct EmbeddedSetup {
  static constexpr const char* kEmpresa = "Empresa Local";
  static constexpr const char* kBase = "trumo";
  static constexpr const char* kAdministrador = "ADMIN";

  std::string Database;       // the business database file
  std::string AuditDatabase;  // the audit database file
  bool CompanyCreated = false;
  bool AdministratorCreated = false;
  TAtualizacaoReferencia Referencia;  // what the reference data load put in

  // Works on rtl::DataFolder(). Refuses (std::runtime_error) a folder that
  // already has alias.db, so an existing installation is never overwritten.
  // The administrator is created when a password is given and the database
  // has no user yet; an empty password raises std::invalid_argument.
  static EmbeddedSetup Create(const std::string& schemaFolder,
                              const std::optional<std::string>& administratorPassword = {});
};

// Where a terminal's profile for a server database points.
struct ServerProfile {
  std::string Servidor;  // "pg:host[:port]", "host[:port]" (SERVIDOR of the profile)
  std::string Base = EmbeddedSetup::kBase;
  std::string Usuario;   // the server's user; empty: the server's default
  std::string Senha;     // never shown; kept encrypted in alias.db
  // The certificate authority file the server's certificate must verify
  // against (CA_SERVIDOR of the profile); empty: the one the terminal's
  // profile for that database has, if any.
  std::string CAServidor;
};

struct ServerSetup {
  std::string Database;       // host, port and database, for messages
  std::string AuditDatabase;
  // The profile's name on the chooser: "Empresa <base> em <host>", with the
  // port when it is not the default one; another profile's name is never
  // taken.
  std::string Empresa;
  bool CompanyCreated = false;
  bool AdministratorCreated = false;
  bool ProfileAdded = false;  // false: the terminal's profile for that database was updated
  // Empty when the terminal holds the station key of the database's secrets
  // (made here by the terminal that set the database up); otherwise how to
  // take it.
  std::string ChaveEstacao;
  TAtualizacaoReferencia Referencia;

  // The administrator's password, asked only when the database has no user
  // yet; nothing (nothing asked, or the two answers differed) leaves the
  // database without users and raises std::runtime_error.
  using PedirSenha = std::function<std::optional<std::string>()>;

  // Works on rtl::DataFolder(), creating it and alias.db when missing. The
  // same command on a second terminal finds the database set up and only
  // adds the profile; on a terminal that has a profile for the same server,
  // port and database it updates that one. A database that cannot be opened
  // raises std::runtime_error saying which database to create.
  static ServerSetup Create(const std::string& schemaFolder, const ServerProfile& perfil,
                            const PedirSenha& senhaAdministrador);
};

}  // namespace core
