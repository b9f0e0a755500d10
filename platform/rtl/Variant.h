#pragma once
// A field or parameter value: null, integer, float, currency, text, date-time,
// boolean or blob. Conversions follow the program's conventions: texts use the
// Brazilian number and date forms, booleans read "S"/"N" as well as "1"/"0".

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace rtl {

using Blob = std::vector<std::uint8_t>;

enum class VarType { Null, Integer, Float, Currency, Text, DateTime, Boolean, Blob };

// Raised when a value cannot be converted to the type asked for.
class EVariantError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Variant {
public:
  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(int v) : v_(static_cast<std::int64_t>(v)) {}
  Variant(long v) : v_(static_cast<std::int64_t>(v)) {}
  Variant(long long v) : v_(static_cast<std::int64_t>(v)) {}
  Variant(unsigned v) : v_(static_cast<std::int64_t>(v)) {}
  // Sizes and counts; raises EVariantError above the int64 range.
  Variant(unsigned long v);
  Variant(unsigned long long v);
  Variant(double v) : v_(v) {}
  Variant(Currency v) : v_(v) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(TDateTime v) : v_(v) {}
  Variant(bool v) : v_(v) {}
  Variant(Blob v) : v_(std::move(v)) {}

  VarType Type() const { return static_cast<VarType>(v_.index()); }
  bool IsNull() const { return Type() == VarType::Null; }

  // Null converts to 0, 0.0, "", TDateTime(0) and false. A text that is not a
  // number (or date) raises EVariantError.
  std::int64_t AsInteger() const;
  double AsFloat() const;
  Currency AsCurrency() const;
  // Numbers in Brazilian form ("12,5"), dates "dd/mm/yyyy[ hh:nn:ss]", booleans
  // "True"/"False", blobs their bytes.
  std::string AsString() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  const Blob& AsBlob() const;  // raises unless the value is a blob

  // Exact stored alternatives, for code that must know what it holds.
  template <class T> const T* Get() const { return std::get_if<T>(&v_); }

  friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

private:
  std::variant<std::monostate, std::int64_t, double, Currency, std::string, TDateTime, bool, Blob> v_;
};

// A date as a value; the zero date, which stands for no date, as null.
inline Variant DateOrNull(TDateTime d) { return d.IsZero() ? Variant() : Variant(d); }

}  // namespace rtl
