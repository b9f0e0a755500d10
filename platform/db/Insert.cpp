/*
 * Builds INSERT statements from table and column names and runs them for one row or for many.
 * InsertRow binds by name through the connection, while InsertRows prepares a multi-row statement
 * on the session and binds by position. Both paths pass through CheckNames before any SQL is
 * built, because names are pasted into the text and only values travel as parameters.
 */
#include "platform/db/Insert.h"

#include <algorithm>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/detail/Session.h"
#include "platform/db/detail/SqlText.h"

namespace db {

namespace {

// Rows per statement of InsertRows: well inside SQLite's 999 parameters for
// tables of a few columns, and few round trips to a server.
constexpr std::size_t kRowsPerStatement = 100;

void CheckNames(const std::string& table, const std::vector<std::string>& columns) {
  if (columns.empty()) throw EDatabaseError("Inserção sem colunas na tabela " + table);
  for (const std::string& name : columns)
    if (!Dialect::IsIdentifier(name)) throw EDatabaseError("Nome SQL inválido: '" + name + "'");
  if (!Dialect::IsIdentifier(table)) throw EDatabaseError("Nome SQL inválido: '" + table + "'");
}

std::string ColumnList(const std::vector<std::string>& columns, const std::string& prefix,
                       const std::string& suffix) {
  std::string out;
  // With columns A and B, prefix ":" and suffix "_1" this gives ":A_1, :B_1"; with both empty it
  // gives the plain column list.
  for (const std::string& name : columns) out += (out.empty() ? "" : ", ") + prefix + name + suffix;
  return out;
}

// "INSERT INTO T (A, B) VALUES (:A_0, :B_0), (:A_1, :B_1), ...": its
// parameters appear row by row, column by column.
std::string InsertRowsSql(const std::string& table, const std::vector<std::string>& columns, std::size_t rows) {
  std::string sql = "INSERT INTO " + table + " (" + ColumnList(columns, "", "") + ") VALUES ";
  for (std::size_t i = 0; i < rows; ++i)
    sql += (i ? ", (" : "(") + ColumnList(columns, ":", "_" + std::to_string(i)) + ")";
  return sql;
}

}  // namespace

std::string InsertSql(const std::string& table, const std::vector<std::string>& columns) {
  CheckNames(table, columns);
  return "INSERT INTO " + table + " (" + ColumnList(columns, "", "") + ") VALUES (" +
         ColumnList(columns, ":", "") + ")";
}

void InsertRow(TConnection& connection, const std::string& table, const TParamValues& values) {
  std::vector<std::string> columns;
  columns.reserve(values.size());
  for (const auto& [name, value] : values) columns.push_back(name);
  connection.ExecSQL(InsertSql(table, columns), values);
}

void InsertRows(TConnection& connection, const std::string& table, const std::vector<std::string>& columns,
                const std::vector<std::vector<rtl::Variant>>& rows) {
  CheckNames(table, columns);
  // All widths are checked before the first batch runs, since a short row would shift the values
  // of the rows after it to the wrong parameters.
  for (const auto& row : rows)
    if (row.size() != columns.size())
      throw EDatabaseError("Linha com " + std::to_string(row.size()) + " valores para " +
                           std::to_string(columns.size()) + " colunas na tabela " + table);
  detail::Session& session = connection.Session();
  std::unique_ptr<detail::Statement> statement;
  std::size_t preparedRows = 0;
  std::vector<TParam> values;
  std::vector<const TParam*> positional;
  // No rows means no statement at all. Nothing here starts a transaction, so a caller that wants
  // all batches or none has to open one.
  for (std::size_t first = 0; first < rows.size(); first += kRowsPerStatement) {
    const std::size_t count = std::min(kRowsPerStatement, rows.size() - first);
    // The SQL depends on the row count, so it is prepared again only when that changes: 250 rows
    // run as 100, 100 and 50 with two preparations.
    if (!statement || count != preparedRows) {
      statement = session.Prepare(detail::ParseSql(InsertRowsSql(table, columns, count), connection.Engine()), true);
      preparedRows = count;
    }
    values.clear();
    values.reserve(count * columns.size());
    // Values go in row by row and column by column, the order of the placeholders in
    // InsertRowsSql; the parameters need no names because they are bound by position.
    for (std::size_t i = 0; i < count; ++i)
      for (const rtl::Variant& value : rows[first + i]) values.emplace_back(std::string()).SetValue(value);
    positional.clear();
    // The pointers are taken once the vector is complete, as growth could move its elements.
    for (const TParam& value : values) positional.push_back(&value);
    statement->Execute(positional);
  }
}

}  // namespace db
