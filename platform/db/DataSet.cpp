/*
 * Keeps an opened result in memory and provides the cursor, editing, filter, sort and search over
 * it. Records live in pool_; records_ points at them in storage order, and view_ at those that
 * pass the filter, in sort order, with cursor_ as an index into view_. Edits go to buffer_, a
 * separate record, which Post hands to DoPost before FinishPost merges it into the rows. Filters,
 * calculated fields and row reads set active_ for a moment, so that field access lands on a row
 * other than the current one. Listeners hear of changes through Notify, which holds back while
 * controls are disabled.
 */
#include "platform/db/DataSet.h"

#include <algorithm>

#include "platform/db/DataSetListener.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/detail/Rows.h"
#include "platform/db/detail/Values.h"
#include "platform/rtl/Strings.h"

namespace db {

namespace {

// CurrentValue returns a reference, so its null result needs an object that outlives the call.
const rtl::Variant kNull;

// Restores a value when the scope ends, also on an exception.
template <class T>
class Restore {
public:
  // Uses may nest: a calculation started while a row is being read points active_ at its own
  // record and then gives back the outer one.
  Restore(T& target, T value) : target_(target), saved_(target) { target_ = value; }
  ~Restore() { target_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

private:
  T& target_;
  T saved_;
};

// Returns -1, 0 or 1. Null sorts below any value and equals another null. Values of different
// types are compared as text, so the integer 10 comes before the text "9".
int CompareValues(const rtl::Variant& a, const rtl::Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  auto cmp = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (a.Type() == b.Type()) {
    switch (a.Type()) {
      case rtl::VarType::Integer: return cmp(*a.Get<std::int64_t>(), *b.Get<std::int64_t>());
      case rtl::VarType::Float: return cmp(*a.Get<double>(), *b.Get<double>());
      case rtl::VarType::Currency: return cmp(*a.Get<rtl::Currency>(), *b.Get<rtl::Currency>());
      case rtl::VarType::DateTime: return cmp(*a.Get<rtl::TDateTime>(), *b.Get<rtl::TDateTime>());
      case rtl::VarType::Boolean: return cmp(*a.Get<bool>(), *b.Get<bool>());
      case rtl::VarType::Blob: return cmp(*a.Get<rtl::Blob>(), *b.Get<rtl::Blob>());
      case rtl::VarType::Text: {
        const std::string& x = *a.Get<std::string>();
        const std::string& y = *b.Get<std::string>();
        // Case decides only between texts that are otherwise equal, which gives the order "Ana",
        // "ana", "BIA".
        int c = rtl::UpperCase(x).compare(rtl::UpperCase(y));
        if (c == 0) c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
      }
      case rtl::VarType::Null: return 0;
    }
  }
  return cmp(a.AsString(), b.AsString());
}

// Empty pieces are dropped, so "A; ;B;" gives A and B.
std::vector<std::string> SplitNames(std::string_view names) {
  std::vector<std::string> out;
  for (const std::string& part : rtl::Split(names, ';')) {
    std::string name = rtl::Trim(part);
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

}  // namespace

TDataSet::TDataSet(std::string name) : name_(std::move(name)) {}

TDataSet::~TDataSet() {
  // Views outlive their dataset often enough (a grid freed after its module's
  // dataset); tell them so they never reach a destroyed dataset.
  std::vector<TDataSetListener*> listeners;
  // Emptying listeners_ first lets a listener call RemoveListener from DataSetDestroyed without
  // disturbing the loop below.
  listeners.swap(listeners_);
  for (TDataSetListener* l : listeners) l->DataSetDestroyed(*this);
}

// ---------------------------------------------------------------- messages

void TDataSet::Fail(const std::string& message) const {
  // Does not return. Callers rely on that and go on to use the index or pointer they have just
  // checked.
  throw EDatabaseError(name_.empty() ? message : name_ + ": " + message);
}

void TDataSet::CheckActive() const {
  if (!Active()) Fail("o conjunto de dados está fechado");
}

void TDataSet::CheckInactive() const {
  if (Active()) Fail("o conjunto de dados está aberto");
}

// ---------------------------------------------------------------- structure

TField& TDataSet::Fields(int index) {
  if (index < 0 || index >= FieldCount()) Fail("índice de campo fora dos limites");
  return *fields_[index];
}

const TField& TDataSet::Fields(int index) const { return const_cast<TDataSet*>(this)->Fields(index); }

// Binary search over index_, which SetStructure sorts by upper-case name and then by position; if
// two columns share a name, the first one is found.
TField* TDataSet::FindField(std::string_view name) {
  std::string key = detail::AsciiUpper(name);
  auto it = std::lower_bound(index_.begin(), index_.end(), key,
                             [](const auto& entry, const std::string& k) { return entry.first < k; });
  if (it != index_.end() && it->first == key) return fields_[it->second];
  // While closed the declared calculated fields are still reachable.
  for (TField* f : calcFields_)
    if (detail::SameName(f->FieldName(), name)) return f;
  return nullptr;
}

const TField* TDataSet::FindField(std::string_view name) const {
  return const_cast<TDataSet*>(this)->FindField(name);
}

TField& TDataSet::FieldByName(std::string_view name) {
  if (TField* f = FindField(name)) return *f;
  throw EDatabaseError("Campo '" + std::string(name) + "' não encontrado em '" +
                       (name_.empty() ? std::string("(sem nome)") : name_) + "'");
}

const TField& TDataSet::FieldByName(std::string_view name) const {
  return const_cast<TDataSet*>(this)->FieldByName(name);
}

// The dataset owns the field and calcFields_ only points at it. The field gets its place among the
// open fields at the next SetStructure, which is why the dataset must be closed here.
TField& TDataSet::AddCalcField(const std::string& name, TFieldType type, int size) {
  CheckInactive();
  if (name.empty()) Fail("nome de campo calculado vazio");
  for (TField* f : calcFields_)
    if (detail::SameName(f->FieldName(), name)) Fail("campo '" + name + "' já declarado");
  owned_.push_back(std::unique_ptr<TField>(new TField(*this, name, type, size, TFieldKind::Calculated)));
  calcFields_.push_back(owned_.back().get());
  return *calcFields_.back();
}

// Reuses the TField objects of an earlier opening by name, so pointers and settings held by
// callers survive a reopen. A field whose column is gone keeps index_ -1, and reading or assigning
// it raises.
void TDataSet::SetStructure(const std::vector<TFieldDef>& dataFields) {
  for (TField* f : fields_) f->index_ = -1;
  fields_.clear();
  index_.clear();
  fieldDefs_.Clear();
  for (const TFieldDef& def : dataFields) {
    fieldDefs_.Add(def.Name, def.DataType, def.Size, def.Required);
    TField* field = nullptr;
    // Only fields still at index_ -1 are candidates, so two columns with the same name get two
    // separate objects.
    for (auto& owned : owned_)
      if (owned->kind_ == TFieldKind::Data && owned->index_ < 0 &&
          detail::SameName(owned->name_, def.Name)) {
        field = owned.get();
        break;
      }
    if (!field) {
      owned_.push_back(std::unique_ptr<TField>(
          new TField(*this, def.Name, def.DataType, def.Size, TFieldKind::Data)));
      field = owned_.back().get();
      // Set only on a new field. A reused one keeps the value the program may have given it.
      field->Required = def.Required;
    }
    field->name_ = def.Name;
    field->type_ = def.DataType;
    field->size_ = def.Size;
    field->index_ = static_cast<int>(fields_.size());
    fields_.push_back(field);
  }
  // Data columns come first and calculated fields after them: with 3 columns and 1 calculated
  // field, dataFieldCount_ is 3 and the calculated field has index 3. Cell access, Post and Delete
  // depend on this split.
  dataFieldCount_ = static_cast<int>(fields_.size());
  for (TField* calc : calcFields_) {
    if (fieldDefs_.IndexOf(calc->FieldName()) >= 0)
      Fail("o campo calculado '" + calc->FieldName() + "' tem o nome de uma coluna");
    calc->index_ = static_cast<int>(fields_.size());
    fields_.push_back(calc);
  }
  for (TField* f : fields_) index_.emplace_back(detail::AsciiUpper(f->FieldName()), f->index_);
  std::sort(index_.begin(), index_.end());
}

// ---------------------------------------------------------------- rows

void TDataSet::ClearRows() {
  // Record pointers taken before this call dangle after it, so a caller that wants to find its row
  // again must copy the key values first, as ReplaceRowsWith does.
  records_.clear();
  view_.clear();
  pool_.clear();  // the values first, then the arenas that hold them
  arenas_.clear();
  cursor_ = -1;
}

void TDataSet::ReserveRows(std::size_t count) { records_.reserve(count); }

// Each call allocates one array of its own, so records keep their address while pool_ grows.
// records_, view_ and editing_ depend on that.
TDataSet::Record* TDataSet::NewRecords(std::size_t count) {
  return pool_.emplace_back(std::make_unique<Record[]>(count)).get();
}

void TDataSet::AddRow(TValues values) {
  // Pads the row with nulls up to the field count, which makes room for the calculated fields.
  values.resize(fields_.size());
  Record& record = *NewRecords(1);
  // ClearRows does not set nextId_ back, so a bookmark from an earlier set of rows cannot match a
  // new row by chance.
  record.id = nextId_++;
  record.values = std::make_unique<TValues>(std::move(values));
  records_.push_back(&record);
}

// Copies no values: each record points at its cells in the result's memory, and arenas_ holds on
// to that memory until ClearRows. Values converts a row later, when it is needed.
void TDataSet::AdoptRows(detail::ResultSet& result) {
  if (static_cast<int>(result.columns.size()) != dataFieldCount_) Fail("o resultado não tem os campos abertos");
  arenas_.push_back(result.arena);
  const std::size_t count = result.RowCount();
  if (count == 0) return;
  records_.reserve(records_.size() + count);
  Record* record = NewRecords(count);
  result.ForEachRow([&](const detail::Cell* row) {
    record->id = nextId_++;
    record->cells = row;
    records_.push_back(record++);
  });
}

// Turns a row's raw cells into variants on first use and then drops the cell pointer, so a record
// holds either cells or values. The cast from const is for this late conversion, which does not
// change what the row means.
TDataSet::TValues& TDataSet::Values(const Record& stored) const {
  auto& record = const_cast<Record&>(stored);
  if (record.cells) {
    auto values = std::make_unique<TValues>();
    values->reserve(fields_.size());
    for (int i = 0; i < dataFieldCount_; ++i) values->push_back(detail::ToVariant(record.cells[i]));
    values->resize(fields_.size());  // room for the calculated fields
    record.values = std::move(values);
    record.cells = nullptr;
  }
  return *record.values;
}

// Reads record.values directly, so the row must have been through Values before; Edit sees to
// that.
std::unique_ptr<TDataSet::Record> TDataSet::CopyOf(const Record& record) {
  auto copy = std::make_unique<Record>();
  copy->id = record.id;
  copy->calcValid = record.calcValid;
  copy->values = std::make_unique<TValues>(*record.values);
  return copy;
}

// Gives the rows in storage order, including those the filter hides. The spans point into the
// records and end with the calculated fields' slots, which are not computed here.
std::vector<std::span<const rtl::Variant>> TDataSet::StoredRows() const {
  std::vector<std::span<const rtl::Variant>> rows;
  rows.reserve(records_.size());
  for (const Record* r : records_) {
    const TValues& values = Values(*r);
    rows.emplace_back(values.data(), values.size());
  }
  return rows;
}

void TDataSet::ReplaceRows(std::vector<TValues> rows, const std::vector<int>& keyFields) {
  ReplaceRowsWith(
      [&] {
        ReserveRows(rows.size());
        for (auto& row : rows) AddRow(std::move(row));
      },
      keyFields);
}

void TDataSet::ReplaceRows(detail::ResultSet& result, const std::vector<int>& keyFields) {
  ReplaceRowsWith([&] { AdoptRows(result); }, keyFields);
}

// Swaps all rows and keeps the cursor on the row with the same key. Without key fields or a match
// it stays at the same position, clamped to the new count: position 7 with 5 rows left becomes 4.
void TDataSet::ReplaceRowsWith(const std::function<void()>& fill, const std::vector<int>& keyFields) {
  Record* current = CurrentRecord();
  // The key is copied by value because ClearRows destroys the record it comes from.
  std::vector<rtl::Variant> key;
  if (current)
    for (int k : keyFields) key.push_back(Values(*current)[k]);
  int position = cursor_;
  ClearRows();
  fill();
  RebuildView();
  int found = -1;
  if (!key.empty()) {
    for (int i = 0; i < static_cast<int>(view_.size()) && found < 0; ++i) {
      bool same = true;
      for (std::size_t k = 0; k < keyFields.size() && same; ++k)
        same = Values(*view_[i])[keyFields[k]] == key[k];
      if (same) found = i;
    }
  }
  if (found < 0) found = std::min(std::max(position, 0), static_cast<int>(view_.size()) - 1);
  cursor_ = view_.empty() ? -1 : found;
  bof_ = eof_ = view_.empty();
  Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
}


// ---------------------------------------------------------------- field values

const rtl::Variant& TDataSet::CurrentValue(const TField& field) const {
  CheckActive();
  if (field.index_ < 0)
    Fail("o campo '" + field.FieldName() + "' não faz parte do resultado aberto");
  const Record* record = ReadRecord();
  if (!record) return kNull;
  // A calculated field needs the whole row converted, since OnCalcFields may read any column. A
  // data field of an unconverted row converts just its own cell, which keeps plain reading cheap.
  if (field.Calculated()) EnsureCalculated(const_cast<Record&>(*record));
  else if (record->cells) {
    // Valid until the field is read again, as AsString's text.
    field.cell_ = detail::ToVariant(record->cells[field.index_]);
    return field.cell_;
  }
  return Values(*record)[field.index_];
}


// During an insert there is no old value, so the result is null. During an edit it comes from
// editing_, which stays as stored until FinishPost. While active_ points at a row, neither case
// applies and the value is read as usual.
rtl::Variant TDataSet::CurrentOldValue(const TField& field) const {
  CheckActive();
  if (state_ == TDataSetState::Insert && !active_) return {};
  if (state_ == TDataSetState::Edit && !active_ && editing_) {
    if (field.index_ < 0) Fail("o campo '" + field.FieldName() + "' não faz parte do resultado aberto");
    if (field.Calculated()) EnsureCalculated(*editing_);
    return Values(*editing_)[field.index_];
  }
  return CurrentValue(field);
}

void TDataSet::AssignValue(TField& field, rtl::Variant value) {
  CheckActive();
  if (field.index_ < 0)
    Fail("o campo '" + field.FieldName() + "' não faz parte do resultado aberto");
  if (field.Calculated()) {
    if (!inCalc_ || !active_)
      Fail("o campo calculado '" + field.FieldName() + "' só recebe valor em OnCalcFields");
    // active_ is the record RunCalc is working on. The result goes straight into that row, without
    // a notification and without marking the dataset modified.
    Values(*active_)[field.index_] = std::move(value);
    return;
  }
  // Data values go to buffer_ whatever row is being calculated, so an assignment from OnCalcFields
  // could change the pending edit of a different row.
  if (inCalc_) Fail("OnCalcFields não pode alterar o campo '" + field.FieldName() + "'");
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
    Fail("não está em modo de edição (campo '" + field.FieldName() + "')");
  if (field.ReadOnly) Fail("o campo '" + field.FieldName() + "' é somente leitura");
  (*buffer_->values)[field.index_] = std::move(value);
  // Done before Notify, so a listener that reads a calculated field gets it computed from the new
  // value.
  buffer_->calcValid = false;
  // Remembers the assignment even when the value is null; for an insert, Post passes these marks
  // on as the changed columns.
  assigned_[field.index_] = true;
  modified_ = true;
  Notify([&](TDataSetListener& l) { l.FieldChanged(*this, field); });
}

void TDataSet::EnsureCalculated(Record& record) const {
  if (record.calcValid) return;
  record.calcValid = true;  // also guards against recursion from OnCalcFields
  if (calcFields_.empty() || !OnCalcFields) return;
  RunCalc(record);
}

void TDataSet::RunCalc(Record& record) const {
  TValues& values = Values(record);
  // Clears the earlier results, so a field the handler leaves unset reads null and not a stale
  // value.
  for (TField* calc : calcFields_) values[calc->index_] = rtl::Variant();
  Restore<const Record*> active(active_, &record);
  Restore<bool> calc(inCalc_, true);
  OnCalcFields(const_cast<TDataSet&>(*this));
}

// ---------------------------------------------------------------- view

bool TDataSet::PassesFilter(Record& record) const {
  if (!filtered_ || !filter_) return true;
  // The predicate reads fields through the dataset, so active_ must point at the record under test
  // and not at the cursor's row.
  Restore<const Record*> active(active_, &record);
  return filter_(*this);
}

bool TDataSet::Less(const Record& a, const Record& b) const {
  // The first key that differs decides. Equal rows give false, as std::stable_sort requires, and
  // so keep their storage order. Descending also reverses nulls, which then come last.
  for (auto [field, descending] : sortKeys_) {
    int c = CompareValues(Values(a)[field], Values(b)[field]);
    if (c != 0) return descending ? c > 0 : c < 0;
  }
  return false;
}

void TDataSet::RebuildView() {
  // Resolves the sort names anew on each call because field positions may differ after a reopen.
  // cursor_ is left alone, so callers must place it afterwards.
  sortKeys_.clear();
  for (const std::string& part : SplitNames(indexFieldNames_)) {
    std::string name = part;
    bool descending = false;
    // Only the last word is tested for a direction: "VALOR TOTAL DESC" sorts VALOR TOTAL
    // downwards, while "VALOR TOTAL" is taken whole as a field name.
    auto space = name.find_last_of(" \t");
    if (space != std::string::npos && detail::SameName(rtl::Trim(name.substr(space + 1)), "DESC")) {
      descending = true;
      name = rtl::Trim(name.substr(0, space));
    } else if (space != std::string::npos &&
               detail::SameName(rtl::Trim(name.substr(space + 1)), "ASC")) {
      name = rtl::Trim(name.substr(0, space));
    }
    sortKeys_.emplace_back(FieldByName(name).Index(), descending);
  }
  if (!filtered_ || !filter_) {
    view_ = records_;
  } else {
    view_.clear();
    view_.reserve(records_.size());
    for (Record* r : records_)
      if (PassesFilter(*r)) view_.push_back(r);
  }
  if (!sortKeys_.empty()) {
    // Less reads the stored values without computing them, so calculated sort fields must be
    // filled before the sort starts.
    for (auto [field, descending] : sortKeys_)
      if (fields_[field]->Calculated())
        for (Record* r : view_) EnsureCalculated(*r);
    std::stable_sort(view_.begin(), view_.end(),
                     [this](const Record* a, const Record* b) { return Less(*a, *b); });
  }
}

// Returns -1 for a record the filter hides, and for null.
int TDataSet::ViewIndexOf(const Record* record) const {
  for (std::size_t i = 0; i < view_.size(); ++i)
    if (view_[i] == record) return static_cast<int>(i);
  return -1;
}

template <class F>
void TDataSet::Notify(F&& call) {
  // Calls made while controls are disabled are dropped and replaced by the one full reset that
  // EnableControls sends.
  if (disableCount_ > 0) {
    pendingReset_ = true;
    return;
  }
  if (listeners_.empty()) return;
  // Loops over a copy because a listener may add or remove listeners during its call.
  std::vector<TDataSetListener*> listeners = listeners_;
  for (TDataSetListener* l : listeners) call(*l);
}

void TDataSet::Fire(const TDataSetEvent& event) {
  if (event) event(*this);
}

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  Notify([&](TDataSetListener& l) { l.StateChanged(*this); });
}

// ---------------------------------------------------------------- open and close

void TDataSet::Open() {
  if (Active()) return;
  Fire(BeforeOpen);
  ClearRows();
  try {
    DoOpen();
    state_ = TDataSetState::Browse;  // the view's filter may read fields
    RebuildView();
  } catch (...) {
    // A failed opening leaves the dataset closed and without rows, whichever step raised.
    state_ = TDataSetState::Inactive;
    ClearRows();
    throw;
  }
  // SetState reports only a real change, so the state goes back to Inactive first. Listeners then
  // hear of the opening once cursor_, bof_ and eof_ are set.
  state_ = TDataSetState::Inactive;
  cursor_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  modified_ = false;
  SetState(TDataSetState::Browse);
  Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
  if (AfterOpen) {
    Fire(AfterOpen);
    // The handler may have set the fields' presentation (formats, titles,
    // widths): the views read the opened rows again with it.
    Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
  }
  if (!view_.empty()) Fire(AfterScroll);
}

void TDataSet::Close() {
  if (!Active()) return;
  // Closing drops a pending edit, unlike Refresh and the cursor moves, which post it.
  DiscardEdits();
  DoClose();
  ClearRows();
  bof_ = eof_ = true;
  SetState(TDataSetState::Inactive);
  Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  DoRefresh();
}

void TDataSet::DoRefresh() {
  // Reads nothing from the database: it filters and sorts the rows in memory again. The records
  // stay in place, so the current one can be found by its pointer.
  Record* current = CurrentRecord();
  RebuildView();
  int index = ViewIndexOf(current);
  if (index < 0) index = std::min(std::max(cursor_, 0), static_cast<int>(view_.size()) - 1);
  cursor_ = view_.empty() ? -1 : index;
  bof_ = eof_ = view_.empty();
  Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
}

// ---------------------------------------------------------------- cursor

void TDataSet::MoveTo(int index, bool fireScroll) {
  // Listeners hear only of a real move, but AfterScroll fires whenever it is asked for, so First
  // fires it even from the first row. Callers set bof_ and eof_ beforehand, so handlers see the
  // new flags.
  bool moved = index != cursor_;
  cursor_ = index;
  if (moved) Notify([&](TDataSetListener& l) { l.CurrentRowChanged(*this); });
  if (fireScroll) Fire(AfterScroll);
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  bof_ = true;
  eof_ = view_.empty();
  if (!view_.empty()) MoveTo(0, true);
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  eof_ = true;
  bof_ = view_.empty();
  if (!view_.empty()) MoveTo(static_cast<int>(view_.size()) - 1, true);
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

// Returns how many rows the cursor really moved. With 5 rows, the cursor at index 3 and distance
// 4, it goes to index 4, returns 1 and sets eof_. Landing exactly on the last row leaves eof_
// false; the next step past it sets the flag, which is what ends a read loop.
int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  if (view_.empty()) {
    bof_ = eof_ = true;
    return 0;
  }
  int last = static_cast<int>(view_.size()) - 1;
  int target = std::clamp(cursor_ + distance, 0, last);
  int moved = target - cursor_;
  if (distance > 0) {
    bof_ = false;
    eof_ = cursor_ + distance > last;
  } else if (distance < 0) {
    eof_ = false;
    bof_ = cursor_ + distance < 0;
  }
  if (moved != 0) MoveTo(target, true);
  return moved;
}

int TDataSet::RecNo() const {
  if (!Active() || cursor_ < 0) return 0;
  return cursor_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowseMode();
  if (view_.empty()) return;
  // Record numbers start at 1 and are clamped: with 5 rows, 0 goes to the first and 99 to the
  // fifth.
  int target = std::clamp(recNo, 1, static_cast<int>(view_.size())) - 1;
  bof_ = eof_ = false;
  if (target != cursor_) MoveTo(target, true);
}

int TDataSet::RecordCount() const { return Active() ? static_cast<int>(view_.size()) : 0; }

// ---------------------------------------------------------------- editing

void TDataSet::CheckBrowseMode() {
  // Moving the cursor or changing the view posts pending changes first. If Post raises, the caller
  // stops there and the edit stays open.
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) Post();
}

void TDataSet::StartInsert(bool append) {
  CheckActive();
  CheckCanModify();
  CheckBrowseMode();
  Fire(BeforeInsert);
  buffer_ = std::make_unique<Record>();
  buffer_->values = std::make_unique<TValues>(fields_.size());
  editing_ = nullptr;
  // FinishPost reads this to place the row: at the end, or before the current one.
  appending_ = append;
  assigned_.assign(fields_.size(), false);
  // The state must be Insert before OnNewRecord fires, because AssignValue refuses the handler's
  // default values in any other state.
  SetState(TDataSetState::Insert);
  try {
    Fire(OnNewRecord);
  } catch (...) {
    DiscardEdits();
    throw;
  }
  // Defaults set by OnNewRecord do not count as a modification, yet their marks in assigned_
  // remain, so Post still reports those columns as changed.
  modified_ = false;
  Fire(AfterInsert);
}

void TDataSet::Insert() { StartInsert(false); }

void TDataSet::Append() { StartInsert(true); }

void TDataSet::Edit() {
  CheckActive();
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return;
  CheckCanModify();
  // With no row to edit, a new one is started instead.
  if (view_.empty()) {
    Insert();
    return;
  }
  Fire(BeforeEdit);
  editing_ = CurrentRecord();
  // Converts the row first, since CopyOf needs its values. The stored record then stays untouched,
  // both as the source of old values and as what Cancel returns to.
  Values(*editing_);
  buffer_ = CopyOf(*editing_);
  assigned_.assign(fields_.size(), false);
  modified_ = false;
  SetState(TDataSetState::Edit);
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
    Fail("não está em modo de edição");
  // Fires before the required fields are checked, so the handler can still fill them in.
  Fire(BeforePost);
  TValues& buffered = *buffer_->values;
  for (int i = 0; i < dataFieldCount_; ++i)
    if (fields_[i]->Required && buffered[i].IsNull())
      Fail("o campo '" + fields_[i]->Label() + "' precisa ser preenchido");
  bool inserting = state_ == TDataSetState::Insert;
  TValues newValues(buffered.begin(), buffered.begin() + dataFieldCount_);
  TValues oldValues;
  // For an insert the changed columns are those assigned. For an edit they are those whose value
  // differs, so a field set from 10 to 12 and back to 10 does not count.
  std::vector<bool> changed(assigned_.begin(), assigned_.begin() + dataFieldCount_);
  if (!inserting) {
    oldValues.assign(editing_->values->begin(), editing_->values->begin() + dataFieldCount_);
    for (int i = 0; i < dataFieldCount_; ++i) changed[i] = !(oldValues[i] == newValues[i]);
  }
  const TUpdateKind kind = inserting ? TUpdateKind::Insert : TUpdateKind::Modify;
  // With a handler, the row and whatever the handler does share one write unit, so a failure in
  // the handler takes the row back as well. If DoPost raises, the buffer has not been touched yet.
  if (OnPostWritten) {
    std::unique_ptr<TWriteUnit> unit = BeginWriteUnit();
    DoPost(kind, oldValues, newValues, changed);
    // The event reads the row as written (generated keys included); undone, the pending values stay.
    TValues pending(buffered.begin(), buffered.begin() + dataFieldCount_);
    for (int i = 0; i < dataFieldCount_; ++i) buffered[i] = std::move(newValues[i]);
    try {
      Fire(OnPostWritten);
      if (unit) unit->Commit();
    } catch (...) {
      // The unit is released uncommitted before the pending values return. The state is still Edit
      // or Insert, so the user can correct the row and post again.
      unit.reset();
      for (int i = 0; i < dataFieldCount_; ++i) buffered[i] = std::move(pending[i]);
      throw;
    }
  } else {
    DoPost(kind, oldValues, newValues, changed);
    for (int i = 0; i < dataFieldCount_; ++i) buffered[i] = std::move(newValues[i]);
  }
  FinishPost();
  Fire(AfterPost);
}

void TDataSet::FinishPost() {
  // Without filter and sort, view_ has the same order as records_, so one row can be placed or
  // updated directly. Otherwise the row may move or drop out of view, and the view is rebuilt.
  bool simple = !(filtered_ && filter_) && sortKeys_.empty();
  const bool inserted = state_ == TDataSetState::Insert;
  buffer_->calcValid = false;
  if (inserted) {
    Record* added = NewRecords(1);
    *added = std::move(*buffer_);
    added->id = nextId_++;
    int viewPos = static_cast<int>(view_.size());
    // The place in records_ is looked up by pointer because a filter or sort makes it differ from
    // cursor_, which counts in view_.
    auto storagePos = records_.end();
    if (!appending_ && CurrentRecord()) {
      storagePos = std::find(records_.begin(), records_.end(), CurrentRecord());
      viewPos = cursor_;
    }
    records_.insert(storagePos, added);
    buffer_.reset();
    // Set directly and not through SetState, so listeners learn of the row first and of the state
    // at the end, when cursor and flags are settled.
    state_ = TDataSetState::Browse;
    if (simple) {
      view_.insert(view_.begin() + viewPos, added);
      cursor_ = viewPos;
      Notify([&](TDataSetListener& l) { l.RowInserted(*this, viewPos); });
    } else {
      RebuildView();
      int at = ViewIndexOf(added);
      // The filter may hide the new row; the cursor then keeps its position, clamped to the rows
      // that remain.
      cursor_ = at >= 0 ? at : std::min(std::max(cursor_, 0), static_cast<int>(view_.size()) - 1);
      Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
    }
  } else {
    // Only the values are replaced. The record keeps its address and id, so bookmarks to it remain
    // valid.
    editing_->values = std::move(buffer_->values);
    editing_->calcValid = false;
    Record* edited = editing_;
    buffer_.reset();
    editing_ = nullptr;
    state_ = TDataSetState::Browse;
    if (simple) {
      Notify([&](TDataSetListener& l) { l.RowChanged(*this, cursor_); });
    } else {
      RebuildView();
      int at = ViewIndexOf(edited);
      cursor_ = at >= 0 ? at : std::min(std::max(cursor_, 0), static_cast<int>(view_.size()) - 1);
      Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
    }
  }
  if (view_.empty()) cursor_ = -1;
  bof_ = eof_ = view_.empty();
  modified_ = false;
  Notify([&](TDataSetListener& l) { l.StateChanged(*this); });
  // The cursor stands on the posted row, which may be a new position (an
  // insert, or an edit that moved it in the sort): views follow it there.
  if (inserted || !simple) Notify([&](TDataSetListener& l) { l.CurrentRowChanged(*this); });
}

void TDataSet::DiscardEdits() {
  // Nothing has to be restored, because the stored row was not touched by the edit.
  buffer_.reset();
  editing_ = nullptr;
  modified_ = false;
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) SetState(TDataSetState::Browse);
}

void TDataSet::Cancel() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  DiscardEdits();
  Notify([&](TDataSetListener& l) { l.CurrentRowChanged(*this); });
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting a row that has not been posted only cancels it; nothing is written and the delete
  // events do not fire.
  if (state_ == TDataSetState::Insert) {
    Cancel();
    return;
  }
  CheckCanModify();
  if (state_ == TDataSetState::Edit) DiscardEdits();
  Record* current = CurrentRecord();
  if (!current) Fail("o conjunto de dados está vazio");
  Fire(BeforeDelete);
  {
    // The block ends the write unit before the rows in memory change, so if the write or the
    // handler raises, the row and the cursor stay as they were.
    std::unique_ptr<TWriteUnit> unit = OnDeleteWritten ? BeginWriteUnit() : nullptr;
    const TValues& values = Values(*current);
    DoDelete(TValues(values.begin(), values.begin() + dataFieldCount_));
    Fire(OnDeleteWritten);
    if (unit) unit->Commit();
  }
  int position = cursor_;
  view_.erase(view_.begin() + position);
  records_.erase(std::find(records_.begin(), records_.end(), current));
  current->values.reset();  // the record stays in the pool until the rows are cleared
  // The following row moves up into the freed position. Deleting the last of 5 rows leaves the
  // cursor on index 3.
  cursor_ = view_.empty() ? -1 : std::min(position, static_cast<int>(view_.size()) - 1);
  bof_ = eof_ = view_.empty();
  Notify([&](TDataSetListener& l) { l.RowDeleted(*this, position); });
  Fire(AfterDelete);
  if (!view_.empty()) Fire(AfterScroll);
}

