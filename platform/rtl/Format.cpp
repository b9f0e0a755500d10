/*
 * Turns numbers, currency amounts and dates into text and parses such text back, with "," before
 * decimals, "." between groups and Portuguese names for months and days. A mask is compiled once,
 * into number sections or date tokens, and that form is then laid over each value. Masked numbers
 * pass through DecimalNumber so that rounding works on decimal digits; AppendFixed and
 * AppendScaled write plain decimals without a mask and round the same way, half away from zero. On
 * bad text the Try functions return false and leave their output untouched, the plain StrTo
 * functions throw std::invalid_argument, and the Def ones return the fallback.
 */
#include "platform/rtl/Format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/rtl/DecimalNumber.h"
#include "platform/rtl/Strings.h"

namespace rtl {

// The parts of a compiled mask stand outside the anonymous namespace: the
// masks' compiled forms, declared in the header, hold them.

// One section of a number mask, scanned the way the classic masks read:
// placeholders before and after the first ".", a "," anywhere asks for groups.
struct NumberSection {
  // The section as written, quotes included, because ApplySection walks it again. An empty one
  // makes FormatDecimal use the first section instead.
  std::string mask;
  // Also the position, counted from the units, that the first integer placeholder stands for: 4 in
  // "#,##0.00".
  int integerPlaces = 0;
  // The number is rounded to this many places before it is laid over the mask, so no digit is left
  // over on the right.
  int fractionPlaces = 0;
  // Counted from the leftmost "0" to the point, so a "#" to the right of a "0" is forced too:
  // "0##" asks for three digits.
  int minIntegerDigits = 0;
  // Counted from the point to the last "0": 1 for "0.0#", 2 for "0.#0".
  int minFractionDigits = 0;
  bool groups = false;
};

// A piece of a date mask: quoted or plain text, or a field with the count of
// its letters ('Y', 'M', 'D', 'H', 'N' minute, 'S', 'Z'), or 'C' for the
// time that the "c" format adds when there is one.
struct DateToken {
  // Letters are stored in upper case. A minute written as "mm" after an hour is already 'N' here,
  // so formatting needs no context.
  char kind = 0;  // 0: text
  int count = 0;
  std::string text;
  // Tokens of the time part, written only when the value has one. A vector may hold the type still
  // being defined since C++17.
  std::vector<DateToken> whenTime;  // 'C'
};

namespace {

// ---------------------------------------------------------------- numbers

// Calls onChar for characters outside quotes and onLiteral for quoted text.
template <class OnChar, class OnLiteral>
void WalkMask(const std::string& mask, OnChar onChar, OnLiteral onLiteral) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = mask.find(c, i + 1);
      // An unclosed quote runs to the end of the mask.
      const std::size_t stop = end == std::string::npos ? mask.size() : end;
      onLiteral(mask.substr(i + 1, stop - i - 1));
      // Leaves i on the closing quote; the loop's ++i steps past it.
      i = stop;
    } else {
      onChar(c);
    }
  }
}

// Numbers the placeholders from left to right and derives the minimum digits from where the zeros
// stand. For "#,##0.00" the first zero has index 3, the point comes after 4 placeholders and the
// last zero ends at 6, which gives at least 1 integer digit and 2 decimals.
NumberSection ScanSection(const std::string& mask) {
  NumberSection s;
  s.mask = mask;
  bool afterPoint = false;
  int count = 0, firstZero = -1, lastZero = 0, pointIndex = -1;
  WalkMask(
      mask,
      [&](char c) {
        if (c == '0' || c == '#') {
          if (c == '0' && firstZero < 0) firstZero = count;
          ++count;
          if (c == '0') lastZero = count;
          (afterPoint ? s.fractionPlaces : s.integerPlaces)++;
        } else if (c == '.' && !afterPoint) {
          afterPoint = true;
          pointIndex = count;
        } else if (c == ',') {
          s.groups = true;
        }
      },
      [](const std::string&) {});
  // Without a point every placeholder belongs to the integer part.
  if (pointIndex < 0) pointIndex = count;
  // The max covers a first zero after the point, as in "#.#0", where the difference is -1 and no
  // integer digit is forced.
  s.minIntegerDigits = firstZero < 0 ? 0 : std::max(0, pointIndex - firstZero);
  s.minFractionDigits = std::max(0, lastZero - pointIndex);
  return s;
}

