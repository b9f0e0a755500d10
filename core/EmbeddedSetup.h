#pragma once
// The embedded default of a new data folder: one company profile for an
// SQLite database in that folder, the business and audit databases brought up
// to date with the schema, and a company record.

#include <string>

namespace core {

struct EmbeddedSetup {
  static constexpr const char* kEmpresa = "Empresa Local";
  static constexpr const char* kBase = "trumo";

  std::string Database;       // the business database file
  std::string AuditDatabase;  // the audit database file
  bool CompanyCreated = false;

  // Works on rtl::DataFolder(). Refuses (std::runtime_error) a folder that
  // already has alias.db, so an existing installation is never overwritten.
  static EmbeddedSetup Create(const std::string& schemaFolder);
};

}  // namespace core
