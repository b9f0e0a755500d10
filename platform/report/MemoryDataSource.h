#pragma once
// Rows held in memory: the datasets a caller builds for one report (the
// DANFE's note data, tests, benchmarks).

#include <string>
#include <vector>

#include "platform/report/DataSource.h"

namespace report {

class TMemoryDataSource : public TDataSource {
public:
  explicit TMemoryDataSource(std::vector<std::string> fieldNames);

  // Raises EReportError when the row has not one value per field.
  void AddRow(std::vector<rtl::Variant> values);
  void Clear() { rows_.clear(); position_ = 0; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  void SetLabel(int index, std::string label);
  void SetVisible(int index, bool visible);
  void SetNumberFormat(int index, std::string mask);

  int FieldCount() const override { return static_cast<int>(names_.size()); }
  std::string FieldName(int index) const override;
  std::string FieldLabel(int index) const override;
  bool FieldVisible(int index) const override;
  std::string FieldNumberFormat(int index) const override;
  void First() override { position_ = 0; }
  void Next() override;
  bool Eof() const override { return position_ >= rows_.size(); }
  rtl::Variant Value(int index) const override;

private:
  void CheckIndex(int index) const;

  std::vector<std::string> names_;
  std::vector<std::string> labels_;
  std::vector<bool> visible_;
  std::vector<std::string> numberFormats_;
  std::vector<std::vector<rtl::Variant>> rows_;
  std::size_t position_ = 0;
};

}  // namespace report