// Cuts at each ";" outside quotes. The quotes stay in the pieces, since WalkMask must still tell
// literals from placeholders. The result has at least one element, even for an empty mask.
std::vector<std::string> SplitSections(const std::string& mask) {
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : mask) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back().push_back(c);
  }
  return sections;
}

// Lays the rounded number over the section: integer digits beyond the mask
// come out at its first placeholder, "#" drops what is not significant.
std::string ApplySection(const NumberSection& s, const FixedDecimal& number) {
  // Padding happens before the walk, so added zeros are grouped and placed like real digits: 7
  // under "000" becomes "007".
  std::string digits = number.integer;
  if (static_cast<int>(digits.size()) < s.minIntegerDigits)
    digits.insert(0, s.minIntegerDigits - digits.size(), '0');
  const int intCount = static_cast<int>(digits.size());
  std::string fraction = number.fraction;
  // Only zeros beyond the forced places go: "50" becomes "5" under "0.0#" and stays "50" under
  // "0.00".
  while (static_cast<int>(fraction.size()) > s.minFractionDigits && fraction.back() == '0')
    fraction.pop_back();

  std::string out;
  // Writes the digit at a position counted from the units, followed by a "." when a multiple of
  // three digits remains to its right.
  auto emitDigit = [&](int position) {  // 1 = units
    out.push_back(digits[intCount - position]);
    if (s.groups && position > 1 && (position - 1) % 3 == 0) out.push_back('.');
  };
  int nextPosition = s.integerPlaces;  // of the next integer placeholder
  bool integerDone = false, afterPoint = false;
  int fractionIndex = 0;
  // Used once per number, at the first integer placeholder, to write the digits the mask has no
  // room for. 1234567.5 under "#,##0.00" has 7 digits and 4 places: the first "#" writes positions
  // 7 to 4, "1.234.", and the other placeholders add "567", so the result is "1.234.567,50". If
  // the number is shorter than the mask, nothing is written here.
  auto emitIntegerFrom = [&](int top) {
    for (int p = std::max(top, intCount); p >= top; --p)
      if (p <= intCount && p >= 1) emitDigit(p);
  };
  WalkMask(
      s.mask,
      [&](char c) {
        if (c == '0' || c == '#') {
          if (afterPoint) {
            // A place whose zero was trimmed above writes nothing.
            if (fractionIndex < static_cast<int>(fraction.size())) out.push_back(fraction[fractionIndex]);
            ++fractionIndex;
          } else {
            if (!integerDone)
              emitIntegerFrom(nextPosition);
            else if (nextPosition <= intCount)
              emitDigit(nextPosition);
            integerDone = true;
            --nextPosition;
          }
        } else if (c == '.') {
          if (afterPoint) return;
          // A mask such as ".00" has no integer placeholder, so the whole integer part comes out
          // at the point.
          if (!integerDone) emitIntegerFrom(1);
          integerDone = true;
          afterPoint = true;
          // The separator depends on the digits left, not on the mask: 5 under "0.##" gives "5",
          // without a trailing comma.
          if (!fraction.empty()) out.push_back(',');
        } else if (c != ',') {
          // A section made of text alone never reaches emitDigit, so it shows just that text.
          out.push_back(c);
        }
      },
      [&](const std::string& literal) { out += literal; });
  return out;
}

std::vector<NumberSection> ScanSections(const std::string& mask) {
  std::vector<NumberSection> sections;
  for (const std::string& section : SplitSections(mask)) sections.push_back(ScanSection(section));
  return sections;
}

