/*
 * Holds a number as a string of decimal digits and a point position, meaning 0.digits times
 * 10^position, and does parsing, rounding and conversion on that form. Values enter from a double,
 * a scaled integer or text, and each entry ends in Normalise, which the other methods rely on for
 * a single form per value. Round yields a FixedDecimal, from which text, doubles and scaled
 * integers are made. Scaled multiplication and division take the same decimal form of the double
 * but calculate in 128-bit integers, with limits placed so that no intermediate overflows.
 */
#include "platform/rtl/DecimalNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace rtl {

namespace {

__extension__ typedef __int128 Int128;  // GCC and Clang; products of int64 values

// A decimal of up to 15 significant digits survives the trip through a double unchanged; digits
// beyond that may be noise.
constexpr int kNoiseFreeDigits = 15;

// Parses "d.ddde±XX" as written by std::to_chars in scientific form.
void ParseScientific(const char* first, const char* last, std::string& digits, int& exponent) {
  digits.clear();
  const char* p = first;
  // The sign and the point are skipped because they are not digits; the caller takes the sign from
  // the value itself.
  for (; p != last && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  exponent = 0;
  if (p != last) {
    ++p;
    // The exponent is written with a plus sign, which from_chars does not accept.
    if (p != last && *p == '+') ++p;
    std::from_chars(p, last, exponent);
  }
}

// "199" becomes "200" and returns false; "999" becomes "000" and returns true, and the caller must
// then put a 1 in front. An empty string also returns true, which lets 0.5 round to 1 when no
// digit is kept.
bool IncrementDigits(std::string& digits) {  // true when a carry leaves the front
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

bool RoundsUp(RoundingRule rule, const std::string& kept, const std::string& dropped) {
  if (dropped.empty() || rule == RoundingRule::TowardZero) return false;
  if (rule == RoundingRule::HalfAwayFromZero) return dropped[0] >= '5';
  if (dropped[0] != '5') return dropped[0] > '5';
  // HalfEven with a first dropped digit of 5: anything but zeros behind it is more than half. An
  // exact tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  if (dropped.find_first_not_of('0', 1) != std::string::npos) return true;
  const int last = kept.empty() ? 0 : kept.back() - '0';
  return last % 2 != 0;
}

// The largest power that fits is 10^38; callers keep n within that.
Int128 Pow10(int n) {
  Int128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// value == mantissa * 10^exponent exactly, on the decimal form of the double.
void DecimalParts(double value, Int128& mantissa, int& exponent) {
  // Must come first, because FromDouble turns a value that is not finite into zero.
  if (!std::isfinite(value)) throw std::domain_error("Valor numérico inválido");
  const DecimalNumber d = DecimalNumber::FromDouble(value);
  mantissa = 0;
  for (char c : d.Digits()) mantissa = mantissa * 10 + (c - '0');
  if (d.Negative()) mantissa = -mantissa;
  // For 12.5 the digits are "125" and the point position 2, so the result is 125 * 10^-1.
  exponent = d.PointPosition() - static_cast<int>(d.Digits().size());
}

[[noreturn]] void ThrowOverflow() { throw std::overflow_error("Valor fora do intervalo de moeda"); }

std::int64_t CheckedInt64(Int128 v) {
  // Compared while still 128 bits wide, since narrowing first would lose the excess.
  if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
    ThrowOverflow();
  return static_cast<std::int64_t>(v);
}

// Rounded num / den, half away from zero; den > 0.
Int128 DivideRounded(Int128 num, Int128 den) {
  const bool negative = num < 0;
  const Int128 a = negative ? -num : num;
  Int128 q = a / den;
  const Int128 r = a % den;
  // The same test as 2 * r >= den, without a doubling that could overflow. 25 / 10 leaves 5 and
  // gives 3; -25 / 10 gives -3, as the sign is put back last.
  if (r >= den - r) ++q;
  return negative ? -q : q;
}

// True for an empty text, which is how ",5" and "5," pass; callers that need a digit test for it
// themselves.
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "1.234.567": a first group of one to three digits without a leading zero,
// then groups of exactly three.
bool IsGroupedInteger(std::string_view s) {
  std::size_t start = 0;
  bool first = true;
  while (true) {
    const std::size_t dot = s.find('.', start);
    const std::string_view group = s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    if (!AllDigits(group)) return false;
    if (first) {
      // The leading zero matters only when a dot follows: "0" passes, while "0.123" fails here and
      // is later read as a decimal.
      if (group.empty() || group.size() > 3 || (group[0] == '0' && dot != std::string_view::npos))
        return false;
    } else if (group.size() != 3) {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    first = false;
    start = dot + 1;
  }
}

std::string WithoutDots(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '.') out.push_back(c);
  return out;
}

// Control characters such as tabs count as blanks. The comparison is unsigned so that bytes above
// 127, as in UTF-8 letters, are not taken for them.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

constexpr Int128 kLimit = Int128(1) << 100;  // far above int64, far below overflow

}  // namespace

bool FixedDecimal::IsZero() const {
  return integer.find_first_not_of('0') == std::string::npos &&
         fraction.find_first_not_of('0') == std::string::npos;
}

std::string FixedDecimal::ToText(char decimalSeparator) const {
  std::string out;
  // Zero gets no sign, even when the flag is set.
  if (negative && !IsZero()) out.push_back('-');
  out += integer.empty() ? std::string("0") : integer;
  if (!fraction.empty()) {
    out.push_back(decimalSeparator);
    out += fraction;
  }
  return out;
}

double FixedDecimal::ToDouble() const {
  // from_chars expects a "." in every locale.
  const std::string text = ToText('.');
  double v = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec == std::errc::result_out_of_range) return negative ? -HUGE_VAL : HUGE_VAL;
  return v;
}

DecimalNumber DecimalNumber::FromDouble(double value) {
  DecimalNumber n;
  if (value == 0.0 || !std::isfinite(value)) return n;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  int exponent = 0;
  ParseScientific(buf, res.ptr, n.digits_, exponent);
  // From 1e15 up the digits belong to the integer part, and cutting to 15 would change a whole
  // number such as 1234567890123456.
  if (n.digits_.size() > kNoiseFreeDigits && std::fabs(value) < 1e15) {
    // The precision counts the digits after the first one, hence one less.
    res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                        kNoiseFreeDigits - 1);
    ParseScientific(buf, res.ptr, n.digits_, exponent);
  }
  n.negative_ = value < 0;
  // Scientific form has one digit before the point: 1.5e2 gives "15" with position 3, which is
  // 150.
  n.pointPos_ = exponent + 1;
  n.Normalise();
  return n;
}

DecimalNumber DecimalNumber::FromScaled(std::int64_t scaled, int scaleDigits) {
  DecimalNumber n;
  n.negative_ = scaled < 0;
  // Negated as unsigned, because the smallest int64 has no positive counterpart.
  std::uint64_t magnitude = n.negative_ ? 0 - static_cast<std::uint64_t>(scaled)
                                        : static_cast<std::uint64_t>(scaled);
  n.digits_ = std::to_string(magnitude);
  // 12345 with four decimals gets position 1, so 1.2345; 5 gets position -3, so 0.0005.
  n.pointPos_ = static_cast<int>(n.digits_.size()) - scaleDigits;
  n.Normalise();
  return n;
}

bool DecimalNumber::TryParseBrazilian(std::string_view text, DecimalNumber& out) {
  std::string_view s = TrimBlanks(text);
  int exponent = 0;
  const std::size_t e = s.find_first_of("eE");
  // The exponent is cut off first, so the separator rules below see the mantissa alone.
  if (e != std::string_view::npos) {
    std::string_view digits = s.substr(e + 1);
    const bool negativeExponent = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    // Four digits at most keep the exponent far inside an int.
    if (digits.empty() || digits.size() > 4 || !AllDigits(digits)) return false;
    std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    if (negativeExponent) exponent = -exponent;
    s = s.substr(0, e);
  }
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::string integer, fraction;
  const std::size_t comma = s.find(',');
  if (comma != std::string_view::npos) {
    const std::string_view left = s.substr(0, comma), right = s.substr(comma + 1);
    if (!AllDigits(right)) return false;  // also refuses a second "," or a "." after it
    if (left.find('.') != std::string_view::npos) {
      if (!IsGroupedInteger(left)) return false;
    } else if (!AllDigits(left)) {
      return false;
    }
    integer = WithoutDots(left);
    fraction = std::string(right);
  } else if (s.find('.') == std::string_view::npos) {
    if (!AllDigits(s)) return false;
    integer = std::string(s);
  } else if (IsGroupedInteger(s)) {
    integer = WithoutDots(s);
  } else {
    // Reached when the dots do not form groups, as in "1.5", "0.123" or "1234.567". A second dot
    // stays in the right part and is refused there.
    const std::size_t dot = s.find('.');
    const std::string_view left = s.substr(0, dot), right = s.substr(dot + 1);
    if (!AllDigits(left) || !AllDigits(right)) return false;
    integer = std::string(left);
    fraction = std::string(right);
  }
  // One side may be empty, but not both, which refuses "", "-" and ",".
  if (integer.empty() && fraction.empty()) return false;

  DecimalNumber n;
  n.negative_ = negative;
  n.digits_ = integer + fraction;
  // "1,5E3" has one integer digit plus exponent 3, so position 4 with digits "15", which is 1500.
  n.pointPos_ = static_cast<int>(integer.size()) + exponent;
  n.Normalise();
  out = n;
  return true;
}

double DecimalNumber::ToDouble() const {
  if (digits_.empty()) return 0.0;
  // Scientific text keeps the length bounded whatever the exponent.
  std::string text = std::string(negative_ ? "-" : "") + "0." + digits_ + "e" +
                     std::to_string(pointPos_);
  double v = 0;
  // Out of range covers both too large and too small; the sign of the point position tells them
  // apart.
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec == std::errc::result_out_of_range)
    return pointPos_ > 0 ? (negative_ ? -1 : 1) * std::numeric_limits<double>::infinity()
                         : (negative_ ? -0.0 : 0.0);
  return v;
}

