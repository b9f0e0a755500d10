#pragma once
// Lets a view (a grid model, a data-aware editor) follow a dataset. Rows are
// positions in the dataset's current view (after filter and sort), 0-based,
// the same as RecNo() - 1. Every call comes after the change.

namespace db {

class TDataSet;
class TField;

class TDataSetListener {
public:
  virtual ~TDataSetListener() = default;

  // Opened, closed, refreshed, filtered, sorted, emptied, loaded: re-read all.
  virtual void RowsReset(TDataSet& dataSet) {}
  // A posted row changed its values (its position may have moved: then RowsReset comes instead).
  virtual void RowChanged(TDataSet& dataSet, int row) {}
  virtual void RowInserted(TDataSet& dataSet, int row) {}
  virtual void RowDeleted(TDataSet& dataSet, int row) {}
  // The cursor moved to another row.
  virtual void CurrentRowChanged(TDataSet& dataSet) {}
  // Browse, Edit, Insert or Inactive entered.
  virtual void StateChanged(TDataSet& dataSet) {}
  // A field of the record being edited or inserted took a new value.
  virtual void FieldChanged(TDataSet& dataSet, TField& field) {}
  // The dataset is being destroyed: drop every pointer to it.
  virtual void DataSetDestroyed(TDataSet& dataSet) {}
};

}  // namespace db
