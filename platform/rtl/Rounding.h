#pragma once
// Rounding rules used by the business and fiscal code.

namespace rtl {

// Half away from zero to `decimals` places; robust against binary
// representation (2.675 rounds to 2.68).
double RoundTo(double value, int decimals);
// ABNT NBR 5891: when the first dropped digit is 5 followed by zeros only, the
// kept digit goes up only when it is odd; otherwise the ordinary rule.
double RoundABNT(double value, int decimals);
// Drops the digits after `decimals` places (toward zero).
double TruncTo(double value, int decimals);
// Money compared as shown: rounded to cents, half away from zero.
inline double RoundCents(double value) { return RoundTo(value, 2); }

}  // namespace rtl
