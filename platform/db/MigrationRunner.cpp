/*
 * Brings a database schema up to date from a folder of numbered .sql files. Update goes through
 * them in version order, keeps the lines meant for the connected engine and runs each file in a
 * transaction of its own, together with the SCHEMA_VERSION row that records it, so the two are
 * committed together. That table is the only memory of what was done: a version found there is
 * skipped. The functions at the end look for the schema folder and run the main or the audit set
 * under it.
 */
#include "platform/db/MigrationRunner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/TransactionLock.h"
#include "platform/db/detail/SqlText.h"
#include "platform/db/detail/Values.h"
#include "platform/rtl/SystemInfo.h"

namespace fs = std::filesystem;

namespace db {

namespace {

constexpr const char* kVersionTable =
    "CREATE TABLE IF NOT EXISTS SCHEMA_VERSION ("
    "VERSAO INTEGER NOT NULL PRIMARY KEY, "
    "ARQUIVO VARCHAR(200) NOT NULL, "
    "APLICADO_EM TIMESTAMP NOT NULL)";

// Any fixed number: the lock that keeps two stations from migrating the
// same database at once.
constexpr std::int64_t kMigrationLock = 734110201;

std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EDatabaseError("Não foi possível ler a migração " + file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// VERSAO is declared NOT NULL, so a null scalar can only mean that no row has this version.
bool IsApplied(TConnection& conn, int version) {
  return !conn.ExecScalar("SELECT VERSAO FROM SCHEMA_VERSION WHERE VERSAO = :V", {{"V", version}}).IsNull();
}

}  // namespace

MigrationRunner::MigrationRunner(TConnection& connection, std::string folder)
    : connection_(connection), folder_(std::move(folder)) {}

// Lists the migrations without touching the database. One badly named .sql file stops the whole
// listing, so a misnamed migration is reported instead of being left out in silence.
std::vector<TMigration> MigrationRunner::Available() const {
  std::error_code error;
  if (!fs::is_directory(folder_, error))
    throw EDatabaseError("Pasta de migrações não encontrada: " + folder_);
  std::vector<TMigration> out;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".sql") continue;
    std::string name = entry.path().filename().string();
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // Digits must come first and an underscore right after them: "0012_itens.sql" stops at digits
    // = 4 and gives version 12, while "itens.sql" and "0012.sql" are refused.
    if (digits == 0 || digits >= name.size() || name[digits] != '_')
      throw EDatabaseError("Nome de migração inválido (esperado 0001_nome.sql): " + name);
    int version = std::stoi(name.substr(0, digits));
    if (version <= 0) throw EDatabaseError("Versão de migração inválida: " + name);
    // Leading zeros do not count, so "12_a.sql" and "0012_b.sql" are the same version. Since
    // SCHEMA_VERSION keeps one row a version, the second file would be taken as already applied.
    for (const auto& m : out)
      if (m.Version == version)
        throw EDatabaseError("Versão " + std::to_string(version) + " usada por dois arquivos: " +
                             fs::path(m.File).filename().string() + " e " + name);
    out.push_back({version, entry.path().string()});
  }
  // A directory iterator gives its entries in no set order; sorting by number rather than by name
  // also puts 9 before 10 when the names are not padded.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Version < b.Version; });
  return out;
}

std::vector<int> MigrationRunner::Applied() const {
  std::vector<int> out;
  TQuery q(connection_, "SCHEMA_VERSION");
  // A new database has no version table yet.
  bool exists = connection_.Engine() == TEngine::SQLite
                    ? !connection_.ExecScalar("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                              "UPPER(name) = 'SCHEMA_VERSION'").IsNull()
                    : !connection_.ExecScalar("SELECT to_regclass('schema_version')::text").IsNull();
  // This read does not create the table; Update does that in its first transaction.
  if (!exists) return out;
  q.SetSQL("SELECT VERSAO FROM SCHEMA_VERSION ORDER BY VERSAO");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) out.push_back(static_cast<int>(q.FieldByName("VERSAO").AsInteger()));
  return out;
}

