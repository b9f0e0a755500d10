#pragma once
// What the getters of a field, and of a reader's column, give from a value
// of the field's type: the conversions of rtl::Variant, a string field also
// read as an ISO date or a boolean word. A value that does not convert
// raises EDatabaseError naming the field. The forms over a fetched cell read
// it in place when it holds what they give (or null).

#include <cstdint>
#include <string>

#include "platform/db/FieldType.h"
#include "platform/db/detail/Rows.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db::detail {

// Variant conversions raise their own error type; callers see the field.
[[noreturn]] void RaiseInvalidValue(const rtl::Variant& value, const std::string& field);
template <class F>
auto Converting(const std::string& field, const rtl::Variant& v, F&& convert) -> decltype(convert(v)) {
  try {
    return convert(v);
  } catch (const rtl::EVariantError&) {
    RaiseInvalidValue(v, field);
  }
}

// The value's own text when it is one; otherwise `text`, filled.
const std::string& TextOf(const rtl::Variant& value, TFieldType type, std::string& text);
std::int64_t IntegerOf(const rtl::Variant& value, const std::string& field);
double FloatOf(const rtl::Variant& value, const std::string& field);
rtl::Currency CurrencyOf(const rtl::Variant& value, const std::string& field);
rtl::TDateTime DateTimeOf(const rtl::Variant& value, const std::string& field);
bool BooleanOf(const rtl::Variant& value, const std::string& field);
rtl::Blob BlobOf(const rtl::Variant& value, TFieldType type);

// `text`, filled.
inline const std::string& TextOf(const Cell& cell, TFieldType type, std::string& text) {
  if (cell.type == rtl::VarType::Text) text.assign(cell.Text());
  else if (cell.IsNull()) text.clear();
  else TextOf(ToVariant(cell), type, text);  // not a text: fills `text`
  return text;
}

inline std::int64_t IntegerOf(const Cell& cell, const std::string& field) {
  if (cell.type == rtl::VarType::Integer) return cell.integer;
  return cell.IsNull() ? 0 : IntegerOf(ToVariant(cell), field);
}

inline double FloatOf(const Cell& cell, const std::string& field) {
  if (cell.type == rtl::VarType::Float) return cell.real;
  return cell.IsNull() ? 0 : FloatOf(ToVariant(cell), field);
}

inline rtl::Currency CurrencyOf(const Cell& cell, const std::string& field) {
  if (cell.type == rtl::VarType::Currency) return cell.AsCurrency();
  return cell.IsNull() ? rtl::Currency() : CurrencyOf(ToVariant(cell), field);
}

inline rtl::TDateTime DateTimeOf(const Cell& cell, const std::string& field) {
  if (cell.type == rtl::VarType::DateTime) return cell.AsDateTime();
  return cell.IsNull() ? rtl::TDateTime() : DateTimeOf(ToVariant(cell), field);
}

inline bool BooleanOf(const Cell& cell, const std::string& field) {
  if (cell.type == rtl::VarType::Boolean) return cell.boolean;
  return cell.IsNull() ? false : BooleanOf(ToVariant(cell), field);
}

}  // namespace db::detail