// ---------------------------------------------------------------- Locate

std::vector<int> TDataSet::ResolveFields(std::string_view names) const {
  std::vector<int> out;
  for (const std::string& name : SplitNames(names)) out.push_back(FieldByName(name).Index());
  // An empty list must raise, since Matches with no fields to compare would accept the first row.
  if (out.empty()) Fail("nenhum campo informado para a busca");
  return out;
}

bool TDataSet::Matches(const Record& record, const std::vector<int>& fields,
                       const std::vector<rtl::Variant>& values, TLocateOptions options) const {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const TField& field = *fields_[fields[k]];
    if (field.Calculated()) EnsureCalculated(const_cast<Record&>(record));
    const rtl::Variant& have = Values(record)[fields[k]];
    const rtl::Variant& want = values[k];
    // Null matches only null, also with PartialKey.
    if (have.IsNull() || want.IsNull()) {
      if (have.IsNull() != want.IsNull()) return false;
      continue;
    }
    bool textual = field.DataType() == TFieldType::String || field.DataType() == TFieldType::Memo;
    if (textual) {
      std::string a = *have.Get<std::string>();
      // A value that is not text is compared through its text form, so 12 finds "12".
      std::string b = want.Get<std::string>() ? *want.Get<std::string>() : want.AsString();
      if (options.CaseInsensitive) {
        a = rtl::UpperCase(a);
        b = rtl::UpperCase(b);
      }
      // PartialKey compares only the start: "SIL" finds "SILVA", and an empty text matches any
      // value that is not null.
      if (options.PartialKey ? a.compare(0, b.size(), b) != 0 : a != b) return false;
      continue;
    }
    rtl::Variant coerced;
    try {
      // Brings the wanted value to the field's type before comparing. A value the field refuses
      // counts as no match, not as an error.
      coerced = field.Coerce(want);
    } catch (const EDatabaseError&) {
      return false;
    }
    if (CompareValues(have, coerced) != 0) return false;
  }
  return true;
}

