#include "platform/rtl/Rounding.h"

#include <cmath>

#include "platform/rtl/DecimalNumber.h"

namespace rtl {

namespace {

constexpr double kPowers10[] = {1e0, 1e1, 1e2, 1e3, 1e4};

// The usual amount, rounded half one way or the other to up to four places
// when it lies clearly away from a tie: value * 10^decimals (below 10^7) is
// then within 10^-7 of the decimal the rules round, so its nearest whole
// number r is theirs, and the result is the double nearest r / 10^decimals,
// as the decimal's own. False for a tie, a zero result, anything larger.
bool RoundAwayFromATie(double value, int decimals, double& result) {
  if (decimals < 0 || decimals > 4) return false;
  const double power = kPowers10[decimals];
  const double scaled = value * power;
  if (!(std::fabs(scaled) < 1e7)) return false;
  const double below = std::floor(scaled);
  const double fraction = scaled - below;  // exact
  if (std::fabs(fraction - 0.5) < 1e-6) return false;
  const double r = fraction > 0.5 ? below + 1 : below;
  if (r == 0) return false;
  result = r / power;
  return true;
}

double RoundWith(double value, int decimals, RoundingRule rule) {
  if (!std::isfinite(value) || value == 0.0) return value;
  // A whole number (below 10^15, where every digit is exact) has no places to round.
  if (decimals >= 0 && std::fabs(value) < 1e15 && std::trunc(value) == value) return value;
  if (double r; rule != RoundingRule::TowardZero && RoundAwayFromATie(value, decimals, r)) return r;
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
