#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/db/DatabaseError.h"
#include "platform/db/OpenFiles.h"
#include "platform/db/detail/EngineError.h"
#include "platform/db/detail/Session.h"
#include "platform/db/detail/SociBackend.h"
#include "platform/db/detail/Values.h"
#include "platform/rtl/Strings.h"

// SOCI's header declares the SQLite API inside namespace sqlite_api.
using namespace sqlite_api;

namespace db::detail {

namespace {

class SqliteSession;

// Every statement of a connection runs under the session's mutex, so
// SQLite's own per-connection mutex (taken by every call, each column read
// included) is dropped. Set before the library starts; it cannot change later.
void UseMultiThreadMode() {
  static const bool set = [] {
    if (sqlite3_threadsafe() == 0) return false;
    return sqlite3_config(SQLITE_CONFIG_MULTITHREAD) == SQLITE_OK;
  }();
  (void)set;
}

// A new database file is created for its owner only: it holds the company's
// data and secrets. SQLite gives its journal and WAL files the same mode.
void CreateOwnerOnly(const std::string& file) {
  if (file.empty() || file[0] == ':' || file.rfind("file:", 0) == 0) return;  // in memory, URIs
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) ::close(fd);  // an existing file keeps its mode; other errors show at the open
}

[[noreturn]] void Raise(sqlite3* db) {
  RaiseEngineError(TEngine::SQLite, sqlite3_errmsg(db), std::to_string(sqlite3_extended_errcode(db)));
}

// SQLite's own UPPER and LOWER leave accented letters alone.
void CaseFunction(sqlite3_context* context, int, sqlite3_value** argv, bool upper) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  std::string_view view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  std::string out = upper ? rtl::UpperCase(view) : rtl::LowerCase(view);
  sqlite3_result_text(context, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void UpperFunction(sqlite3_context* c, int n, sqlite3_value** v) { CaseFunction(c, n, v, true); }
void LowerFunction(sqlite3_context* c, int n, sqlite3_value** v) { CaseFunction(c, n, v, false); }

// Julian day numbers (SQLite's numeric dates) to days since 1899-12-30.
rtl::TDateTime FromJulian(double julian) { return rtl::TDateTime(julian - 2415018.5); }

std::string_view Bytes(sqlite3_value* value) {
  const char* bytes = static_cast<const char*>(sqlite3_value_blob(value));
  return {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// A stored value as it is stored (a column that declares no type).
void Natural(sqlite3_stmt* stmt, int column, ResultSet& result, Cell& cell) {
  sqlite3_value* value = sqlite3_column_value(stmt, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: result.SetInteger(cell, sqlite3_value_int64(value)); return;
    case SQLITE_FLOAT: result.SetFloat(cell, sqlite3_value_double(value)); return;
    case SQLITE_TEXT: {
      const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      result.SetText(cell, std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value))));
      return;
    }
    case SQLITE_BLOB: result.SetBlob(cell, Bytes(value)); return;
    default: result.SetNull(cell); return;
  }
}

std::string_view TrimmedBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

rtl::Variant FromNumber(std::int64_t i, TFieldType type) {
  switch (type) {
    case TFieldType::Integer: return static_cast<long long>(i);
    case TFieldType::Float: return static_cast<double>(i);
    case TFieldType::Currency: return rtl::Currency::FromInt(i);
    case TFieldType::Boolean: return i != 0;
    case TFieldType::Date: return FromJulian(static_cast<double>(i)).DateOnly();
    case TFieldType::Time: return FromJulian(static_cast<double>(i)).TimeOnly();
    case TFieldType::DateTime: return FromJulian(static_cast<double>(i));
    case TFieldType::Blob: {
      const std::string text = std::to_string(i);
      return rtl::Blob(text.begin(), text.end());
    }
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Unknown: return std::to_string(i);
  }
  return {};
}

// Below the largest amount a Currency holds (2^63 / 10^4), with room for rounding.
constexpr double kMaiorMoeda = 9.2e14;

rtl::Variant FromNumber(double d, TFieldType type) {
  switch (type) {
    case TFieldType::Integer: return static_cast<long long>(std::llround(d));
    case TFieldType::Float: return d;
    case TFieldType::Currency:
      // A number beyond the money range stays as stored: reading the field
      // as money then fails naming the field, and the row can still be read.
      if (!(std::fabs(d) < kMaiorMoeda)) return d;
      return rtl::Currency::FromDouble(d);
    case TFieldType::Boolean: return d != 0.0;
    case TFieldType::Date: return FromJulian(d).DateOnly();
    case TFieldType::Time: return FromJulian(d).TimeOnly();
    case TFieldType::DateTime: return FromJulian(d);
    case TFieldType::Blob: {
      const std::string text = FormatDouble(d);
      return rtl::Blob(text.begin(), text.end());
    }
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Unknown: return FormatDouble(d);
  }
  return {};
}

// A stored value read with the column's declared type, whatever its storage
// class. The column's value is taken once and read as what it holds; the
// common pairs go straight into the cell. Inlined in the row loop: it runs
// for every cell of a fetch.
[[gnu::always_inline]] inline void Typed(sqlite3_stmt* stmt, int column, TFieldType type, ResultSet& result, Cell& cell) {
  sqlite3_value* value = sqlite3_column_value(stmt, column);
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: result.SetNull(cell); return;
    case SQLITE_INTEGER: {
      const std::int64_t i = sqlite3_value_int64(value);
      if (type == TFieldType::Integer) result.SetInteger(cell, i);
      else if (type == TFieldType::Currency && std::llabs(i) < static_cast<std::int64_t>(kMaiorMoeda))
        result.SetCurrency(cell, rtl::Currency::FromInt(i));
      else result.SetValue(cell, FromNumber(i, type));
      return;
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(value);
      if (type == TFieldType::Float) result.SetFloat(cell, d);
      else if (type == TFieldType::Currency && std::fabs(d) < kMaiorMoeda)
        result.SetCurrency(cell, rtl::Currency::FromDouble(d));
      else result.SetValue(cell, FromNumber(d, type));
      return;
    }
    default: break;
  }
  const std::string_view text = Bytes(value);
  switch (type) {
    case TFieldType::String:
    case TFieldType::Memo: result.SetText(cell, text); return;
    case TFieldType::Blob: result.SetBlob(cell, text); return;
    case TFieldType::Date:
      // The stored form of a date: parsed where it lies.
      if (auto date = ParseIsoDate(text)) {
        result.SetDateTime(cell, *date);
        return;
      }
      break;
    default: break;
  }
  if (TrimmedBlanks(text).empty()) {
    result.SetNull(cell);
    return;
  }
  if (auto v = FromEngineText(text, type)) {
    result.SetValue(cell, *v);
    return;
  }
  throw EDatabaseError("Valor '" + std::string(text.substr(0, 60)) + "' da coluna " +
                       result.columns[static_cast<std::size_t>(column)].Name + " não é do tipo " +
                       std::string(FieldTypeName(type)));
}