bool TDataSet::Locate(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues,
                      TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  std::vector<int> fields = ResolveFields(keyFields);
  if (fields.size() != keyValues.size()) Fail("número de valores diferente do número de campos");
  // Searches from the first row of the view, so hidden rows are not found. When nothing matches,
  // the cursor and its flags stay where they were.
  for (std::size_t i = 0; i < view_.size(); ++i) {
    if (Matches(*view_[i], fields, keyValues, options)) {
      bof_ = eof_ = false;
      MoveTo(static_cast<int>(i), true);
      return true;
    }
  }
  return false;
}

rtl::Variant TDataSet::Lookup(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues,
                              std::string_view resultField) const {
  CheckActive();
  std::vector<int> fields = ResolveFields(keyFields);
  if (fields.size() != keyValues.size()) Fail("número de valores diferente do número de campos");
  const TField& result = FieldByName(resultField);
  // Searches like Locate, but neither posts a pending edit nor moves the cursor, and no event
  // announces it. Without a match the result is null.
  for (Record* r : view_)
    if (Matches(*r, fields, keyValues, {})) {
      if (result.Calculated()) EnsureCalculated(*r);
      return Values(*r)[result.Index()];
    }
  return {};
}

// ---------------------------------------------------------------- filter, sort

void TDataSet::SetFilter(TFilterPredicate predicate) {
  filter_ = std::move(predicate);
  // While filtering is off the predicate is only kept, and takes effect when SetFiltered turns it
  // on.
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView();
    // With the cursor at -1, First registers a real move, so listeners are told of the current row
    // even when it is again index 0.
    cursor_ = -1;
    Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
    First();
  }
}

