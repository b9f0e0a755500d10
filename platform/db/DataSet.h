#pragma once
// The base of every dataset: fields by name, a cursor over rows held in
// memory, the edit states, Locate, a client-side filter, sorting, bookmarks,
// events and listeners. Subclasses say where rows come from (DoOpen) and where
// posted and deleted rows go (DoPost, DoDelete).
//
// Events: an exception thrown by a Before... event (or by DoPost/DoDelete)
// aborts the operation: nothing is written and the stored row stays as it
// was; a failed Post keeps the dataset in Edit/Insert with the pending values,
// so the caller may correct them and post again or Cancel.
//
// Not thread-safe: a dataset is used by one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Variant.h"

namespace db {

class TDataSetListener;

namespace detail {
struct Cell;
struct ResultSet;
class RowArena;
}

enum class TDataSetState { Inactive, Browse, Edit, Insert };

struct TLocateOptions {
  bool CaseInsensitive = false;
  bool PartialKey = false;  // text keys match the start of the field's text
};

// A row's identity, stable while the dataset stays open (sorting and
// filtering do not change it). A default-constructed bookmark is empty.
class TBookmark {
public:
  TBookmark() = default;
  bool Empty() const { return id_ == 0; }
  friend bool operator==(TBookmark a, TBookmark b) { return a.id_ == b.id_; }

private:
  friend class TDataSet;
  explicit TBookmark(std::uint64_t id) : id_(id) {}
  std::uint64_t id_ = 0;
};

class TDataSet {
public:
  using TDataSetEvent = std::function<void(TDataSet&)>;
  // Called with the dataset positioned on the row to test (read its fields).
  using TFilterPredicate = std::function<bool(const TDataSet&)>;

  explicit TDataSet(std::string name = {});
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // The component name of the data module ("Contribuinte", "sqlTemp2");
  // audit rows and error messages carry it.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // ---- structure
  // The data fields' definitions: set by the caller before CreateDataSet on a
  // client dataset, filled from the result by a query's Open.
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index);
  const TField& Fields(int index) const;
  // Case-insensitive. FieldByName raises EDatabaseError naming the field and
  // the dataset; FindField gives nullptr.
  TField& FieldByName(std::string_view name);
  const TField& FieldByName(std::string_view name) const;
  TField* FindField(std::string_view name);
  const TField* FindField(std::string_view name) const;
  // A calculated field, filled by OnCalcFields; declared while the dataset is
  // closed, kept across Close/Open, placed after the data fields.
  TField& AddCalcField(const std::string& name, TFieldType type, int size = 0);

  // ---- open and close
  void Open();
  void Close();  // pending edits are discarded
  bool Active() const { return state_ != TDataSetState::Inactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  TDataSetState State() const { return state_; }
  // Reads the rows again where they come from (a query runs again) and
  // keeps the cursor on the same row when it is still there. Posts pending
  // edits first.
  virtual void Refresh();

  // ---- cursor (pending edits are posted before the cursor moves)
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);  // the distance actually moved
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  int RecNo() const;  // 1-based position in the current view; 0 when empty
  void SetRecNo(int recNo);
  int RecordCount() const;  // rows in the current view (filter applied)
  bool IsEmpty() const { return RecordCount() == 0; }

  // ---- editing
  void Edit();    // on an empty dataset: Insert
  void Insert();  // the new row goes before the current one
  void Append();  // the new row goes at the end
  void Post();
  void Cancel();
  void Delete();  // in Insert: Cancel
  bool Modified() const { return modified_; }
  void CheckBrowseMode();  // Post when editing or inserting

  // Moves to the first row of the view whose fields (a ";"-separated list)
  // equal the values; false (cursor unchanged) when none does.
  bool Locate(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues,
              TLocateOptions options = {});
  // The value of resultField in the first matching row, null when none;
  // the cursor does not move.
  rtl::Variant Lookup(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues,
                      std::string_view resultField) const;

