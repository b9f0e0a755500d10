// The company profile to connection mapping, and a connection's open errors.
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/DatabaseError.h"
#include "tests/TestSupport.h"

using db::ConnectionFromProfile;
using db::TEngine;

namespace {

// The server text alone picks the engine: empty or blank means SQLite, with no host and port 0,
// and anything else here means PostgreSQL. For SQLite the base becomes a path inside the data
// folder given as the last argument; for PostgreSQL it stays a plain database name.
TEST(ConnectionFromProfile, MapsServerAndBase) {
  struct Case {
    const char* servidor;
    const char* base;
    TEngine engine;
    const char* host;
    int port;
    const char* database;
  };
  // TRUMO gains .db because it has no extension, while posto.sqlite keeps its own. A missing port
  // becomes 5432, the pg: prefix is matched in either case, and a slash at the end is dropped. The
  // brackets in [::1]:5000 keep the address's own colons apart from the one before the port.
  const Case cases[] = {
      {"", "TRUMO", TEngine::SQLite, "", 0, "/dados/TRUMO.db"},
      {"  ", "posto.sqlite", TEngine::SQLite, "", 0, "/dados/posto.sqlite"},
      {"postgresql://db.local", "TRUMO", TEngine::PostgreSQL, "db.local", 5432, "TRUMO"},
      {"postgresql://db.local:6543/", "TRUMO", TEngine::PostgreSQL, "db.local", 6543, "TRUMO"},
      {"pg:10.0.0.5:5433", "loja", TEngine::PostgreSQL, "10.0.0.5", 5433, "loja"},
      {"PG:servidor", "loja", TEngine::PostgreSQL, "servidor", 5432, "loja"},
      {"servidor", "loja", TEngine::PostgreSQL, "servidor", 5432, "loja"},
      {"servidor:15432", "loja", TEngine::PostgreSQL, "servidor", 15432, "loja"},
      {"[::1]:5000", "loja", TEngine::PostgreSQL, "::1", 5000, "loja"},
  };
  for (const Case& c : cases) {
    db::ConnectionParams p = ConnectionFromProfile(c.servidor, c.base, "sa", "s3nha", "/dados");
    EXPECT_EQ(p.Engine, c.engine) << c.servidor;
    EXPECT_EQ(p.Host, c.host) << c.servidor;
    EXPECT_EQ(p.Port, c.port) << c.servidor;
    EXPECT_EQ(p.Database, c.database) << c.servidor;
    EXPECT_EQ(p.User, "sa");
    EXPECT_EQ(p.Password, "s3nha");
    // The description is meant to be shown, so the password must not appear anywhere in it.
    EXPECT_EQ(p.Description().find("s3nha"), std::string::npos);
  }
}

// Bad input must throw, not give half-filled parameters. The ports 0 and 70000 fall on either side
// of the valid range, 1 to 65535.
TEST(ConnectionFromProfile, RefusesWhatItCannotUse) {
  const std::pair<const char*, const char*> bad[] = {
      {"", ""},                    // no base
      {"", "../fora"},             // outside the data folder
      {"", "/etc/passwd"},         // absolute
      {"", "sub/TRUMO"},           // a folder
      {"", "a\\b"},                // a Windows path
      {"servidor:porta", "loja"},  // port not a number
      {"servidor:0", "loja"},
      {"servidor:70000", "loja"},
      {"pg:", "loja"},             // no host
      {"host name", "loja"},       // a blank inside
      {"user@host", "loja"},
  };
  for (const auto& [servidor, base] : bad)
    EXPECT_THROW(ConnectionFromProfile(servidor, base, "", "", "/dados"), db::EDatabaseError)
        << servidor << " / " << base;
}

// A local audit file lies in the same folder as the main one. On a server the name is TRUMO_ADT
// even when the main database is LOJA, and the host, port and login are carried over unchanged.
TEST(AuditConnectionFor, LiesBesideTheMainDatabase) {
  db::ConnectionParams local = ConnectionFromProfile("", "TRUMO", "", "", "/dados");
  db::ConnectionParams audit = db::AuditConnectionFor(local);
  EXPECT_EQ(audit.Engine, TEngine::SQLite);
  EXPECT_EQ(audit.Database, "/dados/TRUMO_ADT.db");

  db::ConnectionParams server = ConnectionFromProfile("pg:db.local:6000", "LOJA", "sa", "x", "/dados");
  audit = db::AuditConnectionFor(server);
  EXPECT_EQ(audit.Engine, TEngine::PostgreSQL);
  EXPECT_EQ(audit.Database, "TRUMO_ADT");
  EXPECT_EQ(audit.Host, "db.local");
  EXPECT_EQ(audit.Port, 6000);
  EXPECT_EQ(audit.User, "sa");
  EXPECT_EQ(audit.Password, "x");
}

// Pairs may be separated by several blanks, and a quoted value may hold blanks and an escaped
// quote. A key without a value, or one the mapping does not take, such as sslmode, throws instead
// of being skipped.
TEST(ConnectionParams, FromPostgresConnInfo) {
  auto p = db::ConnectionParams::FromPostgresConnInfo(
      "host=127.0.0.1 port=5999  user=postgres dbname=postgres password='a b\\'c'");
  EXPECT_EQ(p.Host, "127.0.0.1");
  EXPECT_EQ(p.Port, 5999);
  EXPECT_EQ(p.User, "postgres");
  EXPECT_EQ(p.Database, "postgres");
  EXPECT_EQ(p.Password, "a b'c");
  EXPECT_THROW(db::ConnectionParams::FromPostgresConnInfo("host"), db::EDatabaseError);
  EXPECT_THROW(db::ConnectionParams::FromPostgresConnInfo("sslmode=require"), db::EDatabaseError);
}

TEST(Connection, OpenErrorsCarryTheEnginesReason) {
  // Declared before the connections, so it is destroyed after them.
  testing_support::TempDir dir;
  db::TConnection missingFolder(ConnectionFromProfile("", "TRUMO", "", "", dir.File("nao/existe")));
  try {
    missingFolder.Open();
    FAIL();
  } catch (const db::EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("unable to open database file"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(missingFolder.Connected());

  // A file that is not a database (a profile list, say) is refused at open.
  testing_support::WriteFile(dir.File("alias.db"), std::string(4096, 'x'));
  // SQLite itself reads a file's header only when it first needs it, so Open has to touch the
  // content for the refusal to come here and not at a later statement.
  db::TConnection foreign(ConnectionFromProfile("", "alias.db", "", "", dir.Path().string()));
  EXPECT_THROW(foreign.Open(), db::EDatabaseError);

  // A server nobody listens on.
  db::TConnection nobody(ConnectionFromProfile("pg:127.0.0.1:1", "TRUMO", "sa", "segredo", "/"));
  try {
    nobody.Open();
    FAIL();
  } catch (const db::EDatabaseError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
    EXPECT_EQ(message.find("segredo"), std::string::npos) << message;
  }

  // The embedded database of a new data folder is created on first open.
  db::TConnection fresh(ConnectionFromProfile("", "NOVA", "", "", dir.Path().string()));
  fresh.Open();
  EXPECT_TRUE(fresh.Connected());
  // WAL mode is stored in the database file, but synchronous and foreign_keys belong to the
  // connection, so they have to be set at every open.
  EXPECT_EQ(fresh.ExecScalar("PRAGMA journal_mode").AsString(), "wal");
  EXPECT_EQ(fresh.ExecScalar("PRAGMA synchronous").AsInteger(), 2) << "each commit flushed to the disk (FULL)";
  EXPECT_EQ(fresh.ExecScalar("PRAGMA foreign_keys").AsInteger(), 1);
  fresh.Close();
  EXPECT_FALSE(fresh.Connected());
  // A closed connection refuses statements; it does not open itself again.
  EXPECT_THROW(fresh.ExecSQL("SELECT 1"), db::EDatabaseError);
}

}  // namespace
