#pragma once
// Value rules shared by the expression language and the layout: comparison,
// truth, display text.

#include <optional>
#include <string>

#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"

namespace report::detail {

bool IsNumber(const rtl::Variant& v);
// Null counts as the empty value of the other side's type ("", 0, false).
// Numbers compare by value across integer, float and currency; mixed kinds
// compare by their texts.
int Compare(const rtl::Variant& a, const rtl::Variant& b);
inline bool SameValue(const rtl::Variant& a, const rtl::Variant& b) { return Compare(a, b) == 0; }
// A condition's result: booleans, numbers (non-zero), "S"/"N" and the other
// texts rtl::Variant reads as booleans; null is false. Other values raise.
bool IsTrue(const rtl::Variant& v);
// The text a field or expression element prints: null prints nothing, texts
// as they are, numbers and dates through the mask when one is given. A value
// that has no text (a date beyond the calendar) raises EReportError.
std::string DisplayText(const rtl::Variant& v, const std::string& mask);

// The same with the mask read once for all the values of an element.
class TDisplayMask {
public:
  explicit TDisplayMask(std::string mask = {}) : text_(std::move(mask)) {}
  const std::string& Text() const { return text_; }
  std::string Format(const rtl::Variant& v);

private:
  std::string text_;
  // Read on first use: a mask serves numbers or dates.
  std::optional<rtl::TNumberMask> number_;
  std::optional<rtl::TDateTimeMask> date_;
};

}  // namespace report::detail
