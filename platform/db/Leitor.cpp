/*
 * Reads a query's result forward, one row at a time, without keeping earlier rows. SetSQL sets the
 * text and its parameters, Open prepares and starts the cursor, and each Next moves row_ to the
 * following row, whose cells the getters convert on demand. The end of the result or an error
 * while reading closes the reader, so column information has to be taken before that.
 */
#include "platform/db/Leitor.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/detail/Getters.h"
#include "platform/db/detail/Session.h"
#include "platform/db/detail/SqlText.h"
#include "platform/db/detail/Values.h"
#include "platform/rtl/Strings.h"

namespace db {

TLeitor::TLeitor(TCustomConnection& connection, std::string name)
    : connection_(&connection), name_(std::move(name)) {}

TLeitor::~TLeitor() { Close(); }

void TLeitor::Fail(const std::string& message) const {
  throw EDatabaseError(name_.empty() ? message : name_ + ": " + message);
}

void TLeitor::SetSQL(std::string sql) {
  // The same text again changes nothing: an open cursor, the parameter values and the field types
  // all stay.
  if (sql == sql_) return;
  Close();
  overrides_.clear();
  TParams previous = std::move(params_);
  params_ = TParams();
  for (const std::string& name : detail::ParameterNames(sql)) {
    TParam& p = params_.Add(name);
    // A parameter that appears in both texts keeps its value: going from "A = :X AND B = :Y" to "A
    // = :X" keeps X and drops Y.
    if (const TParam* old = previous.FindParam(name)) p = *old;
  }
  sql_ = std::move(sql);
}

void TLeitor::SetFieldType(const std::string& name, TFieldType type, int size) {
  // Stored in upper case so that a second call for the same name in other letter case replaces the
  // entry. The types are handed over in Open, so a change made while reading waits for the next
  // one.
  const std::string upper = detail::AsciiUpper(name);
  for (auto& o : overrides_)
    if (o.name == upper) {
      o.type = type;
      o.size = size;
      return;
    }
  overrides_.push_back({upper, type, size});
}

void TLeitor::Open() {
  Close();
  if (rtl::Trim(sql_).empty()) Fail("comando SQL vazio");
  TConnection& conn = connection_->StatementConnection();
  const detail::ParsedSql parsed = detail::ParseSql(sql_, conn.Engine());
  std::vector<const TParam*> positional;
  positional.reserve(parsed.names.size());
  for (const std::string& name : parsed.names) positional.push_back(&params_.ParamByName(name));
  auto statement = conn.Session().Prepare(parsed, false);
  cursor_ = statement->Read(positional, overrides_);
  // Stored only after Read has succeeded; if Read raises, the reader stays closed.
  statement_ = std::move(statement);
  // One buffer per column, so that converting the text of one column leaves the text returned for
  // another intact.
  texts_.assign(cursor_->Columns().size(), std::string());
  width_ = static_cast<int>(cursor_->Columns().size());
}

bool TLeitor::Next() {
  if (!cursor_) Fail("o leitor está fechado");
  // Cleared before the cursor moves, so that no pointer to the former row survives a failed read.
  row_ = nullptr;
  bool read = false;
  try {
    read = cursor_->Next();
  } catch (...) {
    Close();
    throw;
  }
  if (!read) {
    Close();
    return false;
  }
  row_ = cursor_->Row();
  return true;
}

void TLeitor::Close() {
  row_ = nullptr;
  width_ = 0;
  // The cursor was obtained from the statement, so it is released first. Closing twice does no
  // harm.
  cursor_.reset();
  statement_.reset();
}

int TLeitor::FieldCount() const { return cursor_ ? static_cast<int>(cursor_->Columns().size()) : 0; }

const TFieldDef& TLeitor::Column(int index) const {
  // A closed reader has a FieldCount of 0, so every index is refused here.
  if (index < 0 || index >= FieldCount()) Fail("índice de coluna fora dos limites");
  return cursor_->Columns()[static_cast<std::size_t>(index)];
}

int TLeitor::FieldIndex(std::string_view name) const {
  if (!cursor_) Fail("o leitor está fechado");
  const auto& columns = cursor_->Columns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (detail::SameName(columns[i].Name, name)) return static_cast<int>(i);
  throw EDatabaseError("Campo '" + std::string(name) + "' não encontrado em '" +
                       (name_.empty() ? std::string("(sem nome)") : name_) + "'");
}

// Ends in an exception on either path; the missing row is tested first because without one the
// index says nothing.
void TLeitor::FailAt() const {
  if (!row_) Fail(cursor_ ? "nenhum registro lido (chame Next)" : "o leitor está fechado");
  Fail("índice de coluna fora dos limites");
}

rtl::Variant TLeitor::Value(int column) const { return detail::ToVariant(CellAt(column)); }

const std::string& TLeitor::ConvertedText(int column) const {
  return detail::TextOf(CellAt(column), Column(column).DataType, texts_[static_cast<std::size_t>(column)]);
}

std::int64_t TLeitor::ConvertedInteger(int column) const {
  return detail::IntegerOf(CellAt(column), Column(column).Name);
}

double TLeitor::ConvertedFloat(int column) const { return detail::FloatOf(CellAt(column), Column(column).Name); }

rtl::Currency TLeitor::ConvertedCurrency(int column) const {
  return detail::CurrencyOf(CellAt(column), Column(column).Name);
}

rtl::TDateTime TLeitor::AsDateTime(int column) const {
  // Fetched in a statement of its own, so that an error from CellAt comes before one from Column;
  // the order of evaluation between arguments is not fixed.
  const detail::Cell& cell = CellAt(column);
  return detail::DateTimeOf(cell, Column(column).Name);
}

bool TLeitor::AsBoolean(int column) const {
  const detail::Cell& cell = CellAt(column);
  return detail::BooleanOf(cell, Column(column).Name);
}

rtl::Blob TLeitor::AsBlob(int column) const {
  const detail::Cell& cell = CellAt(column);
  return detail::BlobOf(detail::ToVariant(cell), Column(column).DataType);
}

}  // namespace db
