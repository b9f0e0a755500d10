/*
 * Finds fields by name using the source's own FieldCount and FieldName. The search runs through
 * the fields on each call, and the first match wins.
 */
#include "platform/report/DataSource.h"

#include "platform/report/ReportError.h"
#include "platform/rtl/Strings.h"

namespace report {

int TDataSource::FieldIndex(std::string_view name) const {
  const int count = FieldCount();
  for (int i = 0; i < count; ++i) {
    if (rtl::SameText(FieldName(i), name)) return i;
  }
  return -1;
}

rtl::Variant TDataSource::FieldValue(std::string_view name) const {
  const int index = FieldIndex(name);
  if (index < 0) throw EReportError("Campo desconhecido: " + std::string(name));
  return Value(index);
}

}  // namespace report
