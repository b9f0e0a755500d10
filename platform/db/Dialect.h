#pragma once
// The engines and the few places where their SQL differs. Statements are
// written once in the subset both engines accept (COALESCE, ||, CAST, CASE,
// standard joins, LIMIT, INSERT ... RETURNING, ON CONFLICT); what differs is
// asked of the dialect.
//
// Shared behaviour the connection sets up on both engines:
// - LIKE is case-sensitive; search with UPPER(column) LIKE :TEXT and an
//   upper-cased parameter. UPPER and LOWER map accented letters on both.
// - Unquoted identifiers: PostgreSQL folds them to lower case; result field
//   names are reported in upper case on both engines.
// - Text parameters reach PostgreSQL untyped, as a quoted literal would, so
//   they fit any column; a text parameter whose only use says nothing of its
//   type (":P IS NULL") is written CAST(:P AS VARCHAR(n)).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/FieldType.h"

namespace db {

enum class TEngine { SQLite, PostgreSQL };

enum class TDatePart { Year, Month, Day, Hour, Minute, Second, DayOfWeek /* 0 = Sunday */ };

class Dialect {
public:
  explicit Dialect(TEngine engine) : engine_(engine) {}

  TEngine Engine() const { return engine_; }
  std::string_view Name() const;  // "SQLite", "PostgreSQL"

  // The server's local date, date-time (whole seconds) and time.
  std::string CurrentDate() const;
  std::string CurrentTimestamp() const;
  std::string CurrentTime() const;
  // An integer part of a date or date-time expression.
  std::string DatePart(TDatePart part, const std::string& expression) const;
  // The date (no time) of a date-time expression.
  std::string DateOf(const std::string& expression) const;
  // A date plus a number of days (an integer expression, may be negative).
  std::string AddDays(const std::string& dateExpression, const std::string& daysExpression) const;

  // " LIMIT n" and " LIMIT n OFFSET m": the Top-N of the searches.
  std::string Limit(std::int64_t count) const;
  std::string Limit(std::int64_t count, std::int64_t offset) const;

  // INSERT of the columns as parameters of the same names (:COLUMN) that
  // updates the other columns when a row with the same key exists.
  std::string Upsert(const std::string& table, const std::vector<std::string>& columns,
                     const std::vector<std::string>& keyColumns) const;
  // Appended to an INSERT so that it returns the generated key as a result
  // row (run it with TQuery::Open or TConnection::ExecScalar).
  std::string Returning(const std::string& column) const;

  // Column types for code that creates tables.
  std::string TypeName(TFieldType type, int size = 0) const;
  // An integer key the database numbers by itself.
  std::string IdentityColumn(const std::string& name) const;

  // A LIKE pattern that finds `text` anywhere, its "%", "_" and "\\" taken
  // literally: bind it as a parameter and follow the LIKE with LikeEscape.
  //   "UPPER(DESCRICAO) LIKE :P" + std::string(Dialect::LikeEscape)
  static std::string LikeContains(std::string_view text);
  // The same for a text the column must start with.
  static std::string LikeStartsWith(std::string_view text);
  static constexpr const char* LikeEscape = " ESCAPE '\\'";

  // A non-negative integer expression as text of three digits, zero-padded
  // (7 gives '007'), as the tables that keep a station number as text store
  // it: compare those columns with an integer key through this.
  static std::string ThreeDigits(const std::string& integerExpression);

  // True for a plain SQL identifier ([A-Za-z_][A-Za-z0-9_]*): names of
  // tables and columns are pasted into statements only after this test.
  static bool IsIdentifier(std::string_view name);

private:
  TEngine engine_;
};

}  // namespace db
