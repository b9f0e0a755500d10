#pragma once
// A dataset over one table, updatable by its key: the "direct tables" of the
// data modules. The server-side filter and order are SQL set by code (never
// text a user typed); values go in as parameters of the filter:
//
//   db::TTable t(conn, "Clientes");
//   t.SetTableName("CLIENTES");
//   t.SetKeyFields("ID");
//   t.SetFilterSQL("ID_CONTRIBUINTE = :EMPRESA");
//   t.ParamByName("EMPRESA").SetAsInteger(1);
//   t.SetOrderBy("RAZAOSOCIAL");
//   t.Open();

#include <string>

#include "platform/db/SQLDataSet.h"

namespace db {

class TTable : public TSQLDataSet {
public:
  explicit TTable(TCustomConnection& connection, std::string name = {});

  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& table);  // a plain identifier
  void SetKeyFields(const std::string& keyFields);

  // A WHERE condition without the word WHERE; empty: all rows. Changing it
  // while open takes effect at the next Open or Refresh.
  const std::string& FilterSQL() const { return filterSQL_; }
  void SetFilterSQL(const std::string& condition);
  // An ORDER BY list without the words ORDER BY.
  const std::string& OrderBy() const { return orderBy_; }
  void SetOrderBy(const std::string& orderBy);

private:
  void Rebuild();

  std::string tableName_, keyList_, filterSQL_, orderBy_;
};

}  // namespace db
