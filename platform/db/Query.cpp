#include "platform/db/Query.h"

namespace db {

TQuery::TQuery(TCustomConnection& connection, std::string name)
    : TSQLDataSet(connection, std::move(name)) {}

// A new statement closes the query, as the old rows belong to the old one.
void TQuery::SetSQL(std::string sql) {
  if (sql == SQL()) return;
  Close();
  ClearFieldTypes();
  SetStatement(std::move(sql));
}

void TQuery::AddSQL(const std::string& line) {
  std::string sql = SQL();
  if (!sql.empty() && sql.back() != '\n') sql += '\n';
  SetSQL(sql + line);
}

void TQuery::ClearSQL() { SetSQL(std::string()); }

std::int64_t TQuery::ExecSQL() { return Execute(); }

}  // namespace db
