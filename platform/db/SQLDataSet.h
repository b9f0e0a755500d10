#pragma once
// The base of the datasets that read a statement's result: parameters, the
// fetch of all rows at Open, and the write-back of posted and deleted rows to
// one table by its key (UPDATE of the changed fields, INSERT of the fields
// set, DELETE by key; all with bound parameters). Without an update table
// the dataset is read-only: Edit, Insert and Delete raise.
//
// Field types come from the result: declared column types (NUMERIC(p,s) with
// at most four decimals reads as Currency, DATE / TIMESTAMP as dates, VARCHAR(n)
// as String of size n, TEXT as Memo); SQLite values are converted to the
// declared type whatever their storage class. Columns of expressions take
// the type of their values; SetFieldType overrides either.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/CustomConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"

namespace db {

namespace detail {
struct ResultSet;
}

class TSQLDataSet : public TDataSet {
public:
  ~TSQLDataSet() override;

  TCustomConnection& Connection() const { return *connection_; }

  TParams& Params() { return params_; }
  const TParams& Params() const { return params_; }
  TParam& ParamByName(std::string_view name) { return params_.ParamByName(name); }

  // The type a result column is read as, whatever the engine reports (e.g. an
  // expression holding dates on SQLite). A query forgets them when its SQL
  // changes; a table keeps them.
  void SetFieldType(const std::string& name, TFieldType type, int size = 0);

  // The table posted and deleted rows are written to, and its key fields
  // (";"-separated). Both must be plain identifiers. A generated key comes
  // back into the row after an INSERT.
  void SetUpdateTable(const std::string& table, const std::string& keyFields);
  const std::string& UpdateTable() const { return updateTable_; }
  const std::string& KeyFields() const { return keyFields_; }
  bool CanModify() const { return !updateTable_.empty(); }

  // Keeps the statement compiled on the connection for repeated runs.
  void Prepare();
  void Unprepare();
  bool Prepared() const;

  // Rows changed by the last ExecSQL, Post or Delete.
  std::int64_t RowsAffected() const { return rowsAffected_; }

protected:
  TSQLDataSet(TCustomConnection& connection, std::string name);

  // Sets the statement; parameters are taken from its :NAME marks (values of
  // parameters that keep their name are kept).
  void SetStatement(std::string sql);
  const std::string& Statement() const { return statement_; }
  std::int64_t Execute();

  void DoOpen() override;
  void DoClose() override;
  void DoPost(TUpdateKind kind, const TValues& oldValues, TValues& newValues,
              const std::vector<bool>& assigned) override;
  void DoDelete(const TValues& values) override;
  void DoRefresh() override;
  void CheckCanModify() const override { CheckUpdatable(); }
  std::unique_ptr<TWriteUnit> BeginWriteUnit() override;

  void ClearFieldTypes();

private:
  struct Impl;
  TConnection& Target() const;
  void CheckUpdatable() const;
  std::vector<const TParam*> Positional(TConnection& conn);
  detail::ResultSet Fetch();
  std::string KeyCondition(const TValues& values, TParams& params) const;
  bool Writable(int index) const;

  TCustomConnection* connection_;
  std::string statement_;
  TParams params_;
  std::string updateTable_, keyFields_;
  std::int64_t rowsAffected_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace db
