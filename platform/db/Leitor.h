#pragma once
// A forward-only reader of one statement's rows: Open runs the statement,
// each Next reads one row, and nothing is kept but that row. For the long
// reads that only walk their rows once (a tax file's items); a TQuery keeps
// every row for navigation and editing.
//
// Columns are read by their index (FieldIndex finds it by name once). The
// types are the TQuery fields' (declared column types: NUMERIC(p,s) with at
// most four decimals as Currency, DATE / TIMESTAMP as dates, ...) and the
// getters convert as TField's do; a column that declares no type (an
// expression on SQLite) gives each value as stored, unless SetFieldType
// names the type to read it as.
//
//   db::TLeitor itens(conn, "sqlItens");
//   itens.SetSQL("SELECT COO, VALOR FROM CF_CUPOM_ITEM WHERE SERIAL = :SERIAL");
//   itens.ParamByName("SERIAL").SetAsString(serial);
//   itens.Open();
//   const int valor = itens.FieldIndex("VALOR");
//   while (itens.Next()) total += itens.AsCurrency(valor);
//
// Not thread-safe, as a dataset. While it reads, the statement is open on
// the connection (on SQLite a read of the file); Close, the last Next or
// the reader's end closes it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/CustomConnection.h"
#include "platform/db/FieldDef.h"
#include "platform/db/Params.h"
#include "platform/db/detail/Rows.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db {

namespace detail {
class RowCursor;
class Statement;
struct TypeOverride;
}  // namespace detail

class TLeitor {
public:
  explicit TLeitor(TCustomConnection& connection, std::string name = {});
  ~TLeitor();
  TLeitor(const TLeitor&) = delete;
  TLeitor& operator=(const TLeitor&) = delete;

  const std::string& Name() const { return name_; }

  const std::string& SQL() const { return sql_; }
  // A different text closes the reader and forgets the SetFieldType types;
  // parameters that keep their name keep their values.
  void SetSQL(std::string sql);

  TParams& Params() { return params_; }
  TParam& ParamByName(std::string_view name) { return params_.ParamByName(name); }
  // The type a column is read as, whatever the engine reports.
  void SetFieldType(const std::string& name, TFieldType type, int size = 0);

  // Runs the statement (again, when open); the reader stands before its first row.
  void Open();
  // Reads the next row; false after the last one, when the reader closes.
  // A failure closes it too.
  bool Next();
  void Close();
  bool Active() const { return cursor_ != nullptr; }

  // The result's columns, while open.
  int FieldCount() const;
  const TFieldDef& Column(int index) const;
  // The index of a column (case-insensitive); raises EDatabaseError naming
  // the column and the reader.
  int FieldIndex(std::string_view name) const;

  // The current row's values (raise when there is none: before the first
  // Next, after the last). A value read as the type it was fetched as is
  // read in place: a long read asks for many a row.
  bool IsNull(int column) const { return CellAt(column).IsNull(); }
  // The type of the value as fetched (Null for a null).
  rtl::VarType TypeOf(int column) const { return CellAt(column).type; }
  rtl::Variant Value(int column) const;
  // Valid until the column is read again or the reader moves.
  const std::string& AsString(int column) const {
    const detail::Cell& cell = CellAt(column);
    if (cell.type != rtl::VarType::Text) return ConvertedText(column);
    return texts_[static_cast<std::size_t>(column)].assign(cell.Text());
  }
  // The text of a value fetched as one, read in place; any other as AsString
  // gives it. Valid until the reader moves (or, for another type, until the
  // column is read again).
  std::string_view AsText(int column) const {
    const detail::Cell& cell = CellAt(column);
    return cell.type == rtl::VarType::Text ? cell.Text() : std::string_view(ConvertedText(column));
  }
  std::int64_t AsInteger(int column) const {
    const detail::Cell& cell = CellAt(column);
    return cell.type == rtl::VarType::Integer ? cell.integer : ConvertedInteger(column);
  }
  double AsFloat(int column) const {
    const detail::Cell& cell = CellAt(column);
    return cell.type == rtl::VarType::Float ? cell.real : ConvertedFloat(column);
  }
  rtl::Currency AsCurrency(int column) const {
    const detail::Cell& cell = CellAt(column);
    return cell.type == rtl::VarType::Currency ? cell.AsCurrency() : ConvertedCurrency(column);
  }
  rtl::TDateTime AsDateTime(int column) const;
  bool AsBoolean(int column) const;
  rtl::Blob AsBlob(int column) const;

private:
  const detail::Cell& CellAt(int column) const {
    if (row_ && static_cast<unsigned>(column) < static_cast<unsigned>(width_)) [[likely]] return row_[column];
    FailAt();
  }
  [[noreturn]] void FailAt() const;
  [[noreturn]] void Fail(const std::string& message) const;
  // The getters for a value of another type (or null).
  const std::string& ConvertedText(int column) const;
  std::int64_t ConvertedInteger(int column) const;
  double ConvertedFloat(int column) const;
  rtl::Currency ConvertedCurrency(int column) const;

  TCustomConnection* connection_;
  std::string name_;
  std::string sql_;
  TParams params_;
  std::vector<detail::TypeOverride> overrides_;
  std::unique_ptr<detail::Statement> statement_;
  std::unique_ptr<detail::RowCursor> cursor_;  // goes before its statement
  const detail::Cell* row_ = nullptr;          // the current row; null when none
  int width_ = 0;                              // its cells
  mutable std::vector<std::string> texts_;     // AsString of each column
};

}  // namespace db
