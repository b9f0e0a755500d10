#include "platform/db/Insert.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"

namespace db {

std::string InsertSql(const std::string& table, const std::vector<std::string>& columns) {
  if (columns.empty()) throw EDatabaseError("Inserção sem colunas na tabela " + table);
  for (const std::string& name : columns)
    if (!Dialect::IsIdentifier(name)) throw EDatabaseError("Nome SQL inválido: '" + name + "'");
  if (!Dialect::IsIdentifier(table)) throw EDatabaseError("Nome SQL inválido: '" + table + "'");
  std::string names, params;
  for (const std::string& name : columns) {
    names += (names.empty() ? "" : ", ") + name;
    params += (params.empty() ? ":" : ", :") + name;
  }
  return "INSERT INTO " + table + " (" + names + ") VALUES (" + params + ")";
}

void InsertRow(TConnection& connection, const std::string& table, const TParamValues& values) {
  std::vector<std::string> columns;
  columns.reserve(values.size());
  for (const auto& [name, value] : values) columns.push_back(name);
  connection.ExecSQL(InsertSql(table, columns), values);
}

}  // namespace db
