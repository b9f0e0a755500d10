/*
 * Builds ConnectionParams from one of three sources: a company profile, a libpq-style string or
 * the parameters of another connection. A profile with an empty server becomes an SQLite file
 * path; any other server text loses its scheme prefix, is split into host and port, and names a
 * PostgreSQL database. Input that cannot be used raises EDatabaseError here, before a connection
 * is tried. Port 0 stands for "not given" until the default is filled in.
 */
#include "platform/db/ConnectionParams.h"

#include <cctype>
#include <filesystem>

#include "platform/db/DatabaseError.h"
#include "platform/db/detail/Values.h"
#include "platform/rtl/Strings.h"

namespace db {

namespace {

// Accepts digits only, so a sign or a blank is refused even if ParseInteger would take it. Zero is
// refused too, which keeps 0 free to mean that no port was given.
int ParsePort(const std::string& text, const std::string& servidor) {
  auto port = detail::ParseInteger(text);
  if (!port || text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      *port < 1 || *port > 65535)
    throw EDatabaseError("Porta inválida no servidor '" + servidor + "'");
  return static_cast<int>(*port);
}

// "host", "host:port", "[v6]:port".
void SplitHostPort(const std::string& address, const std::string& servidor, std::string& host,
                   int& port) {
  std::string rest = address;
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  port = 0;
  // The brackets keep the colons of an IPv6 address apart from the port: "[::1]:5433" gives host
  // "::1" and port 5433. Without brackets the first colon ends the host.
  if (!rest.empty() && rest.front() == '[') {
    auto close = rest.find(']');
    if (close == std::string::npos) throw EDatabaseError("Servidor inválido: '" + servidor + "'");
    host = rest.substr(1, close - 1);
    std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') throw EDatabaseError("Servidor inválido: '" + servidor + "'");
      port = ParsePort(after.substr(1), servidor);
    }
  } else {
    auto colon = rest.find(':');
    host = rest.substr(0, colon);
    if (colon != std::string::npos) port = ParsePort(rest.substr(colon + 1), servidor);
  }
  // Refuses what is left of a path, a query or a user part, so "host/base" and "user@host" raise
  // instead of being taken as a host name.
  if (host.empty() || host.find_first_of(" /?#@'\"\\") != std::string::npos)
    throw EDatabaseError("Servidor inválido: '" + servidor + "'");
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && detail::SameName(s.substr(0, prefix.size()), prefix);
}

}  // namespace

ConnectionParams ConnectionFromProfile(const std::string& servidor, const std::string& base,
                                       const std::string& usuario, const std::string& senha,
                                       const std::string& dataFolder, const std::string& caServidor) {
  std::string server = rtl::Trim(servidor);
  std::string database = rtl::Trim(base);
  if (database.empty()) throw EDatabaseError("Base de dados não informada no perfil");
  ConnectionParams p;
  p.User = usuario;
  p.Password = senha;
  if (server.empty()) {
    // The embedded database: a file of the data folder, never a path elsewhere.
    std::filesystem::path name(database);
    // Backslash and colon are tested by hand because std::filesystem treats them as path syntax
    // only on Windows.
    if (name.has_parent_path() || name.is_absolute() || database == "." || database == ".." ||
        database.find_first_of("/\\:\"") != std::string::npos)
      throw EDatabaseError("Nome de base inválido: '" + database + "'");
    // "LOJA" becomes "LOJA.db", while "LOJA.dat" stays as it is.
    if (!name.has_extension()) database += ".db";
    p.Engine = TEngine::SQLite;
    p.Database = (std::filesystem::path(dataFolder) / database).string();
    return p;
  }
  std::string address = server;
  if (StartsWithNoCase(address, "postgresql://")) address = address.substr(13);
  else if (StartsWithNoCase(address, "postgres://")) address = address.substr(11);
  else if (StartsWithNoCase(address, "pg:")) address = address.substr(3);
  p.Engine = TEngine::PostgreSQL;
  SplitHostPort(address, servidor, p.Host, p.Port);
  if (p.Port == 0) p.Port = kPostgreSQLDefaultPort;
  p.Database = database;
  p.ServerCAFile = rtl::Trim(caServidor);
  return p;
}

// Copies everything, so user, password, time-outs and CA file carry over, and changes only
// Database: "/dados/LOJA.db" gives "/dados/TRUMO_ADT.db".
ConnectionParams AuditConnectionFor(const ConnectionParams& main) {
  ConnectionParams audit = main;
  if (main.Engine == TEngine::SQLite) {
    std::filesystem::path folder = std::filesystem::path(main.Database).parent_path();
    audit.Database = (folder / (std::string(kAuditDatabase) + ".db")).string();
  } else {
    audit.Database = kAuditDatabase;
  }
  return audit;
}

ConnectionParams ConnectionParams::FromPostgresConnInfo(const std::string& connInfo) {
  ConnectionParams p;
  p.Engine = TEngine::PostgreSQL;
  std::size_t i = 0;
  auto skipSpaces = [&] {
    while (i < connInfo.size() && std::isspace(static_cast<unsigned char>(connInfo[i]))) ++i;
  };
  for (skipSpaces(); i < connInfo.size(); skipSpaces()) {
    std::size_t eq = connInfo.find('=', i);
    if (eq == std::string::npos) throw EDatabaseError("Texto de conexão inválido");
    std::string key = rtl::Trim(connInfo.substr(i, eq - i));
    i = eq + 1;
    skipSpaces();
    std::string value;
    // Inside quotes a backslash takes the next character literally, so 'a\'b' is read as a'b.
    // Reaching the end of the text without a closing quote raises.
    if (i < connInfo.size() && connInfo[i] == '\'') {
      for (++i; i < connInfo.size() && connInfo[i] != '\''; ++i) {
        if (connInfo[i] == '\\' && i + 1 < connInfo.size()) ++i;
        value += connInfo[i];
      }
      if (i >= connInfo.size()) throw EDatabaseError("Texto de conexão inválido");
      ++i;
    } else {
      while (i < connInfo.size() && !std::isspace(static_cast<unsigned char>(connInfo[i])))
        value += connInfo[i++];
    }
    // The port error gets an empty server text, since connInfo may hold the password and must not
    // reach a message. When a keyword is repeated, the last one wins.
    if (key == "host" || key == "hostaddr") p.Host = value;
    else if (key == "port") p.Port = ParsePort(value, connInfo.substr(0, 0));
    else if (key == "dbname") p.Database = value;
    else if (key == "user") p.User = value;
    else if (key == "password") p.Password = value;
    else if (key == "connect_timeout") p.ConnectTimeoutS = static_cast<int>(detail::ParseInteger(value).value_or(10));
    else throw EDatabaseError("Parâmetro de conexão não suportado: " + key);
  }
  return p;
}

std::string ConnectionParams::Description() const {
  if (Engine == TEngine::SQLite) return Database;
  return Host + ":" + std::to_string(Port == 0 ? kPostgreSQLDefaultPort : Port) + "/" + Database;
}

}  // namespace db
