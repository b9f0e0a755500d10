#include "platform/rtl/Currency.h"

#include <cmath>

#include <stdexcept>

#include "platform/rtl/DecimalNumber.h"

namespace rtl {

void Currency::OutOfRange() { throw std::overflow_error("Valor fora do intervalo de moeda"); }

Currency Currency::FromDouble(double value) {
  // Exact on the decimal form, so 2.67505 becomes 2.6751 rather than 2.6750.
  // The decimal form (15 significant digits at most) lies within a few parts
  // in 10^15 of the binary value, and only a half-way point can make their
  // roundings differ: away from one the binary value rounds the same, without
  // going through text.
  if (std::fabs(value) < 1e11) {
    const double x = value * Scale;
    // floor by a conversion, exact below 2^53 (a library call otherwise).
    double whole = static_cast<double>(static_cast<std::int64_t>(x));
    if (whole > x) whole -= 1;
    const double fraction = x - whole;
    if (std::fabs(fraction - 0.5) > std::fabs(x) * 1e-13 + 1e-9)
      return FromScaled(static_cast<std::int64_t>(fraction < 0.5 ? whole : whole + 1));
  }
  return FromScaled(MultiplyScaled(Scale, value));
}

bool Currency::TryParse(const std::string& text, Currency& out) {
  DecimalNumber exact;
  if (!DecimalNumber::TryParseBrazilian(text, exact)) return false;
  try {
    out = FromScaled(exact.ToScaled(4));
  } catch (const std::overflow_error&) {
    return false;
  }
  return true;
}

std::string Currency::ToString() const {
  return DecimalNumber::FromScaled(scaled_, 4).Round(4, RoundingRule::HalfAwayFromZero).ToText('.');
}

Currency Currency::Round(int decimals) const {
  if (decimals < 0 || decimals > 4) throw std::invalid_argument("Casas decimais fora de 0..4");
  std::int64_t unit = 1;
  for (int i = decimals; i < 4; ++i) unit *= 10;
  std::int64_t q = scaled_ / unit;
  const std::int64_t r = scaled_ % unit;
  if (2 * (r < 0 ? -r : r) >= unit) q += scaled_ < 0 ? -1 : 1;
  return FromScaled(q * unit);
}

Currency operator*(Currency a, double factor) {
  return Currency::FromScaled(MultiplyScaled(a.scaled_, factor));
}

Currency operator/(Currency a, double divisor) {
  return Currency::FromScaled(DivideScaled(a.scaled_, divisor));
}

}  // namespace rtl
