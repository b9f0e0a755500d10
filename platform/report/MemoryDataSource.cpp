/*
 * Keeps a table of rows in memory and reads it through a cursor that starts at the first row.
 * Per-field names, labels, visibility and number formats sit in parallel vectors, and the
 * accessors here check the field index before touching them. Rows can be added while reading,
 * since the cursor is a position, not an iterator.
 */
#include "platform/report/MemoryDataSource.h"

#include "platform/report/ReportError.h"

namespace report {

// The members initialize in declaration order, so names_ must stay declared first: the other three
// take their size from it.
TMemoryDataSource::TMemoryDataSource(std::vector<std::string> fieldNames)
    : names_(std::move(fieldNames)), labels_(names_), visible_(names_.size(), true), numberFormats_(names_.size()) {}

void TMemoryDataSource::AddRow(std::vector<rtl::Variant> values) {
  // Value relies on this equal width, as it checks the index only against the field count.
  if (values.size() != names_.size()) {
    throw EReportError("Linha com " + std::to_string(values.size()) + " valores para " +
                       std::to_string(names_.size()) + " campos");
  }
  rows_.push_back(std::move(values));
}

void TMemoryDataSource::CheckIndex(int index) const {
  if (index < 0 || index >= FieldCount()) {
    throw EReportError("Campo fora dos limites: " + std::to_string(index));
  }
}

void TMemoryDataSource::SetLabel(int index, std::string label) {
  CheckIndex(index);
  labels_[index] = std::move(label);
}

void TMemoryDataSource::SetVisible(int index, bool visible) {
  CheckIndex(index);
  visible_[index] = visible;
}

std::string TMemoryDataSource::FieldName(int index) const {
  CheckIndex(index);
  return names_[index];
}

std::string TMemoryDataSource::FieldLabel(int index) const {
  CheckIndex(index);
  return labels_[index];
}

void TMemoryDataSource::SetNumberFormat(int index, std::string mask) {
  CheckIndex(index);
  numberFormats_[index] = std::move(mask);
}

std::string TMemoryDataSource::FieldNumberFormat(int index) const {
  CheckIndex(index);
  return numberFormats_[index];
}

bool TMemoryDataSource::FieldVisible(int index) const {
  CheckIndex(index);
  return visible_[index];
}

void TMemoryDataSource::Next() {
  // Stops at the row count: with 2 rows the position goes 0, 1, 2 and stays there.
  if (position_ < rows_.size()) ++position_;
}

rtl::Variant TMemoryDataSource::Value(int index) const {
  CheckIndex(index);
  if (Eof()) return {};
  return rows_[position_][index];
}

}  // namespace report
