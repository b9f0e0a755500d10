#pragma once
// A grid model over a dataset: one row per row of the dataset's current view,
// one column per visible field, headed by the field's label. It follows the
// dataset through its listener, so grids update when rows are posted,
// deleted, filtered or reloaded. Cells of the fields made editable write
// their text back into the row and post it.

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DataSetListener.h"

namespace ui {

class TDataSetModel : public QAbstractTableModel, private db::TDataSetListener {
  Q_OBJECT
public:
  explicit TDataSetModel(db::TDataSet* dataSet = nullptr, QObject* parent = nullptr);
  ~TDataSetModel() override;

  db::TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(db::TDataSet* dataSet);

  // The field shown in a column; nullptr outside the columns.
  const db::TField* FieldOfColumn(int column) const;
  int ColumnOfField(const std::string& fieldName) const;  // -1 when not shown

  // The fields whose cells may be edited (names; empty: none). A text the
  // field cannot take (a date that is not a date) is refused and the row
  // keeps its value.
  void SetEditableFields(std::vector<std::string> fieldNames);

  // Moves the dataset's cursor to a row of the grid (a click in the grid).
  void MoveToRow(int row);
  // The dataset's current row as a grid row; -1 when the dataset is empty or closed.
  int CurrentRow() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
  // The dataset's cursor moved (views select the row).
  void CurrentRowMoved(int row);

private:
  void RowsReset(db::TDataSet& dataSet) override;
  void RowChanged(db::TDataSet& dataSet, int row) override;
  void RowInserted(db::TDataSet& dataSet, int row) override;
  void RowDeleted(db::TDataSet& dataSet, int row) override;
  void CurrentRowChanged(db::TDataSet& dataSet) override;
  void StateChanged(db::TDataSet& dataSet) override;
  void FieldChanged(db::TDataSet& dataSet, db::TField& field) override;
  void DataSetDestroyed(db::TDataSet& dataSet) override;

  void Reload();
  int DataSetRows() const;

  db::TDataSet* dataSet_ = nullptr;
  std::vector<int> columns_;  // field index per column
  std::vector<std::string> editable_;
  int rows_ = 0;              // what the views were last told
};

}  // namespace ui
