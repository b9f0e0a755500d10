#include "tests/db/DatabaseTest.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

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

// How a new database is copied from its template. From PostgreSQL 15 on, the
// default writes every page of the copy to the write-ahead log, which costs
// most of a test's set-up for the few megabytes of an empty catalogue; the
// file copy of the earlier servers is several times faster on a test cluster.
std::string CopyStrategy() {
  static const std::string strategy =
      Admin().ExecScalar("SELECT current_setting('server_version_num')::int").AsInteger() >= 150000
          ? " STRATEGY FILE_COPY"
          : "";
  return strategy;
}

// Unique across the parallel test processes of one run and across runs.
std::string UniqueName() {
  static std::atomic<int> counter{0};
  static const unsigned salt = std::random_device{}();
  return "trumo_t" + std::to_string(::getpid()) + "_" + std::to_string(salt % 100000) + "_" +
         std::to_string(++counter);
}

std::string SchemaFolder() { return (testing_support::SourceDir() / "schema").string(); }

// A digest of the migration files of both sets: a template built from other
// files is never reused.
std::string SchemaDigest() {
  static const std::string digest = [] {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    auto mix = [&hash](const std::string& text) {
      for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
      }
    };
    for (TSchemaSet set : {TSchemaSet::Main, TSchemaSet::Audit}) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(SchemaSetFolder(SchemaFolder(), set)))
        files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        mix(file.filename().string());
        mix(testing_support::ReadFile(file));
      }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text);
  }();
  return digest;
}

// Holds an exclusive lock on a file while the templates are built, so that
// parallel test processes build each template once.
class BuildLock {
public:
  explicit BuildLock(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("lock " + file.string());
  }
  ~BuildLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  BuildLock(const BuildLock&) = delete;
  BuildLock& operator=(const BuildLock&) = delete;

private:
  int fd_;
};

// Replaying the migrations costs most of a database test's set-up: each set
// is applied once into a template, which every test then copies. Test
// programs run one process per test, so the templates live across
// processes, keyed by the schema's digest.
std::filesystem::path SqliteTemplates() {
  const auto folder = std::filesystem::temp_directory_path() / ("trumo-schema-" + SchemaDigest());
  if (std::filesystem::exists(folder / "ready")) return folder;
  std::filesystem::create_directories(folder);
  BuildLock lock(folder / "lock");
  if (std::filesystem::exists(folder / "ready")) return folder;
  for (auto [file, set] : {std::pair{"main.db", TSchemaSet::Main}, std::pair{"audit.db", TSchemaSet::Audit}}) {
    std::filesystem::remove(folder / file);
    ConnectionParams params;
    params.Engine = TEngine::SQLite;
    params.Database = (folder / file).string();
    TConnection connection(params);
    connection.Open();
    BringUpToDate(connection, SchemaFolder(), set);
  }
  testing_support::WriteFile(folder / "ready", SchemaDigest());
  return folder;
}

std::string PgTemplateName(TSchemaSet set) {
  return "trumo_tpl_" + SchemaDigest() + (set == TSchemaSet::Main ? "" : "_adt");
}

// The server's template of one set, built once per cluster.
void EnsurePgTemplate(TSchemaSet set) {
  const std::string name = PgTemplateName(set);
  const std::string exists = "SELECT COUNT(*) FROM pg_database WHERE datname = '" + name + "'";
  if (Admin().ExecScalar(exists).AsInteger() > 0) return;
  BuildLock lock(std::filesystem::temp_directory_path() / ("trumo-pg-" + name + ".lock"));
  if (Admin().ExecScalar(exists).AsInteger() > 0) return;
  // Built under a name of its own and renamed when complete: a process
  // stopped halfway leaves no template that looks whole.
  const std::string building = name + "_" + std::to_string(::getpid());
  Admin().ExecSQL("CREATE DATABASE " + building);
  {
    ConnectionParams params = ConnectionParams::FromPostgresConnInfo(PgConnInfo());
    params.Database = building;
    TConnection connection(params);
    connection.Open();
    BringUpToDate(connection, SchemaFolder(), set);
  }
  Admin().ExecSQL("ALTER DATABASE " + building + " RENAME TO " + name);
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
    const std::filesystem::path pasta = sqliteFolder_.empty() ? resources_->folder.Path() : std::filesystem::path(sqliteFolder_);
    mainParams_.Database = (pasta / "TRUMO.db").string();
    auditParams_ = AuditConnectionFor(mainParams_);
    if (applyMainSchema_ || applyAuditSchema_) {
      const auto templates = SqliteTemplates();
      if (applyMainSchema_) std::filesystem::copy_file(templates / "main.db", mainParams_.Database);
      if (applyAuditSchema_) std::filesystem::copy_file(templates / "audit.db", auditParams_.Database);
    }
  } else {
    ConnectionParams server = ConnectionParams::FromPostgresConnInfo(PgConnInfo());
    std::string name = UniqueName();
    for (auto [db, set, apply] : {std::tuple{name, TSchemaSet::Main, applyMainSchema_},
                                  std::tuple{name + "_adt", TSchemaSet::Audit, applyAuditSchema_}}) {
      std::string create = "CREATE DATABASE " + db;
      if (apply) {
        EnsurePgTemplate(set);
        create += " TEMPLATE " + PgTemplateName(set);
      }
      Admin().ExecSQL(create + CopyStrategy());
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
  Admin().ExecSQL("CREATE DATABASE " + params.Database + CopyStrategy());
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

void DatabaseTest::RetirarRecusa(const std::string& tabela, const std::string& operacao) {
  const std::string nome = "RECUSA_" + operacao + "_" + tabela;
  Conn().ExecSQL("DROP TRIGGER " + nome + (Engine() == TEngine::SQLite ? "" : " ON " + tabela));
}

}  // namespace db::fixture
