#pragma once
// Internal: numbers as decimal digit strings, so that rounding and formatting
// decide on the decimal value the user meant rather than on its binary image.

#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

enum class RoundingRule { HalfAwayFromZero, HalfEven, TowardZero };

// A rounded number: integer digits without leading zeros (empty for zero) and
// exactly the requested count of fraction digits.
struct FixedDecimal {
  bool negative = false;
  std::string integer;
  std::string fraction;

  bool IsZero() const;
  // "-123.45" with the given separator; "0" when the integer part is empty.
  std::string ToText(char decimalSeparator) const;
  double ToDouble() const;  // the nearest double
};

class DecimalNumber {
public:
  // The double as decimal text: its shortest round-trip form, or 15 significant
  // digits when that form is longer (it then carries arithmetic noise such as
  // 1.6949999999999998 for 1.13 * 1.5). Not for NaN or infinities.
  static DecimalNumber FromDouble(double value);
  // scaled / 10^scaleDigits, exactly.
  static DecimalNumber FromScaled(std::int64_t scaled, int scaleDigits);

  // Brazilian number text, blanks around it ignored: "1234,56", "1.234,56",
  // "-3", "1.234.567". With both separators "." groups and "," is the decimal
  // point; a "." alone groups only when every "." is followed by exactly three
  // digits (so "1.234" is 1234 and "1.5" is 1.5). Groups are checked. An
  // exponent ("1,5E3", as FloatToStr writes large numbers) is accepted.
  static bool TryParseBrazilian(std::string_view text, DecimalNumber& out);

  // Rounds to `decimals` places (negative: to tens, hundreds, ...).
  FixedDecimal Round(int decimals, RoundingRule rule) const;

  // Nearest double.
  double ToDouble() const;
  // Rounded half away from zero to scaleDigits places, as an integer scaled by
  // 10^scaleDigits; throws std::overflow_error outside the int64 range.
  std::int64_t ToScaled(int scaleDigits) const;

  bool Negative() const { return negative_; }
  const std::string& Digits() const { return digits_; }  // no leading or trailing zeros
  int PointPosition() const { return pointPos_; }       // digits before the point

private:
  void Normalise();

  bool negative_ = false;
  std::string digits_;
  int pointPos_ = 0;
};

// scaled * factor and scaled / divisor computed exactly on the decimal form of
// the double, rounded half away from zero to an integer. Throw
// std::overflow_error when the result leaves the int64 range and
// std::domain_error for a zero divisor or a value that is not finite.
std::int64_t MultiplyScaled(std::int64_t scaled, double factor);
std::int64_t DivideScaled(std::int64_t scaled, double divisor);

}  // namespace rtl
