#include "tests/db/DatabaseTest.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "platform/db/DatabaseError.h"
#include "platform/db/MigrationRunner.h"
#include "tests/TestSupport.h"

namespace db::fixture {

namespace {

std::string PgConnInfo() {
  const char* text = std::getenv("TRUMO_TEST_PG");
  return text ? text : "";
}

// One connection per process to the server's maintenance database, used to
// create and drop the test databases.
TConnection& Admin() {
  static std::unique_ptr<TConnection> admin;
  if (!admin) {
    admin = std::make_unique<TConnection>(ConnectionParams::FromPostgresConnInfo(PgConnInfo()));
    admin->Open();
  }
  return *admin;
}

// Unique across the parallel test processes of one run and across runs.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  static const unsigned salt = std::random_device{}();
  return "trumo_t" + std::to_string(::getpid()) + "_" + std::to_string(salt % 100000) + "_" +
         std::to_string(++counter);
}

}  // namespace

TEngine TestEngine() { return PgConnInfo().empty() ? TEngine::SQLite : TEngine::PostgreSQL; }

std::string TestEngineName() { return TestEngine() == TEngine::SQLite ? "SQLite" : "PostgreSQL"; }

struct DatabaseTest::Resources {
  testing_support::TempDir folder;
  std::vector<std::string> databases;  // PostgreSQL databases to drop

  ~Resources() {
    for (const std::string& name : databases) {
      try {
        Admin().ExecSQL("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
      } catch (const std::exception&) {
        // Leaves the database to the throwaway cluster.
      }
    }
  }
};

void DatabaseTest::SetUp() {
  resources_ = std::make_shared<Resources>();
  if (TestEngine() == TEngine::SQLite) {
    mainParams_.Engine = TEngine::SQLite;
    mainParams_.Database = resources_->folder.File("TRUMO.db");
    auditParams_ = AuditConnectionFor(mainParams_);
  } else {
    ConnectionParams server = ConnectionParams::FromPostgresConnInfo(PgConnInfo());
    std::string name = UniqueName();
    for (const std::string& db : {name, name + "_adt"}) {
      Admin().ExecSQL("CREATE DATABASE " + db);
      resources_->databases.push_back(db);
    }
    mainParams_ = server;
    mainParams_.Database = name;
    auditParams_ = server;
    auditParams_.Database = name + "_adt";
  }
  main_ = std::make_unique<TConnection>(mainParams_);
  audit_ = std::make_unique<TConnection>(auditParams_);
  main_->Open();
  audit_->Open();
  std::string schema = (testing_support::SourceDir() / "schema").string();
  if (applyMainSchema_) BringUpToDate(*main_, schema, TSchemaSet::Main);
  if (applyAuditSchema_) BringUpToDate(*audit_, schema, TSchemaSet::Audit);
}

void DatabaseTest::TearDown() {
  main_.reset();
  audit_.reset();
  resources_.reset();
}

std::unique_ptr<TConnection> DatabaseTest::OpenSecondConnection() const {
  auto second = std::make_unique<TConnection>(mainParams_);
  second->Open();
  return second;
}

std::string DatabaseTest::TempFolder() const {
  if (!resources_) throw std::logic_error("TempFolder is ready only after DatabaseTest::SetUp");
  return resources_->folder.Path().string();
}

ConnectionParams DatabaseTest::OutroBanco(const std::string& sufixo) {
  ConnectionParams params = mainParams_;
  if (Engine() == TEngine::SQLite) {
    params.Database = resources_->folder.File(sufixo + ".db");
    return params;
  }
  params.Database = mainParams_.Database + "_" + sufixo;
  Admin().ExecSQL("CREATE DATABASE " + params.Database);
  resources_->databases.push_back(params.Database);
  return params;
}

void DatabaseTest::SeguirChaves(const std::string& tabela) {
  if (Engine() != TEngine::PostgreSQL) return;
  Conn().ExecScalar("SELECT setval(pg_get_serial_sequence(LOWER('" + tabela + "'), 'id'), "
                    "(SELECT COALESCE(MAX(ID), 0) + 1 FROM " + tabela + "), false)");
}

void DatabaseTest::RecusarInsercao(const std::string& tabela, const std::string& condicao,
                                   const std::string& operacao) {
  const std::string nome = "RECUSA_" + operacao + "_" + tabela;
  if (Engine() == TEngine::SQLite) {
    Conn().ExecSQL("CREATE TRIGGER " + nome + " BEFORE " + operacao + " ON " + tabela + " WHEN " + condicao +
                   " BEGIN SELECT RAISE(ABORT, 'falha injetada'); END");
  } else {
    Conn().ExecSQL("CREATE FUNCTION " + nome + "() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha injetada'; "
                   "END $$ LANGUAGE plpgsql");
    Conn().ExecSQL("CREATE TRIGGER " + nome + " BEFORE " + operacao + " ON " + tabela + " FOR EACH ROW WHEN (" +
                   condicao + ") EXECUTE FUNCTION " + nome + "()");
  }
}

}  // namespace db::fixture
