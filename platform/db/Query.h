#pragma once
// A dataset over any statement: SQL text with named parameters (:NAME; not
// inside quotes or comments, and PostgreSQL's :: casts are left alone).
//
//   db::TQuery q(conn, "sqlCidade");
//   q.SetSQL("SELECT CIDADE, CODMUN FROM CIDADE WHERE UF = :UF ORDER BY CIDADE");
//   q.ParamByName("UF").SetAsString("PR");
//   q.Open();
//   for (q.First(); !q.Eof(); q.Next()) use(q.FieldByName("CIDADE").AsString());

#include <string>

#include "platform/db/SQLDataSet.h"

namespace db {

class TQuery : public TSQLDataSet {
public:
  // Bound to a connection, or to the REST data server path (TRESTDataBase),
  // for the dataset's whole life.
  explicit TQuery(TCustomConnection& connection, std::string name = {});

  const std::string& SQL() const { return Statement(); }
  // A different text closes the query; parameters that keep their name keep
  // their values.
  void SetSQL(std::string sql);
  void AddSQL(const std::string& line);  // appends a line
  void ClearSQL();

  // Runs a statement that returns no rows; the rows it changed.
  std::int64_t ExecSQL();
};

}  // namespace db