  // ---- client-side filter and sort
  void SetFilter(TFilterPredicate predicate);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);
  // "NAME" or "UF;CIDADE"; a field may be followed by " DESC". Texts compare
  // without regard to case, nulls first. Empty: storage order.
  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(std::string names);

  // ---- bookmarks
  TBookmark GetBookmark() const;  // empty when the dataset is empty
  bool BookmarkValid(TBookmark bookmark) const;  // the row exists and is in the view
  void GotoBookmark(TBookmark bookmark);         // raises when not valid

  // ---- rows without moving the cursor (grid models, report bands); row is
  // 0-based in the current view. The current row reads its pending edits.
  rtl::Variant RowValue(int row, int fieldIndex) const;
  std::string RowDisplayText(int row, int fieldIndex) const;

  // ---- listeners
  void AddListener(TDataSetListener* listener);
  void RemoveListener(TDataSetListener* listener);
  // Nested; while disabled listeners hear nothing, and one RowsReset follows
  // the last EnableControls. AfterScroll still fires.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // ---- events
  TDataSetEvent BeforeOpen, AfterOpen;
  TDataSetEvent BeforeInsert, AfterInsert, OnNewRecord;
  TDataSetEvent BeforeEdit;
  TDataSetEvent BeforePost, AfterPost;
  TDataSetEvent AfterCancel;
  TDataSetEvent BeforeDelete, AfterDelete;
  TDataSetEvent AfterScroll;
  TDataSetEvent OnCalcFields;
  // Fired once the row is written where it belongs and before the dataset
  // takes the change; on a database dataset inside one transaction with that
  // write, so whatever the event writes stands or falls with the change. An
  // exception undoes the write and fails the Post (or Delete) like a refused one.
  TDataSetEvent OnPostWritten, OnDeleteWritten;

  // The transaction a write and its ...Written event share.
  class TWriteUnit {
  public:
    virtual ~TWriteUnit() = default;  // uncommitted: rolled back
    virtual void Commit() = 0;
  };

protected:
  // Null where writes need no unit (rows kept in memory).
  virtual std::unique_ptr<TWriteUnit> BeginWriteUnit() { return nullptr; }

  enum class TUpdateKind { Insert, Modify };
  using TValues = std::vector<rtl::Variant>;  // one value per data field, in field order

  // Supplies the structure and the rows: call SetStructure, then SetRows or AddRow.
  virtual void DoOpen() = 0;
  virtual void DoClose() {}
  // Writes a posted row where it belongs. newValues may be changed (keys the
  // database generated). oldValues is empty for an insert. assigned marks the
  // fields set since Insert (for Modify: the fields whose value changed).
  virtual void DoPost(TUpdateKind kind, const TValues& oldValues, TValues& newValues,
                      const std::vector<bool>& assigned) {}
  virtual void DoDelete(const TValues& values) {}
  // Default Refresh: the same rows again through DoOpen.
  virtual void DoRefresh();
  // Raises when rows cannot be edited, inserted or deleted (read-only results).
  virtual void CheckCanModify() const {}

  // Builds the fields from the definitions (also stored as FieldDefs()),
  // keeping the TField objects of names that existed before.
  void SetStructure(const std::vector<TFieldDef>& dataFields);
  void ClearRows();
  void ReserveRows(std::size_t count);
  // Values must already have the fields' types (use TField::Coerce otherwise).
  void AddRow(TValues values);
  // Takes the rows of a fetched result as they are, with their storage.
  void AdoptRows(detail::ResultSet& result);
  // Replaces all rows, keeps the cursor at the row with the same values of
  // keyFields (else the same position), and tells the listeners.
  void ReplaceRows(std::vector<TValues> rows, const std::vector<int>& keyFields);
  void ReplaceRows(detail::ResultSet& result, const std::vector<int>& keyFields);
  int DataFieldCount() const { return dataFieldCount_; }
  // The data values of every stored row, in storage order (for saving).
  std::vector<std::span<const rtl::Variant>> StoredRows() const;
  void CheckActive() const;
  void CheckInactive() const;
  [[noreturn]] void Fail(const std::string& message) const;