// The type of a column that declares none, from the values it holds.
void SettleColumn(ResultSet& result, std::size_t column) {
  TFieldDef& def = result.columns[column];
  bool ints = false, floats = false, texts = false, blobs = false;
  result.ForEachRow([&](const Cell* row) {
    switch (row[column].type) {
      case rtl::VarType::Integer: ints = true; break;
      case rtl::VarType::Float: floats = true; break;
      case rtl::VarType::Text: texts = true; break;
      case rtl::VarType::Blob: blobs = true; break;
      default: break;
    }
  });
  if (blobs && !texts && !ints && !floats) def.DataType = TFieldType::Blob;
  else if (texts || blobs) def.DataType = TFieldType::String;
  else if (floats) def.DataType = TFieldType::Float;
  else if (ints) def.DataType = TFieldType::Integer;
  else def.DataType = TFieldType::String;
  result.ForEachRow([&](Cell* row) {
    Cell& v = row[column];
    if (v.IsNull()) return;
    if (def.DataType == TFieldType::Float && v.type == rtl::VarType::Integer)
      result.SetFloat(v, static_cast<double>(v.integer));
    else if (def.DataType == TFieldType::String && v.type != rtl::VarType::Text) {
      if (v.type == rtl::VarType::Blob) v.type = rtl::VarType::Text;  // the same bytes
      else if (v.type == rtl::VarType::Integer) result.SetText(v, std::to_string(v.integer));
      else if (v.type == rtl::VarType::Float) result.SetText(v, FormatDouble(v.real));
    }
  });
}