// Chooses among the sections for positive, negative and zero values, in that order. The list must
// not be empty, as section 0 is the fallback; both Format methods test for that first.
std::string FormatDecimal(const std::vector<NumberSection>& sections, const DecimalNumber& value) {
  // A missing or empty section falls back to the first one.
  auto pick = [&](std::size_t i) { return i < sections.size() && !sections[i].mask.empty() ? i : 0; };
  std::size_t index = value.Digits().empty() ? pick(2) : value.Negative() ? pick(1) : 0;
  // The section must be chosen before rounding, because each one has its own number of places.
  // With "0.00;(0.00)", -0.004 starts in the second section, rounds to zero and moves to the
  // first, giving "0,00" and not "(0,00)".
  FixedDecimal rounded = value.Round(sections[index].fractionPlaces, RoundingRule::HalfAwayFromZero);
  if (rounded.IsZero() && index != pick(2)) {
    // What shows as zero is formatted as zero: never "-0,00".
    index = pick(2);
    rounded = DecimalNumber().Round(sections[index].fractionPlaces, RoundingRule::HalfAwayFromZero);
  }
  // Only the first section lacks a sign of its own.
  const bool minus = rounded.negative && index == 0;
  rounded.negative = false;
  const std::string text = ApplySection(sections[index], rounded);
  return minus ? "-" + text : text;
}

std::string NotFiniteText(double value) {
  // NaN is tested first because every comparison with it is false, and it would otherwise come out
  // as "INF".
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// ------------------------------------------------------------------ dates

constexpr const char* kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                        "jul", "ago", "set", "out", "nov", "dez"};
constexpr const char* kLongMonths[] = {"janeiro", "fevereiro", "março",    "abril",
                                       "maio",    "junho",     "julho",    "agosto",
                                       "setembro", "outubro",  "novembro", "dezembro"};
// Indexed with DayOfWeek() - 1, so Sunday, the first entry, is day 1. The long names follow the
// same order.
constexpr const char* kShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
constexpr const char* kLongDays[] = {"domingo",      "segunda-feira", "terça-feira",
                                     "quarta-feira", "quinta-feira",  "sexta-feira",
                                     "sábado"};
constexpr const char* kShortDateFormat = "dd/mm/yyyy";
// "de" is quoted because a bare "d" would be read as the day.
constexpr const char* kLongDateFormat = "dddd, d 'de' mmmm 'de' yyyy";
constexpr const char* kShortTimeFormat = "hh:nn";
constexpr const char* kLongTimeFormat = "hh:nn:ss";

