#pragma once
// A row inserted from a list of columns and values: each column is bound as
// the parameter of its own name. Table and column names must be plain SQL
// identifiers (they come from the program or from a dataset's fields, never
// from what a user typed); anything else is refused.

#include <string>
#include <vector>

#include "platform/db/Params.h"
#include "platform/rtl/Variant.h"

namespace db {

class TConnection;

// "INSERT INTO T (A, B) VALUES (:A, :B)".
std::string InsertSql(const std::string& table, const std::vector<std::string>& columns);

// Inserts one row holding `values` (column name, value), in their order.
void InsertRow(TConnection& connection, const std::string& table, const TParamValues& values);

// Inserts many rows (each holding the values of `columns`, in their order)
// with one prepared statement per batch of rows: a load of thousands of rows
// costs tens of round trips, not thousands. A row of the wrong width raises
// EDatabaseError before anything is written.
void InsertRows(TConnection& connection, const std::string& table, const std::vector<std::string>& columns,
                const std::vector<std::vector<rtl::Variant>>& rows);

}  // namespace db