class SqliteStatement : public Statement {
public:
  SqliteStatement(SqliteSession& session, const ParsedSql& sql, bool keep);
  ~SqliteStatement() override;

  std::int64_t Execute(const std::vector<const TParam*>& params) override;
  ResultSet Query(const std::vector<const TParam*>& params,
                  const std::vector<TypeOverride>& overrides) override;
  std::unique_ptr<RowCursor> Read(const std::vector<const TParam*>& params,
                                  const std::vector<TypeOverride>& overrides) override;
  bool Released() const override { return session_ == nullptr; }
  void Release();

private:
  friend class SqliteCursor;
  sqlite3* Db() const;
  void Bind(const std::vector<const TParam*>& params);
  bool Step();
  // The result's columns: names and the types they are read as.
  std::vector<TFieldDef> Columns(const std::vector<TypeOverride>& overrides) const;
  // The types the columns are read as (Unknown: as stored).
  static std::vector<TFieldType> Types(const std::vector<TFieldDef>& columns);
  // The current row into cells, each column by its type.
  void ReadRow(const std::vector<TFieldType>& types, ResultSet& result, Cell* row) const {
    const int count = static_cast<int>(types.size());
    for (int c = 0; c < count; ++c) {
      if (types[c] == TFieldType::Unknown) Natural(stmt_, c, result, row[c]);
      else Typed(stmt_, c, types[c], result, row[c]);
    }
  }

  SqliteSession* session_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteSession : public Session {
public:
  explicit SqliteSession(const ConnectionParams& params) {
    if (params.Database.empty()) throw EDatabaseError("Arquivo da base de dados não informado");
    if (params.Database.find('"') != std::string::npos)
      throw EDatabaseError("Caminho da base de dados inválido: " + params.Database);
    UseMultiThreadMode();
    CreateOwnerOnly(params.Database);
    try {
      soci_.open(soci::sqlite3, "db=\"" + params.Database + "\"");
    } catch (const soci::soci_error& e) {
      throw EDatabaseError(std::string(e.get_error_message()) + " (" + params.Database + ")");
    }
    db_ = NativeHandle<soci::sqlite3_session_backend>(soci_);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, params.BusyTimeoutMs);
    try {
      Exec("PRAGMA foreign_keys = ON");
      Exec("PRAGMA journal_mode = WAL");
      // Each commit is flushed to the disk before it returns: a note
      // authorised or an order closed stays so after a power cut. (NORMAL
      // flushes at checkpoints only, and a cut loses what came after.)
      Exec("PRAGMA synchronous = FULL");
      Exec("PRAGMA case_sensitive_like = ON");
    } catch (const EDatabaseError& e) {
      throw EDatabaseError(std::string(e.what()) + " (" + params.Database + ")", e.EngineCode(), e.EngineText());
    }
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db_, "upper", 1, flags, nullptr, UpperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "lower", 1, flags, nullptr, LowerFunction, nullptr, nullptr, nullptr);
    if (const char* file = sqlite3_db_filename(db_, "main"); file && *file) file_ = file;
    if (!file_.empty()) RegisterOpenDatabase(file_);
  }

  ~SqliteSession() override {
    std::lock_guard lock(mutex);
    if (!file_.empty()) UnregisterOpenDatabase(file_);
    // Statements kept by datasets are finalised before the file closes.
    for (SqliteStatement* s : std::vector<SqliteStatement*>(live_)) s->Release();
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  TEngine Engine() const override { return TEngine::SQLite; }
  bool Alive() const override { return db_ != nullptr; }

  std::unique_ptr<Statement> Prepare(const ParsedSql& sql, bool keep) override {
    return std::make_unique<SqliteStatement>(*this, sql, keep);
  }

  void Exec(const std::string& sql) override {
    std::lock_guard lock(mutex);
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      RaiseEngineError(TEngine::SQLite, text, std::to_string(sqlite3_extended_errcode(db_)));
    }
  }

  bool InTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
  // The write lock up front: a second writer waits (busy time-out) instead
  // of failing when its transaction first writes.
  void Begin() override { Exec("BEGIN IMMEDIATE"); }

  sqlite3* Db() const { return db_; }
  void Register(SqliteStatement* s) { live_.push_back(s); }
  void Unregister(SqliteStatement* s) { live_.erase(std::remove(live_.begin(), live_.end(), s), live_.end()); }