// Pads with zeros on the left and never cuts: a width of 2 leaves 123 as it is.
std::string Number(int value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Joins neighbouring text into one token, so a separator and the literal next to it are appended
// in one step.
void AddText(std::vector<DateToken>& out, std::string_view text) {
  if (out.empty() || out.back().kind != 0) out.emplace_back();
  out.back().text += text;
}

// Appends the tokens of the mask to out. Named formats (five or more "d", "t", "c") are expanded
// by calling this again with their fixed masks, so formatting meets only plain fields, text and
// 'C'.
void CompileDateTime(const std::string& mask, int depth, std::vector<DateToken>& out) {
  if (depth > 2) return;  // the named formats never nest deeper
  // The last letter run seen. Separators and quoted text do not reset it, so in "hh:mm" the "mm"
  // still follows the hour; in "dd/mm" it follows the day and stays the month.
  char lastToken = 0;
  for (std::size_t i = 0; i < mask.size();) {
    const char c = mask[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = mask.find(c, i + 1);
      const std::size_t stop = end == std::string::npos ? mask.size() : end;
      AddText(out, std::string_view(mask).substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    char token = Upper(c);
    int count = 1;
    if (token >= 'A' && token <= 'Z') {
      while (i + count < mask.size() && Upper(mask[i + count]) == token) ++count;
      // "m" right after an hour is the minute, as in "hh:mm".
      if (token == 'M' && lastToken == 'H') token = 'N';
      lastToken = token;
    }
    switch (token) {
      case 'Y':
      case 'M':
      case 'H':
      case 'N':
      case 'S':
      case 'Z': out.push_back({token, count, {}, {}}); break;
      case 'D':
        if (count <= 4) out.push_back({token, count, {}, {}});
        else CompileDateTime(count == 5 ? kShortDateFormat : kLongDateFormat, depth + 1, out);
        break;
      case 'T': CompileDateTime(count == 1 ? kShortTimeFormat : kLongTimeFormat, depth + 1, out); break;
      case 'C': {
        CompileDateTime(kShortDateFormat, depth + 1, out);
        // Whether the time shows depends on the value, not the mask, so its tokens are kept apart
        // and the choice is left to AppendDateTime.
        DateToken time{'C', count, {}, {}};
        CompileDateTime(kLongTimeFormat, depth + 1, time.whenTime);
        out.push_back(std::move(time));
        break;
      }
      // Unknown letters and punctuation are copied as written, a whole run at a time.
      default: AddText(out, std::string_view(mask).substr(i, count)); break;
    }
    i += count;
  }
}

// The caller decodes the date and time once and passes both down. The value itself is needed for
// the weekday and to see whether a 'C' token has a time to show.
void AppendDateTime(std::string& out, const std::vector<DateToken>& tokens, TDateTime value, const DateParts& d,
                    const TimeParts& t) {
  for (const DateToken& token : tokens) {
    const int count = token.count;
    switch (token.kind) {
      case 0: out += token.text; break;
      // One or two letters give the last two digits, three or more give four: 2024 is "24" or
      // "2024".
      case 'Y': out += count <= 2 ? Number(d.year % 100, 2) : Number(d.year, 4); break;
      case 'M':
        // The letter count doubles as the width: March is "3" for "m" and "03" for "mm".
        if (count <= 2) out += Number(d.month, count);
        else out += count == 3 ? kShortMonths[d.month - 1] : kLongMonths[d.month - 1];
        break;
      case 'D':
        if (count <= 2) out += Number(d.day, count);
        else out += count == 3 ? kShortDays[value.DayOfWeek() - 1] : kLongDays[value.DayOfWeek() - 1];
        break;
      case 'H': out += Number(t.hour, std::min(count, 2)); break;
      case 'N': out += Number(t.minute, std::min(count, 2)); break;
      case 'S': out += Number(t.second, std::min(count, 2)); break;
      // Capped at three digits: 5 ms is "5" for "z" and "005" for "zzz".
      case 'Z': out += Number(t.millisecond, std::min(count, 3)); break;
      case 'C':
        // Exactly midnight counts as no time, so "c" then shows the date alone.
        if (value.TimeOnly().Value() != 0) {
          out.push_back(' ');
          AppendDateTime(out, token.whenTime, value, d, t);
        }
        break;
      default: break;
    }
  }
}

// "dd/mm/yyyy" or "d/m/yy" at text[pos]; advances pos.
bool ScanDate(const std::string& text, std::size_t& pos, TDateTime& out) {
  int parts[3] = {0, 0, 0};
  std::size_t lengths[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (pos >= text.size() || text[pos] != '/') return false;
      ++pos;
    }
    // Stops after four digits. A fifth digit of a year stays unread, and the callers reject it
    // because the text has not ended there.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && lengths[k] < 4) {
      parts[k] = parts[k] * 10 + (text[pos] - '0');
      ++lengths[k];
      ++pos;
    }
    if (lengths[k] == 0 || (k < 2 && lengths[k] > 2)) return false;
  }
  if (lengths[2] == 3) return false;
  int year = parts[2];
  // Short years below 50 fall in the 2000s and the others in the 1900s: 49 is 2049, 50 is 1950.
  // Three digits were refused above as ambiguous.
  if (lengths[2] <= 2) year += year < 50 ? 2000 : 1900;
  // The parts are in day, month, year order and have had no range check yet; the result of the
  // encoding decides.
  return TDateTime::TryEncodeDate(year, parts[1], parts[0], out);
}

// "hh:nn[:ss[.zzz]]" at text[pos]; advances pos.
bool ScanTime(const std::string& text, std::size_t& pos, double& out) {
  int values[4] = {0, 0, 0, 0};
  int k = 0;
  for (; k < 3; ++k) {
    if (k > 0) {
      if (pos >= text.size() || text[pos] != ':') break;
      ++pos;
    }
    std::size_t len = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && len < 2) {
      values[k] = values[k] * 10 + (text[pos] - '0');
      ++len;
      ++pos;
    }
    if (len == 0) return false;
  }
  // k counts the parts read, so an hour alone is not a time, while "14:30" leaves k at 2 and
  // passes with zero seconds.
  if (k < 2) return false;
  if (k == 3 && pos < text.size() && text[pos] == '.') {
    ++pos;
    std::size_t len = 0;
    // The first digit counts hundreds of milliseconds, so ".5" is 500 and ".25" is 250. After the
    // third digit the scale reaches 0 and further digits are read but dropped: ".1239" is 123.
    int scale = 100;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      values[3] += (text[pos] - '0') * scale;
      scale /= 10;
      ++len;
      ++pos;
    }
    if (len == 0) return false;
  }
  // The parts have no range check here. The exception is turned into false so that the Try
  // functions report bad text without throwing.
  try {
    out = TDateTime::EncodeTime(values[0], values[1], values[2], values[3]).Value();
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

[[noreturn]] void ThrowNotNumber(const std::string& text) {
  throw std::invalid_argument("'" + text + "' não é um valor numérico válido");
}

}  // namespace