void TDataSet::SetFiltered(bool filtered) {
  if (filtered_ == filtered) return;
  // Posts while the old setting still applies, so the row is placed before the view changes.
  if (Active()) CheckBrowseMode();
  filtered_ = filtered;
  if (Active()) {
    RebuildView();
    cursor_ = -1;
    Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
    First();
  }
}

void TDataSet::SetIndexFieldNames(std::string names) {
  if (Active()) CheckBrowseMode();
  std::string previous = indexFieldNames_;
  indexFieldNames_ = std::move(names);
  // While closed, the names are only stored; a wrong one raises at the next Open, when RebuildView
  // looks it up.
  if (!Active()) return;
  Record* current = CurrentRecord();
  try {
    RebuildView();
  } catch (...) {
    // A name that cannot be resolved leaves sortKeys_ half built, so the previous order is put
    // back and built again before the error goes on.
    indexFieldNames_ = previous;
    RebuildView();
    throw;
  }
  int at = ViewIndexOf(current);
  cursor_ = view_.empty() ? -1 : std::max(at, 0);
  Notify([&](TDataSetListener& l) { l.RowsReset(*this); });
}

// ---------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const {
  // The bookmark holds the record's id, not its position, so it survives a new sort or filter.
  Record* current = Active() ? CurrentRecord() : nullptr;
  return current ? TBookmark(current->id) : TBookmark();
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const {
  // A row the filter hides counts as invalid, just as GotoBookmark would refuse it.
  if (!Active() || bookmark.Empty()) return false;
  for (Record* r : view_)
    if (r->id == bookmark.id_) return true;
  return false;
}