// The engine marks work line by line, before the text is split into statements. A statement over
// several lines therefore needs its mark on each line that belongs to one engine, and a line
// carrying both marks is dropped for both.
std::vector<std::string> MigrationRunner::Statements(const std::string& text, bool sqlite) {
  std::string kept;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    bool onlySqlite = line.find("--@sqlite") != std::string::npos;
    bool onlyPostgres = line.find("--@postgresql") != std::string::npos;
    if ((onlySqlite && !sqlite) || (onlyPostgres && sqlite)) continue;
    // The line end goes back in, or a "--" comment would swallow the line after it.
    kept += line + "\n";
  }
  return detail::SplitStatements(kept);
}

std::vector<int> MigrationRunner::Update() {
  // Each file below begins and commits its own transaction, which an outer one would defeat.
  if (connection_.InTransaction())
    throw EDatabaseError("As migrações não podem rodar dentro de uma transação aberta");
  bool sqlite = connection_.Engine() == TEngine::SQLite;
  std::vector<int> applied;
  for (const TMigration& m : Available()) {
    std::string file = fs::path(m.File).filename().string();
    // Read and split before the transaction begins, so an unreadable file fails before the
    // database is locked.
    std::vector<std::string> statements = Statements(ReadText(m.File), sqlite);
    TTransaction transaction(connection_);  // SQLite: BEGIN IMMEDIATE locks the file
    try {
      TransactionLock(connection_, kMigrationLock);
      connection_.ExecSQL(kVersionTable);
      // Asked after the lock is held: another station may have applied this version while this one
      // waited. Leaving without Commit loses nothing, as the file's statements have not run.
      if (IsApplied(connection_, m.Version)) continue;
      for (const std::string& sql : statements) connection_.ExecSQL(sql);
      connection_.ExecSQL("INSERT INTO SCHEMA_VERSION (VERSAO, ARQUIVO, APLICADO_EM) VALUES (:V, :A, " +
                              connection_.SQLDialect().CurrentTimestamp() + ")",
                          {{"V", m.Version}, {"A", file}});
      transaction.Commit();
    } catch (const EDatabaseError& e) {
      // The files before this one stay committed, so the next run skips them and starts again at
      // the one that failed.
      throw EDatabaseError("Migração " + file + " falhou: " + e.what(), e.EngineCode());
    }
    applied.push_back(m.Version);
  }
  // Only the versions this call applied; empty when the database was already up to date.
  return applied;
}

std::string DefaultSchemaFolder() {
  std::vector<fs::path> candidates;
  std::string exe = rtl::ExecutableFolder();
  if (!exe.empty()) {
    // For an executable in /opt/app/bin the folders tried are, in order, /opt/app/bin/schema,
    // /opt/app/schema, /opt/schema and /opt/app/share/trumoadm/schema.
    fs::path base(exe);
    candidates.push_back(base / "schema");
    candidates.push_back(base.parent_path() / "schema");
    candidates.push_back(base.parent_path().parent_path() / "schema");
    candidates.push_back(base.parent_path() / "share" / "trumoadm" / "schema");
  }
#ifdef TRUMO_SOURCE_DIR
  candidates.push_back(fs::path(TRUMO_SOURCE_DIR) / "schema");
#endif
  std::error_code error;
  // A folder counts only when it has "main" inside, so an unrelated "schema" folder is passed
  // over. With no match the result is empty, which BringUpToDate turns into an error.
  for (const fs::path& c : candidates)
    if (fs::is_directory(c / "main", error)) return c.string();
  return {};
}

std::string SchemaSetFolder(const std::string& schemaFolder, TSchemaSet set) {
  return (fs::path(schemaFolder) / (set == TSchemaSet::Main ? "main" : "audit")).string();
}

std::vector<int> BringUpToDate(TConnection& connection, const std::string& schemaFolder, TSchemaSet set) {
  if (schemaFolder.empty()) throw EDatabaseError("Pasta do esquema da base de dados não encontrada");
  return MigrationRunner(connection, SchemaSetFolder(schemaFolder, set)).Update();
}

}  // namespace db
