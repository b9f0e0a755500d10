#pragma once
// The embedded default of a new data folder: one company profile for an
// SQLite database in that folder, the business and audit databases brought up
// to date with the schema and loaded with the reference data (official code
// tables, first registry rows), a company record and, given its password, the
// administrator user (profile 1). Only the password's salted hash is stored.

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

}  // namespace core