std::int64_t DecimalNumber::ToScaled(int scaleDigits) const {
  const FixedDecimal r = Round(scaleDigits, RoundingRule::HalfAwayFromZero);
  // Joining both parts is the multiplication by 10^scaleDigits: 1.2345 with four places becomes
  // "12345".
  const std::string all = r.integer + r.fraction;
  // An int64 has at most 19 digits, so a longer text cannot fit, and stopping here keeps the loop
  // inside 128 bits.
  if (all.size() > 20) ThrowOverflow();
  Int128 v = 0;
  for (char c : all) v = v * 10 + (c - '0');
  return CheckedInt64(r.negative ? -v : v);
}

// Leaves no outer zeros and gives zero one form: no digits, position 0, no sign.
void DecimalNumber::Normalise() {
  const auto first = digits_.find_first_not_of('0');
  if (first == std::string::npos) {
    digits_.clear();
    pointPos_ = 0;
    negative_ = false;
    return;
  }
  digits_.erase(0, first);
  // The position counts from the front, so it moves with the leading zeros removed; the trailing
  // ones below do not affect it.
  pointPos_ -= static_cast<int>(first);
  digits_.erase(digits_.find_last_not_of('0') + 1);
}

FixedDecimal DecimalNumber::Round(int decimals, RoundingRule rule) const {
  std::string s = digits_;
  int point = pointPos_;
  // The zeros after the point become real digits: 0.05, held as "5" with position -1, turns into
  // "05" with position 0.
  if (point < 0) {
    s.insert(0, static_cast<std::size_t>(-point), '0');
    point = 0;
  }
  int keepLen = point + decimals;
  // Happens when rounding to a place above the first digit. For 5 to hundreds, keepLen is -1, so
  // the text becomes "05" with nothing kept, and the leading 0 prevents rounding up.
  if (keepLen < 0) {
    s.insert(0, static_cast<std::size_t>(-keepLen), '0');
    point -= keepLen;
    keepLen = 0;
  }
  // Padding gives the fraction its full length: 1.5 to four places becomes "15000".
  if (static_cast<int>(s.size()) < keepLen) s.append(keepLen - s.size(), '0');

  std::string kept = s.substr(0, keepLen);
  const std::string dropped = s.substr(keepLen);
  // 9.99 to one place keeps "99"; the carry makes it "00", then "100" with the point after two
  // digits, so 10.0.
  if (RoundsUp(rule, kept, dropped) && IncrementDigits(kept)) {
    kept.insert(kept.begin(), '1');
    ++point;
  }

  FixedDecimal r;
  r.negative = negative_;
  if (decimals >= 0) {
    r.integer = kept.substr(0, point);
    r.fraction = kept.substr(point);
  } else {
    // Zeros stand in for the places rounded away: 1250 to hundreds, half away from zero, keeps
    // "13" and becomes "1300".
    r.integer = kept + std::string(static_cast<std::size_t>(-decimals), '0');
  }
  const auto first = r.integer.find_first_not_of('0');
  r.integer.erase(0, first == std::string::npos ? r.integer.size() : first);
  // -0.004 to two places is plain zero, without a sign.
  if (r.IsZero()) r.negative = false;
  return r;
}

