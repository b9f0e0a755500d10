#pragma once
// One named parameter of a statement. Its type follows the last setter (or
// the variant given to SetValue); the engines bind it with that type, so a
// date goes in as a date and money as an exact decimal.

#include <cstdint>
#include <string>

#include "platform/db/FieldType.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db {

class TParam {
public:
  explicit TParam(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  TFieldType DataType() const { return type_; }
  const rtl::Variant& Value() const { return value_; }
  bool IsNull() const { return value_.IsNull(); }

  // Integer, Float, Currency, String, DateTime, Boolean or Blob after the
  // variant's own type; a null keeps the type the parameter had.
  void SetValue(const rtl::Variant& value);
  void SetAsString(const std::string& value);
  void SetAsInteger(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsCurrency(rtl::Currency value);
  // A date binds as a date ("yyyy-mm-dd" on SQLite), a date-time with its
  // time ("yyyy-mm-dd hh:nn:ss"); compare DATE columns with date parameters.
  void SetAsDate(rtl::TDateTime value);
  void SetAsDateTime(rtl::TDateTime value);
  void SetAsTime(rtl::TDateTime value);
  void SetAsBoolean(bool value);
  void SetAsBlob(const rtl::Blob& value);
  // Null of the given type (Unknown: let the engine infer it).
  void Clear(TFieldType type = TFieldType::Unknown);

  std::string AsString() const { return value_.AsString(); }
  std::int64_t AsInteger() const { return value_.AsInteger(); }
  double AsFloat() const { return value_.AsFloat(); }
  rtl::Currency AsCurrency() const { return value_.AsCurrency(); }
  rtl::TDateTime AsDateTime() const { return value_.AsDateTime(); }
  bool AsBoolean() const { return value_.AsBoolean(); }

private:
  std::string name_;
  TFieldType type_ = TFieldType::Unknown;
  rtl::Variant value_;
};

}  // namespace db
