#pragma once
// A db::TDataSet as a report data source. It reads the dataset's current
// view (filter and sort applied) by row number, so the dataset's own cursor
// does not move and no scroll event fires while a report reads it. A closed
// dataset reads as empty.

#include "platform/report/DataSource.h"

namespace db {
class TDataSet;
}

namespace report {

class TDataSetSource : public TDataSource {
public:
  explicit TDataSetSource(const db::TDataSet& dataSet) : dataSet_(dataSet) {}

  int FieldCount() const override;
  std::string FieldName(int index) const override;
  std::string FieldLabel(int index) const override;
  bool FieldVisible(int index) const override;
  // The field's DisplayFormat, for a number field.
  std::string FieldNumberFormat(int index) const override;
  void First() override { row_ = 0; }
  void Next() override;
  bool Eof() const override;
  rtl::Variant Value(int index) const override;

private:
  const db::TDataSet& dataSet_;
  int row_ = 0;
};

}  // namespace report
