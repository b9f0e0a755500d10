#pragma once
// The engine under a TConnection. SOCI opens and owns the session; the
// statements run through the back end's native handle so that the types of
// the results (exact NUMERIC text, blobs, booleans, dates) and the bound
// parameters stay under the data layer's control.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/ConnectionParams.h"
#include "platform/db/FieldDef.h"
#include "platform/db/Param.h"
#include "platform/db/detail/Rows.h"
#include "platform/db/detail/SqlText.h"
#include "platform/rtl/Variant.h"

namespace db::detail {

// Column types a caller insists on (TSQLDataSet::SetFieldType), by upper-case name.
struct TypeOverride {
  std::string name;
  TFieldType type;
  int size;
};

// A statement's rows read one at a time (TLeitor). Next reads a row into
// cells that stay valid until the next call; nothing else is kept. The
// cursor belongs to its statement's run: it goes before its statement.
class RowCursor {
public:
  virtual ~RowCursor() = default;
  const std::vector<TFieldDef>& Columns() const { return row_.columns; }
  // False past the last row, and from then on.
  virtual bool Next() = 0;
  const Cell* Row() const { return cells_.data(); }

protected:
  explicit RowCursor(std::vector<TFieldDef> columns) {
    row_.columns = std::move(columns);
    cells_.resize(row_.columns.size());
  }
  ResultSet row_;  // the columns, and the arena of the current row's texts
  std::vector<Cell> cells_;
};

class Statement {
public:
  virtual ~Statement() = default;
  // params: one per position of the parsed statement.
  virtual std::int64_t Execute(const std::vector<const TParam*>& params) = 0;
  virtual ResultSet Query(const std::vector<const TParam*>& params,
                          const std::vector<TypeOverride>& overrides) = 0;
  // Runs the statement for a forward read of its rows. A column without a
  // declared type gives each value as stored.
  virtual std::unique_ptr<RowCursor> Read(const std::vector<const TParam*>& params,
                                          const std::vector<TypeOverride>& overrides) = 0;
  // True once the connection it was made on has closed.
  virtual bool Released() const = 0;
};

class Session {
public:
  virtual ~Session() = default;
  virtual TEngine Engine() const = 0;
  virtual bool Alive() const = 0;
  virtual std::unique_ptr<Statement> Prepare(const ParsedSql& sql, bool keep) = 0;
  // A statement without parameters or rows (transaction control, pragmas).
  virtual void Exec(const std::string& sql) = 0;
  virtual bool InTransaction() const = 0;
  virtual void Begin() = 0;

  // Statements of one connection never overlap, even when a caller breaks
  // the one-thread rule.
  std::recursive_mutex mutex;
  int savepoints = 0;
};

std::unique_ptr<Session> OpenSqlite(const ConnectionParams& params);
std::unique_ptr<Session> OpenPostgres(const ConnectionParams& params);
// For a few seconds after the PostgreSQL server of `params` left a statement
// or a new connection waiting in vain, raises the error of a lost connection
// unless the server answers a brief check.
void RefuseWhileSilent(const ConnectionParams& params);

// Names reported by the engines, made unique (ID, ID_1, ...) and upper case.
void NormaliseColumnNames(std::vector<TFieldDef>& columns);
// Decides the field type of a declared column type name ("NUMERIC(18,4)",
// "VARCHAR(60)", "DATE"); Unknown when the name says nothing.
TFieldDef TypeFromDeclaration(const std::string& declared);

}  // namespace db::detail
