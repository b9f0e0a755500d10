#include "platform/rtl/Rounding.h"

#include <cmath>

#include "platform/rtl/DecimalNumber.h"

namespace rtl {

namespace {

double RoundWith(double value, int decimals, RoundingRule rule) {
  if (!std::isfinite(value) || value == 0.0) return value;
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
