#pragma once
// Where a connection goes, and the mapping from a company profile to it.

#include <string>

#include "platform/db/Dialect.h"

namespace db {

// The audit database lies beside the main one under this name.
inline constexpr const char* kAuditDatabase = "TRUMO_ADT";
inline constexpr int kPostgreSQLDefaultPort = 5432;

struct ConnectionParams {
  TEngine Engine = TEngine::SQLite;
  std::string Database;  // SQLite: the file's full path; PostgreSQL: the database name
  std::string Host;      // PostgreSQL
  int Port = 0;          // PostgreSQL; 0 = the engine's default
  std::string User;
  std::string Password;  // never logged or shown
  int BusyTimeoutMs = 15000;   // wait this long for another writer (SQLite) or a row another holds (PostgreSQL)
  int ConnectTimeoutS = 10;    // PostgreSQL
  // PostgreSQL: the file of the certificate authority that must have issued
  // the server's certificate, for the name in Host (TLS, sslmode
  // verify-full). Empty: encrypted when the server offers it, the server
  // not verified.
  std::string ServerCAFile;

  // "host=... port=... dbname=... user=... password=..." (libpq keywords;
  // values may be quoted with '...'). Unknown keywords raise EDatabaseError.
  static ConnectionParams FromPostgresConnInfo(const std::string& connInfo);
  // Host, port and database for messages, never the password.
  std::string Description() const;
};

// The profile's connection: an empty SERVIDOR names the embedded SQLite file
// BASE in dataFolder (".db" appended when BASE has no extension; BASE must be
// a plain file name); otherwise SERVIDOR is "postgresql://host[:port]",
// "pg:host[:port]" or "host[:port]" (PostgreSQL), database BASE, verified
// against the certificate authority file `caServidor` when one is named
// (ServerCAFile). Raises EDatabaseError for a SERVIDOR or BASE it cannot use.
ConnectionParams ConnectionFromProfile(const std::string& servidor, const std::string& base,
                                       const std::string& usuario, const std::string& senha,
                                       const std::string& dataFolder, const std::string& caServidor = {});

// The audit database beside a main one: TRUMO_ADT.db in the same folder, or
// the database TRUMO_ADT on the same server, port, user and password.
ConnectionParams AuditConnectionFor(const ConnectionParams& main);

}  // namespace db
