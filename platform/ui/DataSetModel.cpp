/*
 * Presents a dataset to Qt views as a table and passes edits back to it. Reads go straight to the
 * dataset, while the columns and the row count are kept as the views were last told. Each listener
 * call brings that copy up to date: a change of one row is announced as such when the counts
 * agree, and anything else rebuilds the model. The model does not own the dataset and follows its
 * destruction.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/rtl/Strings.h"

namespace ui {

namespace {

bool IsNumeric(db::TFieldType type) {
  return type == db::TFieldType::Integer || type == db::TFieldType::Float ||
         type == db::TFieldType::Currency;
}

}  // namespace

TDataSetModel::TDataSetModel(db::TDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent) {
  SetDataSet(dataSet);
}

TDataSetModel::~TDataSetModel() {
  // Without this the dataset would go on calling a model that no longer exists.
  if (dataSet_) dataSet_->RemoveListener(this);
}

void TDataSetModel::SetDataSet(db::TDataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  if (dataSet_) dataSet_->RemoveListener(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->AddListener(this);
  Reload();
}

void TDataSetModel::DataSetDestroyed(db::TDataSet&) {
  // Cleared before Reload, which would otherwise read from the dataset being destroyed. There is
  // no listener to remove at this point.
  dataSet_ = nullptr;
  Reload();
}

int TDataSetModel::DataSetRows() const {
  return dataSet_ && dataSet_->Active() ? dataSet_->RecordCount() : 0;
}

void TDataSetModel::Reload() {
  // Columns and row count change together between the begin and end calls, so no view sees one
  // without the other.
  beginResetModel();
  columns_.clear();
  if (dataSet_ && dataSet_->Active()) {
    for (int i = 0; i < dataSet_->FieldCount(); ++i)
      if (dataSet_->Fields(i).Visible) columns_.push_back(i);
  }
  rows_ = DataSetRows();
  endResetModel();
}

const db::TField* TDataSetModel::FieldOfColumn(int column) const {
  if (!dataSet_ || column < 0 || column >= static_cast<int>(columns_.size())) return nullptr;
  return &dataSet_->Fields(columns_[static_cast<std::size_t>(column)]);
}

int TDataSetModel::ColumnOfField(const std::string& fieldName) const {
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c)
    if (rtl::SameText(FieldOfColumn(c)->FieldName(), fieldName)) return c;
  return -1;
}

void TDataSetModel::MoveToRow(int row) {
  if (!dataSet_ || !dataSet_->Active() || row < 0 || row >= DataSetRows()) return;
  // The dataset counts records from 1 and the grid from 0: grid row 4 is record 5. A cursor
  // already there is left alone.
  if (dataSet_->RecNo() != row + 1) dataSet_->SetRecNo(row + 1);
}

int TDataSetModel::CurrentRow() const {
  if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty()) return -1;
  return dataSet_->RecNo() - 1;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
  // Returns the announced count, not the live one: Qt needs the count to change only between begin
  // and end calls. A table has no rows below a cell, hence 0 for a valid parent.
  return parent.isValid() ? 0 : rows_;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
  const db::TField* field = FieldOfColumn(index.column());
  // Checked against the live count, since the dataset may have lost rows the views have not yet
  // been told about.
  if (!field || index.row() < 0 || index.row() >= DataSetRows()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString::fromStdString(dataSet_->RowDisplayText(index.row(), field->Index()));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (IsNumeric(field->DataType()) ? Qt::AlignRight : Qt::AlignLeft));
    default:
      return {};
  }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  const db::TField* field = FieldOfColumn(section);
  return field ? QVariant(QString::fromStdString(field->Label())) : QVariant();
}

void TDataSetModel::SetEditableFields(std::vector<std::string> fieldNames) { editable_ = std::move(fieldNames); }

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  const db::TField* field = FieldOfColumn(index.column());
  // A read-only field stays locked even when its name is in the editable list.
  if (!field || field->ReadOnly) return flags;
  for (const std::string& name : editable_)
    if (rtl::SameText(name, field->FieldName())) return flags | Qt::ItemIsEditable;
  return flags;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= DataSetRows()) return false;
  // Edit works on the current record, so the cursor must reach the row first.
  MoveToRow(index.row());
  db::TField& field = dataSet_->Fields(columns_[static_cast<std::size_t>(index.column())]);
  try {
    dataSet_->Edit();
    field.SetAsString(value.toString().toStdString());
    dataSet_->Post();
  } catch (const std::exception&) {
    // A failure in SetAsString or Post can leave the record open for editing; Cancel drops the
    // change so the row keeps its old value.
    if (dataSet_->State() != db::TDataSetState::Browse) dataSet_->Cancel();
    return false;
  }
  return true;
}

void TDataSetModel::RowsReset(db::TDataSet&) { Reload(); }

void TDataSetModel::RowChanged(db::TDataSet&, int row) {
  if (row < 0 || row >= rows_ || columns_.empty()) return;
  emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
}

void TDataSetModel::RowInserted(db::TDataSet&, int row) {
  // The row may equal the old count, which is an append. With 3 rows announced the dataset must
  // now hold exactly 4; any other figure means changes were missed, and the model is rebuilt.
  if (row < 0 || row > rows_ || DataSetRows() != rows_ + 1) return Reload();
  beginInsertRows(QModelIndex(), row, row);
  ++rows_;
  endInsertRows();
}

void TDataSetModel::RowDeleted(db::TDataSet&, int row) {
  // Here the dataset must hold exactly one row less than announced, for the same reason.
  if (row < 0 || row >= rows_ || DataSetRows() != rows_ - 1) return Reload();
  beginRemoveRows(QModelIndex(), row, row);
  --rows_;
  endRemoveRows();
}

void TDataSetModel::CurrentRowChanged(db::TDataSet&) { emit CurrentRowMoved(CurrentRow()); }

void TDataSetModel::StateChanged(db::TDataSet&) {
  // Opening, closing and the row of an insert change the shape of the grid.
  const bool structureChanged =
      dataSet_->Active() ? columns_.empty() && dataSet_->FieldCount() > 0 : !columns_.empty();
  // Rebuilds when an open dataset has fields but no columns yet, when a closed one still has
  // columns, or when the row counts differ. Other state changes keep the views' selection and
  // scrolling.
  if (structureChanged || DataSetRows() != rows_) Reload();
}

void TDataSetModel::FieldChanged(db::TDataSet&, db::TField&) {
  const int row = CurrentRow();
  // The whole row is refreshed, not just the cell of the field.
  if (row >= 0 && row < rows_ && !columns_.empty())
    emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
}

}  // namespace ui
