/*
 * Runs a dataset's statement and writes its edited rows back to one table. Opening and refreshing
 * go through Fetch, which parses the text for the connection's engine, lines up the parameters and
 * queries through the session. Posting and deleting build their own SQL from the update table, the
 * key fields and the field values, and do not use the dataset's statement or parameters. The
 * parsed text and the prepared statement are kept between runs and made again when the text, the
 * engine or the session changes.
 */
#include "platform/db/SQLDataSet.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Transaction.h"
#include "platform/db/detail/Session.h"
#include "platform/db/detail/SqlText.h"
#include "platform/db/detail/Values.h"
#include "platform/rtl/Strings.h"

namespace db {

struct TSQLDataSet::Impl {
  detail::ParsedSql parsed;
  bool parsedValid = false;
  TEngine parsedFor = TEngine::SQLite;
  // The wish to be prepared outlives the statement itself: Reset drops the statement but leaves
  // this set, so the next run prepares the new text.
  bool wantPrepared = false;
  std::unique_ptr<detail::Statement> prepared;
  // The session the statement was prepared on, kept only to be compared with the current one.
  detail::Session* preparedOn = nullptr;
  std::vector<detail::TypeOverride> overrides;

  void Reset() {
    parsedValid = false;
    prepared.reset();
    preparedOn = nullptr;
  }
};

namespace {

// Binds a value with the field's type rather than the variant's, so that a DATE field goes in as a
// date though the variant holds a date-time.
void SetTyped(TParam& p, const rtl::Variant& value, TFieldType type) {
  if (value.IsNull()) {
    // A null memo is sent as a null string, the type a memo with text gets through SetValue below.
    p.Clear(type == TFieldType::Memo ? TFieldType::String : type);
    return;
  }
  switch (type) {
    case TFieldType::Integer: p.SetAsInteger(value.AsInteger()); break;
    case TFieldType::Float: p.SetAsFloat(value.AsFloat()); break;
    case TFieldType::Currency: p.SetAsCurrency(value.AsCurrency()); break;
    case TFieldType::Date: p.SetAsDate(value.AsDateTime()); break;
    case TFieldType::Time: p.SetAsTime(value.AsDateTime()); break;
    case TFieldType::DateTime: p.SetAsDateTime(value.AsDateTime()); break;
    case TFieldType::Boolean: p.SetAsBoolean(value.AsBoolean()); break;
    // Get gives null when the variant holds something other than a blob; an empty blob is bound
    // then.
    case TFieldType::Blob: p.SetAsBlob(value.Get<rtl::Blob>() ? *value.Get<rtl::Blob>() : rtl::Blob()); break;
    default: p.SetValue(value); break;
  }
}

// Empty parts are dropped, so "EMPRESA; SEQ;" gives EMPRESA and SEQ.
std::vector<std::string> KeyNames(const std::string& keyFields) {
  std::vector<std::string> out;
  for (const std::string& part : rtl::Split(keyFields, ';')) {
    std::string name = rtl::Trim(part);
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

}  // namespace

TSQLDataSet::TSQLDataSet(TCustomConnection& connection, std::string name)
    : TDataSet(std::move(name)), connection_(&connection), impl_(std::make_unique<Impl>()) {}

TSQLDataSet::~TSQLDataSet() = default;

TConnection& TSQLDataSet::Target() const { return connection_->StatementConnection(); }

void TSQLDataSet::SetStatement(std::string sql) {
  if (sql == statement_) return;
  // The parameters are rebuilt in the order of the new text, and those whose name is still there
  // take back their old type and value. The forced field types are not touched here;
  // ClearFieldTypes is a separate call.
  TParams previous = std::move(params_);
  params_ = TParams();
  for (const std::string& name : detail::ParameterNames(sql)) {
    TParam& p = params_.Add(name);
    if (const TParam* old = previous.FindParam(name)) p = *old;
  }
  statement_ = std::move(sql);
  impl_->Reset();
}

void TSQLDataSet::SetFieldType(const std::string& name, TFieldType type, int size) {
  std::string upper = detail::AsciiUpper(name);
  // Names are kept in upper case, so a second call for the same column, in any ASCII letter case,
  // replaces the first.
  for (auto& o : impl_->overrides)
    if (o.name == upper) {
      o.type = type;
      o.size = size;
      return;
    }
  impl_->overrides.push_back({upper, type, size});
}

void TSQLDataSet::SetUpdateTable(const std::string& table, const std::string& keyFields) {
  if (table.empty()) {
    updateTable_.clear();
    keyFields_.clear();
    return;
  }
  // The table and key names are joined into the SQL text, where a parameter cannot stand, so they
  // must be plain identifiers. Both members are set only after every check has passed.
  if (!Dialect::IsIdentifier(table)) Fail("nome de tabela inválido: '" + table + "'");
  std::vector<std::string> keys = KeyNames(keyFields);
  if (keys.empty()) Fail("a tabela " + table + " precisa de campos-chave para gravar");
  for (const std::string& k : keys)
    if (!Dialect::IsIdentifier(k)) Fail("nome de campo-chave inválido: '" + k + "'");
  updateTable_ = table;
  keyFields_ = keyFields;
}

void TSQLDataSet::CheckUpdatable() const {
  if (updateTable_.empty()) Fail("o conjunto de dados é somente leitura (sem tabela de gravação)");
}

void TSQLDataSet::Prepare() {
  impl_->wantPrepared = true;
  TConnection& conn = Target();
  detail::Session& session = conn.Session();
  if (!impl_->parsedValid || impl_->parsedFor != conn.Engine()) {
    impl_->parsed = detail::ParseSql(statement_, conn.Engine());
    impl_->parsedFor = conn.Engine();
    impl_->parsedValid = true;
  }
  // A statement belongs to the session it was prepared on, so another session, or one that has
  // released it, calls for a new one. The old one goes before the new one is made.
  if (!impl_->prepared || impl_->preparedOn != &session || impl_->prepared->Released()) {
    impl_->prepared.reset();
    impl_->prepared = session.Prepare(impl_->parsed, true);
    impl_->preparedOn = &session;
  }
}

void TSQLDataSet::Unprepare() {
  impl_->wantPrepared = false;
  impl_->prepared.reset();
  impl_->preparedOn = nullptr;
}

// False after the text changes, even if Prepare was called before, until the next run prepares it
// again.
bool TSQLDataSet::Prepared() const { return impl_->wantPrepared && impl_->prepared != nullptr; }

std::vector<const TParam*> TSQLDataSet::Positional(TConnection& conn) {
  if (rtl::Trim(statement_).empty()) Fail("comando SQL vazio");
  if (!impl_->parsedValid || impl_->parsedFor != conn.Engine()) {
    impl_->parsed = detail::ParseSql(statement_, conn.Engine());
    impl_->parsedFor = conn.Engine();
    impl_->parsedValid = true;
  }
  // One entry for each name the parser lists, in its order. The pointers lead into params_, so the
  // parameters must not be replaced until the statement has run.
  std::vector<const TParam*> positional;
  positional.reserve(impl_->parsed.names.size());
  for (const std::string& name : impl_->parsed.names) positional.push_back(&params_.ParamByName(name));
  return positional;
}

std::int64_t TSQLDataSet::Execute() {
  TConnection& conn = Target();
  auto positional = Positional(conn);
  if (impl_->wantPrepared) {
    Prepare();
    rowsAffected_ = impl_->prepared->Execute(positional);
  } else {
    rowsAffected_ = conn.Session().Prepare(impl_->parsed, false)->Execute(positional);
  }
  return rowsAffected_;
}

detail::ResultSet TSQLDataSet::Fetch() {
  TConnection& conn = Target();
  auto positional = Positional(conn);
  if (impl_->wantPrepared) {
    Prepare();
    return impl_->prepared->Query(positional, impl_->overrides);
  }
  return conn.Session().Prepare(impl_->parsed, false)->Query(positional, impl_->overrides);
}

void TSQLDataSet::ClearFieldTypes() { impl_->overrides.clear(); }

void TSQLDataSet::DoOpen() {
  detail::ResultSet result = Fetch();
  SetStructure(result.columns);
  AdoptRows(result);
}

void TSQLDataSet::DoClose() {}

void TSQLDataSet::DoRefresh() {
  detail::ResultSet result = Fetch();
  // The count is compared first, so the loop below cannot index past the new columns.
  bool same = static_cast<int>(result.columns.size()) == DataFieldCount();
  for (int i = 0; same && i < DataFieldCount(); ++i)
    same = detail::SameName(result.columns[i].Name, Fields(i).FieldName()) &&
           result.columns[i].DataType == Fields(i).DataType();
  // With other columns the fields themselves no longer fit, and the dataset has to be rebuilt from
  // the start.
  if (!same) {
    Close();
    Open();
    return;
  }
  std::vector<int> keys;
  // A key that is not in the result is skipped here, while KeyCondition raises for it: a refresh
  // can do without it, a write cannot.
  for (const std::string& k : KeyNames(keyFields_))
    if (const TField* f = FindField(k); f && !f->Calculated()) keys.push_back(f->Index());
  ReplaceRows(result, keys);
}

// Builds the WHERE that finds one row. With keys EMPRESA = 3 and SEQ null it gives "EMPRESA = :K0
// AND SEQ IS NULL", as "= NULL" would match no row. Callers rely on SetUpdateTable having refused
// an empty key list.
std::string TSQLDataSet::KeyCondition(const TValues& values, TParams& params) const {
  std::string where;
  int n = 0;
  for (const std::string& key : KeyNames(keyFields_)) {
    const TField* field = FindField(key);
    if (!field || field->Calculated())
      Fail("o campo-chave '" + key + "' não está no resultado");
    if (!where.empty()) where += " AND ";
    const rtl::Variant& value = values[field->Index()];
    if (value.IsNull()) {
      where += key + " IS NULL";
    } else {
      // The K names stay apart from the P names of the SET list, which shares the same parameters
      // in an UPDATE; with equal names Add would give back the same parameter and overwrite its
      // value.
      std::string name = "K" + std::to_string(n++);
      where += key + " = :" + name;
      SetTyped(params.Add(name), value, field->DataType());
    }
  }
  return where;
}

// A column name that is not a plain identifier, such as an unnamed expression's, cannot be written
// into the SQL.
bool TSQLDataSet::Writable(int index) const {
  const TField& f = Fields(index);
  return f.InUpdate() && Dialect::IsIdentifier(f.FieldName());
}

void TSQLDataSet::DoPost(TUpdateKind kind, const TValues& oldValues, TValues& newValues,
                         const std::vector<bool>& assigned) {
  CheckUpdatable();
  TConnection& conn = Target();
  TParams params;
  if (kind == TUpdateKind::Modify) {
    std::string sets;
    for (int i = 0; i < DataFieldCount(); ++i) {
      // Only the fields assigned in this edit are sent, so a change another user made to a
      // different column is not overwritten.
      if (!assigned[i] || !Writable(i)) continue;
      std::string name = "P" + std::to_string(i);
      if (!sets.empty()) sets += ", ";
      sets += Fields(i).FieldName() + " = :" + name;
      SetTyped(params.Add(name), newValues[i], Fields(i).DataType());
    }
    // Nothing to write is not an error, and an UPDATE with an empty SET would not be valid SQL.
    if (sets.empty()) {
      rowsAffected_ = 0;
      return;
    }
    // The row is looked for by its old key, so an edit that changes the key still finds it.
    std::string sql = "UPDATE " + updateTable_ + " SET " + sets + " WHERE " + KeyCondition(oldValues, params);
    rowsAffected_ = conn.ExecSQL(sql, params);
    if (rowsAffected_ == 0)
      Fail("registro não encontrado na tabela " + updateTable_ +
           " (alterado ou excluído por outro usuário)");
    return;
  }
  // The keys come back, so a key the database numbered lands in the row.
  std::vector<int> keys;
  std::string returning;
  for (const std::string& key : KeyNames(keyFields_)) {
    const TField* field = FindField(key);
    if (!field || field->Calculated()) Fail("o campo-chave '" + key + "' não está no resultado");
    keys.push_back(field->Index());
    returning += (returning.empty() ? "" : ", ") + key;
  }
  // A key left empty is numbered by the database: an explicit NULL would
  // override a PostgreSQL identity, where SQLite numbers it either way.
  const auto emptyKey = [&](int i) {
    return newValues[i].IsNull() && std::find(keys.begin(), keys.end(), i) != keys.end();
  };
  std::string columns, values;
  for (int i = 0; i < DataFieldCount(); ++i) {
    if (!assigned[i] || !Writable(i) || emptyKey(i)) continue;
    std::string name = "P" + std::to_string(i);
    if (!columns.empty()) {
      columns += ", ";
      values += ", ";
    }
    columns += Fields(i).FieldName();
    values += ":" + name;
    SetTyped(params.Add(name), newValues[i], Fields(i).DataType());
  }
  // With ID left empty and NOME as field 1, the text is "INSERT INTO CIDADE (NOME) VALUES (:P1)
  // RETURNING ID". With no column left to send it uses DEFAULT VALUES, as an empty column list is
  // not valid.
  std::string sql = "INSERT INTO " + updateTable_ +
                    (columns.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + values + ")") +
                    " RETURNING " + returning;
  detail::ParsedSql parsed = detail::ParseSql(sql, conn.Engine());
  std::vector<const TParam*> positional;
  for (const std::string& name : parsed.names) positional.push_back(&params.ParamByName(name));
  // Run as a query, since RETURNING gives back a row that has to be read.
  detail::ResultSet result = conn.Session().Prepare(parsed, false)->Query(positional, {});
  rowsAffected_ = static_cast<std::int64_t>(result.RowCount());
  // Result columns follow the RETURNING list, which was built in step with keys, so column k
  // belongs to field keys[k]. Coerce turns the value into that field's type before it goes into
  // the row.
  if (result.RowCount() > 0)
    for (std::size_t k = 0; k < keys.size() && k < result.columns.size(); ++k)
      newValues[keys[k]] = Fields(keys[k]).Coerce(detail::ToVariant(result.Row(0)[k]));
}

namespace {

// Lets the base dataset commit a group of writes without knowing about connections; the
// transaction lives as long as this object.
class TransactionUnit : public TDataSet::TWriteUnit {
public:
  explicit TransactionUnit(TConnection& conn) : transaction_(conn) {}
  void Commit() override { transaction_.Commit(); }

private:
  TTransaction transaction_;
};

}  // namespace

std::unique_ptr<TDataSet::TWriteUnit> TSQLDataSet::BeginWriteUnit() {
  return std::make_unique<TransactionUnit>(Target());
}

void TSQLDataSet::DoDelete(const TValues& values) {
  CheckUpdatable();
  TParams params;
  std::string sql = "DELETE FROM " + updateTable_ + " WHERE " + KeyCondition(values, params);
  rowsAffected_ = Target().ExecSQL(sql, params);
  // No row deleted means the key is no longer in the table, and raising keeps that from passing as
  // a successful delete.
  if (rowsAffected_ == 0)
    Fail("registro não encontrado na tabela " + updateTable_ + " (já excluído por outro usuário)");
}

}  // namespace db
