/*
 * Maps each field type to a fixed English name; the views point to string literals, so they stay
 * valid for the whole run.
 */
#include "platform/db/FieldType.h"

namespace db {

std::string_view FieldTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::Unknown: return "Unknown";
    case TFieldType::Integer: return "Integer";
    case TFieldType::Float: return "Float";
    case TFieldType::Currency: return "Currency";
    case TFieldType::String: return "String";
    case TFieldType::Memo: return "Memo";
    case TFieldType::Date: return "Date";
    case TFieldType::Time: return "Time";
    case TFieldType::DateTime: return "DateTime";
    case TFieldType::Boolean: return "Boolean";
    case TFieldType::Blob: return "Blob";
  }
  // Reached only by a value outside the enumeration, such as a bad cast.
  return "Unknown";
}

}  // namespace db