private:
  soci::session soci_;
  sqlite3* db_ = nullptr;
  std::string file_;  // the database's file, empty in memory
  std::vector<SqliteStatement*> live_;
};

SqliteStatement::SqliteStatement(SqliteSession& session, const ParsedSql& sql, bool keep)
    : session_(&session) {
  std::lock_guard lock(session.mutex);
  const char* tail = nullptr;
  unsigned flags = keep ? SQLITE_PREPARE_PERSISTENT : 0;
  if (sqlite3_prepare_v3(session.Db(), sql.text.c_str(), static_cast<int>(sql.text.size()), flags,
                         &stmt_, &tail) != SQLITE_OK)
    Raise(session.Db());
  if (!stmt_) throw EDatabaseError("Comando SQL vazio");
  // Whatever follows must be only blanks, comments or ";": one statement per call.
  if (tail && *tail) {
    sqlite3_stmt* next = nullptr;
    sqlite3_prepare_v2(session.Db(), tail, -1, &next, nullptr);
    if (next) {
      sqlite3_finalize(next);
      sqlite3_finalize(stmt_);
      throw EDatabaseError("Execute um comando SQL por vez");
    }
  }
  session.Register(this);
}

SqliteStatement::~SqliteStatement() {
  if (!session_) return;
  std::lock_guard lock(session_->mutex);
  session_->Unregister(this);
  sqlite3_finalize(stmt_);
}

void SqliteStatement::Release() {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  session_->Unregister(this);
  session_ = nullptr;
}

sqlite3* SqliteStatement::Db() const {
  if (!session_) throw EDatabaseError("A conexão deste comando foi fechada");
  return session_->Db();
}

void SqliteStatement::Bind(const std::vector<const TParam*>& params) {
  sqlite3* db = Db();
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  for (std::size_t i = 0; i < params.size(); ++i) {
    int at = static_cast<int>(i + 1);
    const TParam& p = *params[i];
    const rtl::Variant& v = p.Value();
    int rc = SQLITE_OK;
    switch (v.Type()) {
      case rtl::VarType::Null: rc = sqlite3_bind_null(stmt_, at); break;
      case rtl::VarType::Integer: rc = sqlite3_bind_int64(stmt_, at, *v.Get<std::int64_t>()); break;
      case rtl::VarType::Float: rc = sqlite3_bind_double(stmt_, at, *v.Get<double>()); break;
      case rtl::VarType::Currency:
        rc = sqlite3_bind_double(stmt_, at, v.Get<rtl::Currency>()->ToDouble());
        break;
      case rtl::VarType::Boolean: rc = sqlite3_bind_int(stmt_, at, *v.Get<bool>() ? 1 : 0); break;
      case rtl::VarType::Blob: {
        const rtl::Blob& b = *v.Get<rtl::Blob>();
        rc = sqlite3_bind_blob64(stmt_, at, b.data(), b.size(), SQLITE_TRANSIENT);
        break;
      }
      case rtl::VarType::Text:
      case rtl::VarType::DateTime: {
        std::string text = EngineText(v, p.DataType());
        rc = sqlite3_bind_text64(stmt_, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
      }
    }
    if (rc != SQLITE_OK) Raise(db);
  }
}

bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3* db = Db();
  std::string message = sqlite3_errmsg(db);
  std::string code = std::to_string(sqlite3_extended_errcode(db));
  sqlite3_reset(stmt_);
  RaiseEngineError(TEngine::SQLite, message, code);
}

