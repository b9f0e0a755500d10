/*
 * Comparison, truth and display text of variants, with the variant's type choosing the rule at
 * each step. Compare first replaces a lone null by an empty value of the other type, then picks
 * the narrowest comparison both sides allow. The display functions turn a failure while formatting
 * into EReportError.
 */
#include "platform/report/detail/Values.h"

#include "platform/report/ReportError.h"
#include "platform/rtl/Format.h"

namespace report::detail {

using rtl::Variant;
using rtl::VarType;

bool IsNumber(const Variant& v) {
  const VarType t = v.Type();
  return t == VarType::Integer || t == VarType::Float || t == VarType::Currency;
}

namespace {

// Compare deals with two nulls before it calls this, so the result there is never null and its
// recursion ends after one step.
Variant EmptyLike(const Variant& other) {
  switch (other.Type()) {
    case VarType::Integer: return Variant(0);
    case VarType::Float: return Variant(0.0);
    case VarType::Currency: return Variant(rtl::Currency());
    case VarType::Text: return Variant(std::string());
    case VarType::DateTime: return Variant(rtl::TDateTime());
    case VarType::Boolean: return Variant(false);
    case VarType::Blob: return Variant(rtl::Blob());
    case VarType::Null: break;
  }
  return {};
}

template <class T> int Order(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

int Compare(const Variant& a, const Variant& b) {
  if (a.IsNull() && b.IsNull()) return 0;
  if (a.IsNull()) return Compare(EmptyLike(b), b);
  if (b.IsNull()) return Compare(a, EmptyLike(a));

  const VarType ta = a.Type(), tb = b.Type();
  // Integers are compared as integers because a double cannot tell neighbours above 2^53 apart.
  if (ta == VarType::Integer && tb == VarType::Integer) return Order(*a.Get<std::int64_t>(), *b.Get<std::int64_t>());
  if (ta == VarType::Currency && tb == VarType::Currency) return Order(*a.Get<rtl::Currency>(), *b.Get<rtl::Currency>());
  const bool numericA = IsNumber(a) || ta == VarType::DateTime;
  const bool numericB = IsNumber(b) || tb == VarType::DateTime;
  // Dates count as numbers here. Integer 2 against currency 2.50 compares 2.0 with 2.5 and gives
  // -1.
  if (numericA && numericB) return Order(a.AsFloat(), b.AsFloat());
  if (ta == VarType::Boolean && tb == VarType::Boolean) return Order(*a.Get<bool>(), *b.Get<bool>());
  // What remains is ordered as text: integer 10 against the text "9" gives -1, since "1" sorts
  // before "9".
  return Order(a.AsString(), b.AsString());
}

bool IsTrue(const Variant& v) {
  switch (v.Type()) {
    case VarType::Null: return false;
    case VarType::Boolean: return *v.Get<bool>();
    case VarType::Integer:
    case VarType::Float:
    case VarType::Currency: return v.AsFloat() != 0;
    case VarType::Text:
      try {
        return v.AsBoolean();
      } catch (const rtl::EVariantError&) {
        // A text that does not read as a boolean leaves the switch and raises below, as dates and
        // blobs do.
        break;
      }
      [[fallthrough]];
    default: break;
  }
  throw EReportError("O valor '" + v.AsString() + "' não é uma condição (verdadeiro ou falso)");
}

std::string DisplayText(const Variant& v, const std::string& mask) { return TDisplayMask(mask).Format(v); }

std::string TDisplayMask::Format(const Variant& v) {
  try {
    switch (v.Type()) {
      case VarType::Null:
      case VarType::Blob: return {};
      case VarType::Integer:
      case VarType::Float:
      case VarType::Currency: {
        if (text_.empty()) return v.AsString();
        if (!number_) number_.emplace(text_);
        // Currency goes to the mask in its own type, not by way of a double.
        if (const auto* money = v.Get<rtl::Currency>()) return number_->Format(*money);
        return number_->Format(v.AsFloat());
      }
      case VarType::DateTime:
        if (text_.empty()) return v.AsString();
        if (!date_) date_.emplace(text_);
        return date_->Format(*v.Get<rtl::TDateTime>());
      case VarType::Text:
      case VarType::Boolean: break;
    }
    return v.AsString();
  } catch (const std::exception& e) {
    // A date beyond the calendar, for one: the report's error, not a crash.
    throw EReportError(std::string("Valor que não se pode imprimir: ") + e.what());
  }
}

}  // namespace report::detail
