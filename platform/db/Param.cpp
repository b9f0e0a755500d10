/*
 * Sets a parameter's value together with the type it will be bound with. SetValue takes the type
 * from the variant, while the typed setters name it themselves, which is how Date and Time come
 * about: a variant has only DateTime.
 */
#include "platform/db/Param.h"

namespace db {

namespace {

TFieldType TypeOf(const rtl::Variant& value, TFieldType previous) {
  switch (value.Type()) {
    // A null carries no type of its own, so a parameter that held a date stays a date and becomes
    // a null one.
    case rtl::VarType::Null: return previous;
    case rtl::VarType::Integer: return TFieldType::Integer;
    case rtl::VarType::Float: return TFieldType::Float;
    case rtl::VarType::Currency: return TFieldType::Currency;
    case rtl::VarType::Text: return TFieldType::String;
    case rtl::VarType::DateTime: return TFieldType::DateTime;
    case rtl::VarType::Boolean: return TFieldType::Boolean;
    case rtl::VarType::Blob: return TFieldType::Blob;
  }
  return previous;
}

}  // namespace

// The type is worked out first because a null needs the one held until now.
void TParam::SetValue(const rtl::Variant& value) {
  type_ = TypeOf(value, type_);
  value_ = value;
}

void TParam::SetAsString(const std::string& value) { type_ = TFieldType::String; value_ = value; }
void TParam::SetAsInteger(std::int64_t value) {
  type_ = TFieldType::Integer;
  value_ = static_cast<long long>(value);
}
void TParam::SetAsFloat(double value) { type_ = TFieldType::Float; value_ = value; }
void TParam::SetAsCurrency(rtl::Currency value) { type_ = TFieldType::Currency; value_ = value; }
// The time is cut off, so 10/05 14:30 is kept as 10/05 and can equal a DATE column.
void TParam::SetAsDate(rtl::TDateTime value) { type_ = TFieldType::Date; value_ = value.DateOnly(); }
void TParam::SetAsDateTime(rtl::TDateTime value) { type_ = TFieldType::DateTime; value_ = value; }
void TParam::SetAsTime(rtl::TDateTime value) { type_ = TFieldType::Time; value_ = value.TimeOnly(); }
void TParam::SetAsBoolean(bool value) { type_ = TFieldType::Boolean; value_ = value; }
void TParam::SetAsBlob(const rtl::Blob& value) { type_ = TFieldType::Blob; value_ = value; }
void TParam::Clear(TFieldType type) { type_ = type; value_ = rtl::Variant(); }

}  // namespace db