std::int64_t SqliteStatement::Execute(const std::vector<const TParam*>& params) {
  Db();  // raises when the connection is gone
  std::lock_guard lock(session_->mutex);
  Bind(params);
  while (Step()) {
  }
  std::int64_t changed = sqlite3_stmt_readonly(stmt_) ? 0 : sqlite3_changes64(Db());
  sqlite3_reset(stmt_);
  return changed;
}

std::vector<TFieldDef> SqliteStatement::Columns(const std::vector<TypeOverride>& overrides) const {
  const int count = sqlite3_column_count(stmt_);
  std::vector<TFieldDef> columns(static_cast<std::size_t>(count));
  for (int c = 0; c < count; ++c) {
    const char* declared = sqlite3_column_decltype(stmt_, c);
    columns[c] = TypeFromDeclaration(declared ? declared : "");
    const char* name = sqlite3_column_name(stmt_, c);
    columns[c].Name = name ? name : "";
  }
  NormaliseColumnNames(columns);
  for (const TypeOverride& o : overrides)
    for (auto& column : columns)
      if (column.Name == o.name) {
        column.DataType = o.type;
        column.Size = o.size;
      }
  return columns;
}

std::vector<TFieldType> SqliteStatement::Types(const std::vector<TFieldDef>& columns) {
  std::vector<TFieldType> types;
  types.reserve(columns.size());
  for (const TFieldDef& column : columns) types.push_back(column.DataType);
  return types;
}

ResultSet SqliteStatement::Query(const std::vector<const TParam*>& params,
                                 const std::vector<TypeOverride>& overrides) {
  Db();  // raises when the connection is gone
  std::lock_guard lock(session_->mutex);
  Bind(params);
  ResultSet result;
  result.columns = Columns(overrides);
  const std::vector<TFieldType> types = Types(result.columns);
  while (Step()) ReadRow(types, result, result.NewRow());
  sqlite3_reset(stmt_);
  // A column that declares no type was read as stored; it is settled now.
  for (std::size_t c = 0; c < result.columns.size(); ++c)
    if (result.columns[c].DataType == TFieldType::Unknown) SettleColumn(result, c);
  return result;
}

// Steps the statement a row at a time under the session's lock; the texts
// of a row are copied into the cursor's arena, as a value of a Typed or
// Natural read may need converting first.
class SqliteCursor : public RowCursor {
public:
  SqliteCursor(SqliteStatement& statement, std::vector<TFieldDef> columns)
      : RowCursor(std::move(columns)), statement_(statement), types_(SqliteStatement::Types(row_.columns)) {}
  ~SqliteCursor() override {
    if (statement_.Released()) return;
    std::lock_guard lock(statement_.session_->mutex);
    sqlite3_reset(statement_.stmt_);  // no read is left open on the file
  }

  bool Next() override {
    if (done_) return false;
    statement_.Db();  // raises when the connection is gone
    std::lock_guard lock(statement_.session_->mutex);
    done_ = true;  // also after a failed step, which resets the statement
    if (!statement_.Step()) {
      sqlite3_reset(statement_.stmt_);
      return false;
    }
    done_ = false;
    row_.arena->Clear();
    statement_.ReadRow(types_, row_, cells_.data());
    return true;
  }

private:
  SqliteStatement& statement_;
  const std::vector<TFieldType> types_;
  bool done_ = false;
};

std::unique_ptr<RowCursor> SqliteStatement::Read(const std::vector<const TParam*>& params,
                                                 const std::vector<TypeOverride>& overrides) {
  Db();  // raises when the connection is gone
  std::lock_guard lock(session_->mutex);
  Bind(params);
  return std::make_unique<SqliteCursor>(*this, Columns(overrides));
}

}  // namespace

std::unique_ptr<Session> OpenSqlite(const ConnectionParams& params) {
  return std::make_unique<SqliteSession>(params);
}

}  // namespace db::detail
