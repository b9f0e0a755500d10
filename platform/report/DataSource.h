#pragma once
// What the engine reads a dataset through: a forward cursor over rows whose
// fields are read as rtl::Variant. The engine reads every row once when a
// report is prepared (First, then Value and Next until Eof), so a source need
// not keep more than its current row. Adapters: TMemoryDataSource (rows held
// here) and TDataSetSource (a db::TDataSet).

#include <string>
#include <string_view>

#include "platform/rtl/Variant.h"

namespace report {

class TDataSource {
public:
  virtual ~TDataSource() = default;

  virtual int FieldCount() const = 0;
  virtual std::string FieldName(int index) const = 0;
  // The caption of a column header (XLSX export); the name by default.
  virtual std::string FieldLabel(int index) const { return FieldName(index); }
  // Hidden fields stay out of the XLSX export.
  virtual bool FieldVisible(int index) const { return true; }
  // The number mask a field's numbers show with in the XLSX export (the
  // masks of FormatFloat, which the workbook reads alike); empty: the
  // workbook's general format.
  virtual std::string FieldNumberFormat(int index) const { return {}; }

  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
  // The current row's value; index in 0..FieldCount()-1.
  virtual rtl::Variant Value(int index) const = 0;

  // Case-insensitive; -1 when the source has no such field.
  int FieldIndex(std::string_view name) const;
  // Raises EReportError when the source has no such field.
  rtl::Variant FieldValue(std::string_view name) const;
};

}  // namespace report
