/*
 * Composes a SELECT over one table from separately set parts and hands it to the base class, which
 * takes the parameters from it. The setters work in any order: each stores its part, and whichever
 * of table name and key comes second sets the update table.
 */
#include "platform/db/Table.h"

#include "platform/db/Dialect.h"
#include "platform/rtl/Strings.h"

namespace db {

TTable::TTable(TCustomConnection& connection, std::string name)
    : TSQLDataSet(connection, std::move(name)) {}

void TTable::SetTableName(const std::string& table) {
  if (!Dialect::IsIdentifier(table)) Fail("nome de tabela inválido: '" + table + "'");
  tableName_ = table;
  if (!keyList_.empty()) SetUpdateTable(tableName_, keyList_);
  Rebuild();
}

void TTable::SetKeyFields(const std::string& keyFields) {
  keyList_ = keyFields;
  if (!tableName_.empty()) SetUpdateTable(tableName_, keyList_);
}

void TTable::SetFilterSQL(const std::string& condition) {
  filterSQL_ = rtl::Trim(condition);
  Rebuild();
}

void TTable::SetOrderBy(const std::string& orderBy) {
  orderBy_ = rtl::Trim(orderBy);
  Rebuild();
}

void TTable::Rebuild() {
  // Until a table is named, filter and order are only stored; SetTableName then builds with them.
  if (tableName_.empty()) return;
  std::string sql = "SELECT * FROM " + tableName_;
  if (!filterSQL_.empty()) sql += " WHERE " + filterSQL_;
  if (!orderBy_.empty()) sql += " ORDER BY " + orderBy_;
  SetStatement(sql);
}

}  // namespace db