// 10.05 * 1.5 is 100500 * 15 = 1507500 with exponent -1, so 150750, which is 15.0750.
std::int64_t MultiplyScaled(std::int64_t scaled, double factor) {
  Int128 m;
  int e;
  DecimalParts(factor, m, e);
  if (scaled == 0 || m == 0) return 0;
  Int128 product = Int128(scaled) * m;  // < 2^63 * 10^17, fits
  if (e >= 0) {
    for (int i = 0; i < e; ++i) {
      product *= 10;
      // Tested after each step, so the next multiplication by ten cannot overflow.
      if (product > kLimit || product < -kLimit) ThrowOverflow();
    }
    return CheckedInt64(product);
  }
  // The quotient would round to zero, and Pow10 could not hold the divisor.
  if (-e > 38) return 0;  // |product| < 10^37
  return CheckedInt64(DivideRounded(product, Pow10(-e)));
}

std::int64_t DivideScaled(std::int64_t scaled, double divisor) {
  Int128 m;
  int e;
  DecimalParts(divisor, m, e);
  if (m == 0) throw std::domain_error("Divisão por zero");
  Int128 num = scaled;
  // The sign moves to the numerator, since DivideRounded and the long division need a positive
  // divisor.
  if (m < 0) {
    m = -m;
    num = -num;
  }
  if (e > 0) {
    if (e > 21) return 0;  // a divisor above 10^21 exceeds twice any int64
    return CheckedInt64(DivideRounded(num, m * Pow10(e)));
  }
  // num * 10^-e / m as a long division, one decimal digit at a time, so that
  // tiny divisors never overflow the intermediate.
  const bool negative = num < 0;
  if (negative) num = -num;
  // 10.0000 / 0.3 is 100000 / 3 with one more digit due: 33333 remainder 1, then 333333 remainder
  // 1, so 33.3333.
  Int128 q = num / m;
  Int128 r = num % m;
  for (int i = 0; i < -e; ++i) {
    // The remainder stays below m, which has at most 17 digits, so this product fits.
    r *= 10;
    q = q * 10 + r / m;
    r %= m;
    if (q > kLimit) ThrowOverflow();
  }
  // The final remainder is rounded on the magnitude, so negative results also round away from
  // zero.
  if (r >= m - r) ++q;
  return CheckedInt64(negative ? -q : q);
}

}  // namespace rtl