private:
  friend class TField;
  // A record of fetched rows keeps its cells (in the result's arena) until
  // its values are needed as variants (Values); any other record holds values.
  // Small, as a fetch makes one per row: the values, which most fetched rows
  // never need, lie behind a pointer.
  struct Record {
    std::uint64_t id : 63 = 0;
    std::uint64_t calcValid : 1 = false;
    const detail::Cell* cells = nullptr;
    std::unique_ptr<TValues> values;
  };
  // A record holding a copy of another's values (the edit buffer).
  static std::unique_ptr<Record> CopyOf(const Record& record);

  // Field access on the record the fields currently read.
  const rtl::Variant& CurrentValue(const TField& field) const;
  // The cells of the record a data field reads when that record is a fetched
  // row still in its cells; null otherwise (read CurrentValue then). Inline:
  // every getter asks.
  const detail::Cell* CurrentCells(const TField& field) const {
    if (static_cast<unsigned>(field.Index()) >= static_cast<unsigned>(dataFieldCount_)) return nullptr;
    if (!active_ && state_ == TDataSetState::Browse)  // the common case: a row read while browsing
      return static_cast<std::size_t>(cursor_) < view_.size() ? view_[static_cast<std::size_t>(cursor_)]->cells
                                                              : nullptr;
    if (state_ == TDataSetState::Inactive) return nullptr;
    const Record* record = ReadRecord();
    return record ? record->cells : nullptr;
  }
  rtl::Variant CurrentOldValue(const TField& field) const;
  void AssignValue(TField& field, rtl::Variant value);

  Record* CurrentRecord() const {
    return cursor_ < 0 || cursor_ >= static_cast<int>(view_.size()) ? nullptr : view_[cursor_];
  }
  // What the fields read: active_, the edit buffer or the current row.
  const Record* ReadRecord() const {
    if (active_) return active_;
    return state_ == TDataSetState::Edit || state_ == TDataSetState::Insert ? buffer_.get() : CurrentRecord();
  }
  // The record's values as variants; a fetched row turns into them here.
  TValues& Values(const Record& record) const;
  void EnsureCalculated(Record& record) const;
  void RunCalc(Record& record) const;
  void RebuildView();
  bool PassesFilter(Record& record) const;
  bool Less(const Record& a, const Record& b) const;
  int ViewIndexOf(const Record* record) const;
  void MoveTo(int index, bool fireScroll);
  void StartInsert(bool append);
  void FinishPost();
  void DiscardEdits();
  void SetState(TDataSetState state);
  bool Matches(const Record& record, const std::vector<int>& fields,
               const std::vector<rtl::Variant>& values, TLocateOptions options) const;
  std::vector<int> ResolveFields(std::string_view names) const;
  void Fire(const TDataSetEvent& event);
  template <class F> void Notify(F&& call);

  std::string name_;
  TFieldDefs fieldDefs_;
  std::vector<std::unique_ptr<TField>> owned_;  // every field ever made, alive with the dataset
  std::vector<TField*> fields_;                 // open structure: data, then calculated
  std::vector<TField*> calcFields_;             // declared calculated fields
  std::vector<std::pair<std::string, int>> index_;  // upper-case name -> field, sorted
  int dataFieldCount_ = 0;

  void ReplaceRowsWith(const std::function<void()>& fill, const std::vector<int>& keyFields);

  // Every record lives in the pool until the rows are cleared (a deleted one
  // without its values); the fetched rows' values in their arenas, which
  // therefore go after the pool.
  std::vector<std::shared_ptr<detail::RowArena>> arenas_;
  std::vector<std::unique_ptr<Record[]>> pool_;
  Record* NewRecords(std::size_t count);  // from the pool
  std::vector<Record*> records_;  // storage order
  std::vector<Record*> view_;                     // filtered and sorted
  std::uint64_t nextId_ = 1;
  int cursor_ = -1;
  bool eof_ = true, bof_ = true;

  TDataSetState state_ = TDataSetState::Inactive;
  std::unique_ptr<Record> buffer_;  // the row being edited or inserted
  Record* editing_ = nullptr;       // the stored row under edit (null: insert)
  bool appending_ = false;
  std::vector<bool> assigned_;
  bool modified_ = false;
  mutable const Record* active_ = nullptr;  // what the fields read (null: current)
  mutable bool inCalc_ = false;

  TFilterPredicate filter_;
  bool filtered_ = false;
  std::string indexFieldNames_;
  std::vector<std::pair<int, bool>> sortKeys_;  // field index, descending

  std::vector<TDataSetListener*> listeners_;
  int disableCount_ = 0;
  bool pendingReset_ = false;
};

}  // namespace db
