/*
 * Presents a dataset's rows to a report by keeping a row number of its own and asking the dataset
 * for values at that row.
 */
#include "platform/report/DataSetSource.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace report {

int TDataSetSource::FieldCount() const { return dataSet_.Active() ? dataSet_.FieldCount() : 0; }

std::string TDataSetSource::FieldName(int index) const { return dataSet_.Fields(index).FieldName(); }

std::string TDataSetSource::FieldLabel(int index) const { return dataSet_.Fields(index).Label(); }

bool TDataSetSource::FieldVisible(int index) const { return dataSet_.Fields(index).Visible; }

// Only the three number types pass their mask on; a date field's mask, for example, is left out.
std::string TDataSetSource::FieldNumberFormat(int index) const {
  const db::TField& field = dataSet_.Fields(index);
  switch (field.DataType()) {
    case db::TFieldType::Integer:
    case db::TFieldType::Float:
    case db::TFieldType::Currency: return field.DisplayFormat;
    default: return {};
  }
}

void TDataSetSource::Next() {
  // Stepping stops at the record count, so extra calls at the end change nothing.
  if (!Eof()) ++row_;
}

bool TDataSetSource::Eof() const { return row_ >= dataSet_.RecordCount(); }

rtl::Variant TDataSetSource::Value(int index) const {
  // Past the last row, or with no rows, the value is null.
  if (Eof()) return {};
  return dataSet_.RowValue(row_, index);
}

}  // namespace report