void TDataSet::GotoBookmark(TBookmark bookmark) {
  CheckActive();
  CheckBrowseMode();
  for (std::size_t i = 0; i < view_.size(); ++i)
    if (view_[i]->id == bookmark.id_ && !bookmark.Empty()) {
      bof_ = eof_ = false;
      MoveTo(static_cast<int>(i), true);
      return;
    }
  Fail("marcador inválido: o registro não está mais disponível");
}

// ---------------------------------------------------------------- rows for views

rtl::Variant TDataSet::RowValue(int row, int fieldIndex) const {
  CheckActive();
  if (row < 0 || row >= static_cast<int>(view_.size())) Fail("linha fora dos limites");
  const TField& field = Fields(fieldIndex);
  // The row being edited shows its pending values, so active_ is left alone for it.
  if (row == cursor_ && state_ == TDataSetState::Edit) return CurrentValue(field);
  // Reads another row by pointing active_ at it for this one call; the cursor stays put and no
  // scroll event fires.
  Restore<const Record*> active(active_, view_[row]);
  return CurrentValue(field);
}

std::string TDataSet::RowDisplayText(int row, int fieldIndex) const {
  CheckActive();
  if (row < 0 || row >= static_cast<int>(view_.size())) Fail("linha fora dos limites");
  const TField& field = Fields(fieldIndex);
  if (row == cursor_ && state_ == TDataSetState::Edit) return field.DisplayText();
  // The field formats its text from the dataset's value, so it needs the same redirection as
  // RowValue.
  Restore<const Record*> active(active_, view_[row]);
  return field.DisplayText();
}

// ---------------------------------------------------------------- listeners

void TDataSet::AddListener(TDataSetListener* listener) {
  // Null and repeated listeners are ignored, so a single RemoveListener is enough to end the
  // calls.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TDataSet::RemoveListener(TDataSetListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Calls nest: controls come back only when EnableControls has been called as often as this.
void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
  // A surplus call does nothing, so the count cannot fall below zero.
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && pendingReset_) {
    // Cleared before notifying, so a listener that disables controls again starts with a fresh
    // flag. The three calls together stand in for whatever was held back, and if nothing was, none
    // is made.
    pendingReset_ = false;
    Notify([&](TDataSetListener& l) {
      l.RowsReset(*this);
      l.StateChanged(*this);
      l.CurrentRowChanged(*this);
    });
  }
}

}  // namespace db