// ---------------------------------------------------------------- numbers

struct TNumberMask::TCompiled {
  std::vector<NumberSection> sections;  // none for the empty mask
};

TNumberMask::TNumberMask(const std::string& mask) {
  auto compiled = std::make_shared<TCompiled>();
  // An empty mask leaves no sections, which both Format methods take as a request for the default
  // form.
  if (!mask.empty()) compiled->sections = ScanSections(mask);
  compiled_ = std::move(compiled);
}

std::string TNumberMask::Format(double value) const {
  if (!std::isfinite(value)) return NotFiniteText(value);
  if (compiled_->sections.empty()) return FloatToStr(value);
  return FormatDecimal(compiled_->sections, DecimalNumber::FromDouble(value));
}

std::string TNumberMask::Format(Currency value) const {
  // The amount is an integer count of ten-thousandths, so it becomes decimal without passing
  // through a double.
  const DecimalNumber exact = DecimalNumber::FromScaled(value.Scaled(), 4);
  if (compiled_->sections.empty()) return exact.Round(4, RoundingRule::HalfAwayFromZero).ToText(',');
  return FormatDecimal(compiled_->sections, exact);
}

// Compiles the mask on every call; for many values with one mask, keep a TNumberMask.
std::string FormatFloat(const std::string& mask, double value) { return TNumberMask(mask).Format(value); }

std::string FormatCurr(const std::string& mask, Currency value) { return TNumberMask(mask).Format(value); }

std::string IntToStr(long long value) { return std::to_string(value); }

std::string FloatToStr(double value) {
  if (!std::isfinite(value)) return NotFiniteText(value);
  char buf[64];
  const double magnitude = std::fabs(value);
  // Zero needs its own test, since it fails the lower bound and would come out in scientific form.
  const bool fixed = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
  // Without a precision, to_chars writes the shortest digits that read back as the same double.
  const auto res = std::to_chars(buf, buf + sizeof buf, value,
                                 fixed ? std::chars_format::fixed : std::chars_format::scientific);
  std::string s(buf, res.ptr);
  for (char& c : s) {
    if (c == '.') c = ',';
    else if (c == 'e') c = 'E';
  }
  // Negative zero comes out of to_chars as "-0".
  if (s == "-0") s = "0";
  return s;
}

