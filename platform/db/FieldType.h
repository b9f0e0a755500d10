#pragma once
// Field and parameter types of the datasets.

#include <string_view>

namespace db {

enum class TFieldType {
  Unknown,   // a parameter that was only cleared, a column of nothing but nulls
  Integer,
  Float,
  Currency,  // fixed point, four decimals (rtl::Currency)
  String,    // text with a size in characters (0 = unbounded)
  Memo,      // long text
  Date,
  Time,
  DateTime,
  Boolean,
  Blob,
};

// "Integer", "Float", ... for messages and logs.
std::string_view FieldTypeName(TFieldType type);

}  // namespace db
