/*
 * Builds SQL fragments that mean the same on SQLite and PostgreSQL, branching on engine_ where the
 * syntax differs. Nothing here runs a statement: callers splice the returned text into their own
 * SQL. Expressions are pasted as given, while table and column names pass CheckIdentifier first
 * and raise EDatabaseError when refused. The LIKE helpers and ThreeDigits produce the same text
 * for either engine.
 */
#include "platform/db/Dialect.h"

#include "platform/db/DatabaseError.h"

namespace db {

namespace {

// Names cannot be bound as parameters, so they go into the SQL unquoted; this check must run
// before a name is concatenated.
void CheckIdentifier(const std::string& name) {
  if (!Dialect::IsIdentifier(name)) throw EDatabaseError("Nome SQL inválido: '" + name + "'");
}

std::string Join(const std::vector<std::string>& items, const std::string& prefix,
                 const std::string& suffix, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += prefix + items[i] + suffix;
  }
  return out;
}

}  // namespace

std::string_view Dialect::Name() const {
  return engine_ == TEngine::SQLite ? "SQLite" : "PostgreSQL";
}

// SQLite's CURRENT_* keywords are UTC; the business works on local time.
std::string Dialect::CurrentDate() const {
  return engine_ == TEngine::SQLite ? "DATE('now', 'localtime')" : "CURRENT_DATE";
}

std::string Dialect::CurrentTimestamp() const {
  // Precision 0 keeps PostgreSQL at whole seconds, as DATETIME gives on SQLite.
  return engine_ == TEngine::SQLite ? "DATETIME('now', 'localtime')" : "LOCALTIMESTAMP(0)";
}

std::string Dialect::CurrentTime() const {
  return engine_ == TEngine::SQLite ? "TIME('now', 'localtime')" : "LOCALTIME(0)";
}

std::string Dialect::DatePart(TDatePart part, const std::string& expression) const {
  if (engine_ == TEngine::SQLite) {
    const char* format = "%Y";
    switch (part) {
      case TDatePart::Year: format = "%Y"; break;
      case TDatePart::Month: format = "%m"; break;
      case TDatePart::Day: format = "%d"; break;
      case TDatePart::Hour: format = "%H"; break;
      case TDatePart::Minute: format = "%M"; break;
      case TDatePart::Second: format = "%S"; break;
      // %w and PostgreSQL's DOW number the days alike: Sunday is 0, Saturday 6.
      case TDatePart::DayOfWeek: format = "%w"; break;
    }
    // STRFTIME yields text such as '07'; the cast makes it the integer 7, so comparisons are
    // numeric on both engines.
    return std::string("CAST(STRFTIME('") + format + "', " + expression + ") AS INTEGER)";
  }
  const char* field = "YEAR";
  switch (part) {
    case TDatePart::Year: field = "YEAR"; break;
    case TDatePart::Month: field = "MONTH"; break;
    case TDatePart::Day: field = "DAY"; break;
    case TDatePart::Hour: field = "HOUR"; break;
    case TDatePart::Minute: field = "MINUTE"; break;
    case TDatePart::Second: field = "SECOND"; break;
    case TDatePart::DayOfWeek: field = "DOW"; break;
  }
  return std::string("CAST(EXTRACT(") + field + " FROM " + expression + ") AS INTEGER)";
}

std::string Dialect::DateOf(const std::string& expression) const {
  return engine_ == TEngine::SQLite ? "DATE(" + expression + ")"
                                    : "CAST(" + expression + " AS DATE)";
}

std::string Dialect::AddDays(const std::string& dateExpression,
                             const std::string& daysExpression) const {
  // SQLite takes the shift as a text modifier: -3 becomes '-3 days'. PostgreSQL adds an integer to
  // a date as days, hence the casts on both operands.
  if (engine_ == TEngine::SQLite)
    return "DATE(" + dateExpression + ", CAST(" + daysExpression + " AS TEXT) || ' days')";
  return "(CAST(" + dateExpression + " AS DATE) + CAST(" + daysExpression + " AS INTEGER))";
}

std::string Dialect::Limit(std::int64_t count) const {
  // A negative count becomes 0 and returns no rows; passed through, SQLite would read it as no
  // limit and PostgreSQL would refuse it. The leading space lets the clause be appended directly.
  return " LIMIT " + std::to_string(count < 0 ? 0 : count);
}

std::string Dialect::Limit(std::int64_t count, std::int64_t offset) const {
  return Limit(count) + " OFFSET " + std::to_string(offset < 0 ? 0 : offset);
}