namespace {

// Appends the number 0.d1d2...dn x 10^point (digits as given, leading and
// trailing zeros allowed) rounded half away from zero to `decimals` places,
// as DecimalNumber::Round and FixedDecimal::ToText write it: a "-" only when
// the rounded value is not zero, "0" for an empty integer part.
void AppendRounded(std::string& out, bool negative, const char* digits, int count, int point, int decimals,
                   char separator) {
  // Dropping a leading zero moves the point one place left, which keeps the value: "05" with point
  // 1 is "5" with point 0.
  while (count > 0 && *digits == '0') {
    ++digits;
    --count;
    --point;
  }
  while (count > 0 && digits[count - 1] == '0') --count;
  if (count == 0) point = 0;
  const int lead = point < 0 ? -point : 0;  // zeros between the point and the first digit
  int integerLength = point < 0 ? 0 : point;
  // Digits to keep; the one at index keep decides the rounding. For 9.995 to 2 places the digits
  // are "9995", point is 1 and keep is 3.
  const int keep = integerLength + decimals;
  // Gives zeros before the first digit and after the last one, so the loops below need no bounds
  // of their own.
  auto digitAt = [&](int i) { return i < lead || i - lead >= count ? '0' : digits[i - lead]; };

  char small[128];
  std::string large;
  char* kept = small + 1;  // room for a carry in front
  // Long results go to the heap, with the same spare place in front for a carry.
  if (keep + 1 > static_cast<int>(sizeof small)) {
    large.assign(static_cast<std::size_t>(keep) + 1, '0');
    kept = large.data() + 1;
  }
  for (int i = 0; i < keep; ++i) kept[i] = digitAt(i);
  // One digit is enough to round half away from zero, as the sign is kept apart. In the 9.995 case
  // "999" turns into "000", the carry goes into the spare place and the result is "10,00". With
  // keep at 0, 0.5 to no decimals becomes "1" the same way.
  if (digitAt(keep) >= '5') {
    int i = keep - 1;
    for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
    if (i >= 0) {
      ++kept[i];
    } else {
      *--kept = '1';
      ++integerLength;
    }
  }
  const int length = integerLength + decimals;
  // Tested after rounding, so -0.004 to 2 places is "0,00" without a sign.
  const bool zero = std::all_of(kept, kept + length, [](char c) { return c == '0'; });
  if (negative && !zero) out.push_back('-');
  int first = 0;
  while (first < integerLength && kept[first] == '0') ++first;
  if (first == integerLength) {
    out.push_back('0');
  } else {
    out.append(kept + first, kept + integerLength);
  }
  if (decimals > 0) {
    out.push_back(separator);
    out.append(kept + integerLength, kept + length);
  }
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals, char decimalSeparator) {
  if (!std::isfinite(value)) {
    out += NotFiniteText(value);
    return;
  }
  decimals = std::max(decimals, 0);
  // Negative zero is equal to 0.0 too, so it is written without a sign.
  if (value == 0.0) {
    AppendRounded(out, false, nullptr, 0, 0, decimals, decimalSeparator);
    return;
  }
  // A value that is exactly some r / 10^decimals (12.5, 18, 0.25 ...): r
  // itself is its decimal form, as the shortest form has at most these digits.
  if (decimals <= 15) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double power = kPowers[decimals];
    const double r = std::nearbyint(value * power);
    // Below 1e15, r is an exact integer that fits std::int64_t; a product that overflowed to
    // infinity fails this test as well. 12.5 to 2 places gives 1250, and 1250 / 100 is 12.5 again.
    // 1.005 gives 100, which does not divide back, and goes on to the digits below.
    if (std::fabs(r) < 1e15 && r / power == value) {
      AppendScaled(out, static_cast<std::int64_t>(r), decimals, decimals, decimalSeparator);
      return;
    }
  }
  // The decimal form DecimalNumber::FromDouble takes: the shortest that reads
  // back, or 15 significant digits when that one is longer (binary noise).
  char buf[64];
  char digits[32];
  int count = 0, exponent = 0;
  // Collects the digits of a form like "1.005e+00", skipping sign and point, and reads the
  // exponent. The "+" is stepped over because from_chars does not accept it.
  auto parse = [&](const char* last) {
    count = 0;
    const char* p = buf;
    for (; p != last && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') digits[count++] = *p;
    exponent = 0;
    if (p != last) {
      ++p;
      if (p != last && *p == '+') ++p;
      std::from_chars(p, last, exponent);
    }
  };
  parse(std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr);
  // Precision 14 means 15 significant digits. The sum 0.1 + 0.2 has the shortest form
  // 0.30000000000000004 and is cut back to 0.3 here.
  if (count > 15 && std::fabs(value) < 1e15)
    parse(std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr);
  // The exponent belongs to d.ddd, while AppendRounded expects 0.dddd, hence the + 1. 1.005
  // arrives as "1005" with point 1 and gives "1,01" to 2 places, although the double lies slightly
  // below 1.005.
  AppendRounded(out, value < 0, digits, count, exponent + 1, decimals, decimalSeparator);
}

// Writes scaled / 10^scaleDigits with the given decimals, using integers alone when no places have
// to be added.
void AppendScaled(std::string& out, std::int64_t scaled, int scaleDigits, int decimals, char decimalSeparator) {
  const bool negative = scaled < 0;
  // Negated as unsigned because the lowest std::int64_t has no positive counterpart.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  decimals = std::max(decimals, 0);
  if (decimals <= scaleDigits && scaleDigits <= 18) {
    // In integers: drop the extra digits rounding half away from zero.
    static constexpr auto kPowers = [] {
      std::array<std::uint64_t, 19> powers{};
      powers[0] = 1;
      for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
      return powers;
    }();
    const std::uint64_t divisor = kPowers[scaleDigits - decimals];
    std::uint64_t kept = magnitude / divisor;
    // With a divisor of 1 nothing is dropped, and the test 0 >= 0 would wrongly add one, hence the
    // first condition. 12350 with 4 scale digits to 2 places leaves 123 and a remainder of 50, so
    // it becomes 124, "1,24".
    if (divisor > 1 && magnitude % divisor >= divisor / 2) ++kept;
    char digits[24];
    int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, kept).ptr - digits);
    if (negative && kept != 0) out.push_back('-');
    // Too few digits to reach the integer part: 5 with 2 decimals needs a "0" before the separator
    // and one after it, "0,05".
    if (count <= decimals) {
      out.push_back('0');
      if (decimals > 0) {
        out.push_back(decimalSeparator);
        out.append(static_cast<std::size_t>(decimals - count), '0');
        out.append(digits, static_cast<std::size_t>(count));
      }
      return;
    }
    out.append(digits, static_cast<std::size_t>(count - decimals));
    if (decimals > 0) {
      out.push_back(decimalSeparator);
      out.append(digits + (count - decimals), static_cast<std::size_t>(decimals));
    }
    return;
  }
  char digits[24];
  const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  // Reached when more decimals are asked for than the scale has, or the scale exceeds the power
  // table. 12345 with 4 scale digits has point 1, so 6 decimals give "1,234500".
  AppendRounded(out, negative, digits, count, count - scaleDigits, decimals, decimalSeparator);
}

