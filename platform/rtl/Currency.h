#pragma once
// Fixed-point money with four decimals, stored as a scaled 64-bit integer.

#include <compare>
#include <cstdint>
#include <string>

namespace rtl {

class Currency {
public:
  static constexpr std::int64_t Scale = 10000;

  constexpr Currency() = default;
  // Rounds half away from zero to the fourth decimal; throws
  // std::overflow_error beyond the range and std::domain_error for NaN.
  static Currency FromDouble(double value);
  static constexpr Currency FromScaled(std::int64_t scaled) {
    Currency c;
    c.scaled_ = scaled;
    return c;
  }
  // Throws std::overflow_error beyond the range.
  static constexpr Currency FromInt(std::int64_t units) {
    std::int64_t scaled = 0;
    if (__builtin_mul_overflow(units, Scale, &scaled)) OutOfRange();
    return FromScaled(scaled);
  }
  // Parses "1234.5", "-0,10", "1.234,56" by the rules of TryStrToFloat
  // (Brazilian: "." groups, "," decimals when both appear, or a single "," as
  // decimal), exactly and rounded half away from zero to four decimals.
  // Returns false on bad text or a value outside the range.
  static bool TryParse(const std::string& text, Currency& out);

  constexpr std::int64_t Scaled() const { return scaled_; }
  double ToDouble() const { return static_cast<double>(scaled_) / Scale; }
  // Plain text with a "." and exactly four decimals ("12.3400"); used for storage.
  std::string ToString() const;
  // Rounded half away from zero to the given number of decimals (0..4).
  Currency Round(int decimals) const;

  constexpr Currency operator-() const { return FromScaled(-scaled_); }
  // Sums and differences beyond the range throw std::overflow_error.
  constexpr Currency& operator+=(Currency o) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(scaled_, o.scaled_, &sum)) OutOfRange();
    scaled_ = sum;
    return *this;
  }
  constexpr Currency& operator-=(Currency o) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(scaled_, o.scaled_, &difference)) OutOfRange();
    scaled_ = difference;
    return *this;
  }
  friend constexpr Currency operator+(Currency a, Currency b) { return a += b; }
  friend constexpr Currency operator-(Currency a, Currency b) { return a -= b; }
  // Products and quotients are rounded half away from zero to four decimals,
  // computed exactly in 128 bits; std::overflow_error beyond the range,
  // std::domain_error for a zero divisor.
  friend Currency operator*(Currency a, double factor);
  friend Currency operator*(double factor, Currency a) { return a * factor; }
  friend Currency operator/(Currency a, double divisor);
  friend constexpr bool operator==(Currency a, Currency b) = default;
  friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
  [[noreturn]] static void OutOfRange();

  std::int64_t scaled_ = 0;
};

}  // namespace rtl
