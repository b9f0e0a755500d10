#include "platform/rtl/Rounding.h"

#include <cmath>

#include "platform/rtl/DecimalNumber.h"

namespace rtl {

namespace {

double RoundWith(double value, int decimals, RoundingRule rule) {
  if (!std::isfinite(value) || value == 0.0) return value;
  // A whole number (below 10^15, where every digit is exact) has no places to round.
  if (decimals >= 0 && std::fabs(value) < 1e15 && std::trunc(value) == value) return value;
  return DecimalNumber::FromDouble(value).Round(decimals, rule).ToDouble();
}

}  // namespace

double RoundTo(double value, int decimals) {
  return RoundWith(value, decimals, RoundingRule::HalfAwayFromZero);
}

double RoundABNT(double value, int decimals) {
  return RoundWith(value, decimals, RoundingRule::HalfEven);
}

double TruncTo(double value, int decimals) {
  return RoundWith(value, decimals, RoundingRule::TowardZero);
}

}  // namespace rtl