std::string FormatFixed(double value, int decimals, char decimalSeparator) {
  std::string out;
  AppendFixed(out, value, decimals, decimalSeparator);
  return out;
}

bool TryStrToFloat(const std::string& text, double& out) {
  DecimalNumber n;
  if (!DecimalNumber::TryParseBrazilian(text, n)) return false;
  const double v = n.ToDouble();
  // A number too large for a double counts as a failure and is not passed on as infinity.
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

double StrToFloat(const std::string& text) {
  double v = 0;
  if (!TryStrToFloat(text, v)) ThrowNotNumber(text);
  return v;
}

double StrToFloatDef(const std::string& text, double fallback) {
  double v = 0;
  return TryStrToFloat(text, v) ? v : fallback;
}

bool TryStrToInt(const std::string& text, long long& out) {
  const std::string s = Trim(text);
  const char* first = s.data();
  const char* last = first + s.size();
  // from_chars takes a "-" but no "+", so the plus is skipped by hand. "+-5" must be refused here,
  // or it would read as -5; a lone "+" leaves an empty range, which fails below.
  if (first != last && *first == '+' && ++first != last && *first == '-') return false;
  long long v = 0;
  const auto res = std::from_chars(first, last, v);
  // Refuses overflow as well as trailing characters, as in "12a".
  if (res.ec != std::errc() || res.ptr != last) return false;
  out = v;
  return true;
}

long long StrToInt(const std::string& text) {
  long long v = 0;
  if (!TryStrToInt(text, v)) throw std::invalid_argument("'" + text + "' não é um valor inteiro válido");
  return v;
}

long long StrToIntDef(const std::string& text, long long fallback) {
  long long v = 0;
  return TryStrToInt(text, v) ? v : fallback;
}

// ------------------------------------------------------------------ dates

struct TDateTimeMask::TCompiled {
  std::vector<DateToken> tokens;
};

TDateTimeMask::TDateTimeMask(const std::string& mask) {
  auto compiled = std::make_shared<TCompiled>();
  // An empty mask compiles to no tokens, so unlike a number mask it formats every value as empty
  // text.
  CompileDateTime(mask, 0, compiled->tokens);
  compiled_ = std::move(compiled);
}

std::string TDateTimeMask::Format(TDateTime value) const {
  const DateParts d = value.DecodeDate();
  const TimeParts t = value.DecodeTime();
  std::string out;
  AppendDateTime(out, compiled_->tokens, value, d, t);
  return out;
}

std::string FormatDateTime(const std::string& mask, TDateTime value) { return TDateTimeMask(mask).Format(value); }

bool TryStrToDate(const std::string& text, TDateTime& out) {
  const std::string s = Trim(text);
  std::size_t pos = 0;
  TDateTime d;
  // The whole trimmed text must be a date; with a time after it the result is false.
  if (!ScanDate(s, pos, d) || pos != s.size()) return false;
  out = d;
  return true;
}

TDateTime StrToDate(const std::string& text) {
  TDateTime d;
  if (!TryStrToDate(text, d)) throw std::invalid_argument("'" + text + "' não é uma data válida");
  return d;
}

// Accepts a date alone, or a date, one or more spaces and a time. The time moves the value away
// from zero: -1 with 06:00 becomes -1.25, while 1 with 06:00 becomes 1.25.
bool TryStrToDateTime(const std::string& text, TDateTime& out) {
  const std::string s = Trim(text);
  std::size_t pos = 0;
  TDateTime date;
  if (!ScanDate(s, pos, date)) return false;
  if (pos == s.size()) {
    out = date;
    return true;
  }
  if (s[pos] != ' ') return false;
  while (pos < s.size() && s[pos] == ' ') ++pos;
  double time = 0;
  if (!ScanTime(s, pos, time) || pos != s.size()) return false;
  // Dates before 1899-12-30 carry the time as a negative fraction.
  out = TDateTime(date.Value() < 0 ? date.Value() - time : date.Value() + time);
  return true;
}

TDateTime StrToDateTime(const std::string& text) {
  TDateTime d;
  if (!TryStrToDateTime(text, d))
    throw std::invalid_argument("'" + text + "' não é uma data e hora válida");
  return d;
}

std::string DateToStr(TDateTime value) { return FormatDateTime("dd/mm/yyyy", value); }
std::string TimeToStr(TDateTime value) { return FormatDateTime("hh:nn:ss", value); }
// Shows midnight as 00:00:00, unlike the "c" mask, and leaves out milliseconds, so reading the
// text back with StrToDateTime loses them.
std::string DateTimeToStr(TDateTime value) { return FormatDateTime("dd/mm/yyyy hh:nn:ss", value); }

}  // namespace rtl