// Values are named parameters spelled like their columns. For table T, columns ID and NOME, key
// ID: INSERT INTO T (ID, NOME) VALUES (:ID, :NOME) ON CONFLICT (ID) DO UPDATE SET NOME =
// excluded.NOME. The engines require a unique constraint or primary key on exactly the key
// columns.
std::string Dialect::Upsert(const std::string& table, const std::vector<std::string>& columns,
                            const std::vector<std::string>& keyColumns) const {
  CheckIdentifier(table);
  for (const auto& c : columns) CheckIdentifier(c);
  for (const auto& k : keyColumns) CheckIdentifier(k);
  if (columns.empty() || keyColumns.empty())
    throw EDatabaseError("Upsert sem colunas ou sem chave na tabela " + table);
  std::vector<std::string> others;
  for (const auto& c : columns) {
    bool isKey = false;
    // The comparison is case-sensitive, so keys must be spelled as in columns to stay out of the
    // SET list.
    for (const auto& k : keyColumns) isKey = isKey || c == k;
    if (!isKey) others.push_back(c);
  }
  std::string sql = "INSERT INTO " + table + " (" + Join(columns, "", "", ", ") + ") VALUES (" +
                    Join(columns, ":", "", ", ") + ") ON CONFLICT (" +
                    Join(keyColumns, "", "", ", ") + ")";
  // With only key columns the SET list would be empty, which is invalid SQL, so an existing row is
  // left alone.
  if (others.empty()) return sql + " DO NOTHING";
  std::string sets;
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (i) sets += ", ";
    sets += others[i] + " = excluded." + others[i];
  }
  return sql + " DO UPDATE SET " + sets;
}

std::string Dialect::Returning(const std::string& column) const {
  CheckIdentifier(column);
  return " RETURNING " + column;
}

std::string Dialect::TypeName(TFieldType type, int size) const {
  bool lite = engine_ == TEngine::SQLite;
  switch (type) {
    case TFieldType::Integer: return "INTEGER";
    case TFieldType::Float: return "DOUBLE PRECISION";
    case TFieldType::Currency: return "NUMERIC(18,4)";
    case TFieldType::String:
      // Size matters only here; zero or less gives a VARCHAR without a length.
      return size > 0 ? "VARCHAR(" + std::to_string(size) + ")" : "VARCHAR";
    case TFieldType::Memo: return "TEXT";
    case TFieldType::Date: return "DATE";
    case TFieldType::Time: return "TIME";
    case TFieldType::DateTime: return "TIMESTAMP";
    case TFieldType::Boolean: return "BOOLEAN";
    case TFieldType::Blob: return lite ? "BLOB" : "BYTEA";
    case TFieldType::Unknown: break;
  }
  throw EDatabaseError("Tipo de campo sem coluna correspondente");
}

std::string Dialect::IdentityColumn(const std::string& name) const {
  CheckIdentifier(name);
  // The text already declares the primary key, so the table must not declare another. SQLite
  // accepts AUTOINCREMENT only on INTEGER PRIMARY KEY; BY DEFAULT lets PostgreSQL accept explicit
  // ids too.
  return engine_ == TEngine::SQLite ? name + " INTEGER PRIMARY KEY AUTOINCREMENT"
                                    : name + " INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
}

bool Dialect::IsIdentifier(std::string_view name) {
  // 63 bytes is PostgreSQL's default identifier limit; longer names would be truncated there.
  if (name.empty() || name.size() > 63) return false;
  // Plain ASCII ranges keep the result independent of the locale; accented letters, dots and
  // spaces are refused.
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  for (char c : name)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

namespace {
// Escapes the wildcards so they match themselves: 10%_A becomes 10\%\_A. Backslash is PostgreSQL's
// default escape, but SQLite has none, so the query there needs an ESCAPE clause. Quotes are not
// doubled: bind the result as a parameter.
std::string LikeLiteral(std::string_view text) {
  std::string padrao;
  padrao.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') padrao += '\\';
    padrao += c;
  }
  return padrao;
}
}  // namespace

std::string Dialect::LikeContains(std::string_view text) { return "%" + LikeLiteral(text) + "%"; }

std::string Dialect::LikeStartsWith(std::string_view text) { return LikeLiteral(text) + "%"; }

// Pads to three digits: 7 gives '007', 42 gives '042', 123 stays '123'. Meant for 0 to 999. The
// expression is repeated three times in the SQL, so it should give the same value each time.
std::string Dialect::ThreeDigits(const std::string& integerExpression) {
  const std::string& e = integerExpression;
  return "(CASE WHEN " + e + " < 10 THEN '00' WHEN " + e + " < 100 THEN '0' ELSE '' END || CAST(" + e +
         " AS VARCHAR(3)))";
}

}  // namespace db
