/*
 * Converts values between the text a database engine exchanges, typed variants, result-set cells
 * and the types a field is read as. FromEngineText picks a parser by field type, while EngineText
 * goes the other way by the variant's own type; ToVariant and ResultSet::SetValue do the same
 * between cells and variants. The parsers return nullopt on bad text and leave the next step to
 * the caller. The date and boolean getters try them on text before they fall back to the variant's
 * own conversions.
 */
#include "platform/db/detail/Values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/db/DatabaseError.h"
#include "platform/db/detail/Getters.h"
#include "platform/db/detail/Rows.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace db::detail {

// Bytes outside a to z pass unchanged, so the UTF-8 bytes of an accented letter stay whole and the
// length is kept.
std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Folds byte by byte without allocating. Only ASCII letters fold: "codigo" equals "CODIGO", but
// "é" and "É" differ.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

namespace {

// Returns a view into the caller's characters, which must outlive it. Only spaces and tabs go; a
// line break stays and makes the number parsers refuse the text.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads exactly `count` decimal digits at `pos`. Text that is too short gives false before a
// character is read; on a non-digit, `out` may be left with a partial number.
bool Digits(std::string_view s, std::size_t pos, std::size_t count, int& out) {
  if (pos + count > s.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = Trimmed(text);
  // std::from_chars accepts a leading minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12a" stops at the a and is refused, as is a value beyond 64
  // bits.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Also reads "inf" and "nan", which std::from_chars accepts, so callers that need a finite number
// must check. A magnitude outside the range of double gives nullopt.
std::optional<double> ParseDouble(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Plain decimals are counted in integers, so their digits do not pass through a binary fraction.
// "-12.34567" gives units 12, fraction 3456 and a round-up from the 7; scaled is then 123457, and
// the sign, applied last, makes it -12.3457.
std::optional<rtl::Currency> ParseDecimal(std::string_view text) {
  text = Trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // An exponent form (from a REAL) goes through the double.
  if (text.find_first_of("eE") != std::string_view::npos) {
    auto d = ParseDouble(text);
    if (!d) return std::nullopt;
    return rtl::Currency::FromDouble(negative ? -*d : *d);
  }
  std::int64_t units = 0, fraction = 0;
  int decimals = 0;
  bool seenPoint = false, seenDigit = false, roundUp = false;
  for (char c : text) {
    if (c == '.') {
      if (seenPoint) return std::nullopt;
      seenPoint = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    seenDigit = true;
    int digit = c - '0';
    if (!seenPoint) {
      // Tested before the multiplication, since signed overflow is undefined: a whole part that
      // would no longer fit once multiplied by Scale is refused.
      if (units > (INT64_MAX / rtl::Currency::Scale - digit) / 10) return std::nullopt;
      units = units * 10 + digit;
    } else if (decimals < 4) {
      fraction = fraction * 10 + digit;
      ++decimals;
    } else if (decimals == 4) {
      // The fifth decimal alone decides the rounding; later ones are still checked to be digits
      // and then dropped.
      roundUp = digit >= 5;
      ++decimals;
    }
  }
  if (!seenDigit) return std::nullopt;
  // Pads a short fraction to four places: "1.5" leaves fraction at 5 after one decimal, and it
  // becomes 5000.
  for (int i = std::min(decimals, 4); i < 4; ++i) fraction *= 10;
  std::int64_t scaled = units * rtl::Currency::Scale + fraction + (roundUp ? 1 : 0);
  return rtl::Currency::FromScaled(negative ? -scaled : scaled);
}

std::optional<rtl::TDateTime> ParseIsoTime(std::string_view text) {
  text = Trimmed(text);
  int h = 0, n = 0, s = 0, ms = 0;
  if (!Digits(text, 0, 2, h) || text.size() < 5 || text[2] != ':' || !Digits(text, 3, 2, n))
    return std::nullopt;
  std::size_t pos = 5;
  if (pos < text.size() && text[pos] == ':') {
    if (!Digits(text, pos + 1, 2, s)) return std::nullopt;
    pos += 3;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      // The weight falls from 100 to 10, 1 and then 0, so digits after the third add nothing:
      // ".1234" gives 123 ms.
      int scale = 100;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        ms += (text[pos] - '0') * scale;
        scale /= 10;
        ++pos;
      }
    }
  }
  // An offset or zone at the end is not part of the wall-clock time.
  if (pos < text.size() && text[pos] != '+' && text[pos] != '-' && text[pos] != 'Z')
    return std::nullopt;
  if (h > 23 || n > 59 || s > 59) return std::nullopt;
  return rtl::TDateTime::EncodeTime(h, n, s, ms);
}

// "yyyy-mm-dd" as a date: the stored form of every date column, read
// without the general path. The day number is counted here, in unsigned
// arithmetic on a year that starts in March (so the leap day is its last):
// the days of the whole years since 0000-03-01, then those of the months.
std::optional<rtl::TDateTime> ParseIsoDate(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  // A character below '0' wraps to a large unsigned char, so the single test for more than 9
  // catches both sides.
  const auto digit = [&t](std::size_t i) { return static_cast<unsigned char>(t[i] - '0'); };
  const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
  const unsigned m0 = digit(5), m1 = digit(6), d0 = digit(8), d1 = digit(9);
  if ((y0 > 9) | (y1 > 9) | (y2 > 9) | (y3 > 9) | (m0 > 9) | (m1 > 9) | (d0 > 9) | (d1 > 9)) return std::nullopt;
  const unsigned y = y0 * 1000 + y1 * 100 + y2 * 10 + y3;
  const unsigned m = m0 * 10 + m1, d = d0 * 10 + d1;
  // The values are unsigned, so a month or day of 0 wraps to a huge number when 1 is taken off,
  // and one comparison checks both ends.
  if (y == 0 || m - 1 > 11 || d - 1 > 30) return std::nullopt;
  // Every month has 28 days, so just the later days need the table. It allows February 29, which
  // the leap test then accepts or refuses.
  if (d > 28) {
    static constexpr unsigned char kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return std::nullopt;
  }
  // January and February belong to the year that began the March before. For 2024-02-29, years is
  // 2023 and months is 11, so days is 738885 + 337 + 28 = 739250, which the subtraction below
  // turns into day 45351.
  const unsigned years = y - (m <= 2);
  const unsigned months = m <= 2 ? m + 9 : m - 3;  // since March
  const unsigned days = years * 365 + years / 4 - years / 100 + years / 400 + (153 * months + 2) / 5 + d - 1;
  constexpr int k18991230 = 693899;  // 1899-12-30, the day 0 of TDateTime, counted so
  return rtl::TDateTime(static_cast<double>(static_cast<int>(days) - k18991230));
}

std::optional<rtl::TDateTime> ParseIsoDateTime(std::string_view text) {
  // A failure here is not final: the general path below trims the text and tries it again.
  if (text.size() == 10)
    if (auto date = ParseIsoDate(text)) return date;
  text = Trimmed(text);
  int y = 0, m = 0, d = 0;
  if (text.size() < 10 || !Digits(text, 0, 4, y) || text[4] != '-' || !Digits(text, 5, 2, m) ||
      text[7] != '-' || !Digits(text, 8, 2, d))
    return std::nullopt;
  rtl::TDateTime date;
  if (!rtl::TDateTime::TryEncodeDate(y, m, d, date)) return std::nullopt;
  if (text.size() == 10) return date;
  if (text[10] != ' ' && text[10] != 'T') return std::nullopt;
  auto time = ParseIsoTime(text.substr(11));
  if (!time) return std::nullopt;
  // Dates before 1899-12-30 are negative: the time still counts forward.
  double v = date.Value();
  // Day -1 with 06:00 becomes -1.25, which is 1899-12-29 06:00; adding would give -0.75, a time on
  // the next day.
  return rtl::TDateTime(v >= 0 ? v + time->Value() : v - time->Value());
}

// Case and outer spaces are ignored, so "s" and " Yes " are true. Other text, the empty one
// included, is nullopt rather than false.
std::optional<bool> ParseBoolean(std::string_view text) {
  std::string t = AsciiUpper(Trimmed(text));
  if (t == "1" || t == "T" || t == "TRUE" || t == "S" || t == "Y" || t == "YES") return true;
  if (t == "0" || t == "F" || t == "FALSE" || t == "N" || t == "NO") return false;
  return std::nullopt;
}

std::string FormatDouble(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, ec == std::errc() ? end : buf);
}

std::string FormatIsoTime(rtl::TDateTime value) {
  rtl::TimeParts t = value.DecodeTime();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

// The variant's own type picks the form; `type` matters only for a DateTime, which is written as a
// date, a time or both. Null gives the same empty text as an empty string, so a caller that must
// tell them apart has to test for null first.
std::string EngineText(const rtl::Variant& value, TFieldType type) {
  switch (value.Type()) {
    case rtl::VarType::Null: return {};
    case rtl::VarType::Integer: return std::to_string(*value.Get<std::int64_t>());
    case rtl::VarType::Float: return FormatDouble(*value.Get<double>());
    case rtl::VarType::Currency: return value.Get<rtl::Currency>()->ToString();
    case rtl::VarType::Text: return *value.Get<std::string>();
    case rtl::VarType::Boolean: return *value.Get<bool>() ? "true" : "false";
    case rtl::VarType::Blob: {
      const rtl::Blob& b = *value.Get<rtl::Blob>();
      return std::string(b.begin(), b.end());
    }
    case rtl::VarType::DateTime: {
      rtl::TDateTime dt = *value.Get<rtl::TDateTime>();
      if (type == TFieldType::Date) return dt.ToIsoDate();
      if (type == TFieldType::Time) return FormatIsoTime(dt);
      return dt.ToIsoDateTime();
    }
  }
  return {};
}

std::optional<rtl::Variant> FromEngineText(std::string_view text, TFieldType type) {
  switch (type) {
    case TFieldType::Integer: {
      // Tried before the double, which holds only 53 bits: 9007199254740993 would come back as
      // 9007199254740992.
      if (auto i = ParseInteger(text)) return rtl::Variant(static_cast<long long>(*i));
      // A REAL that holds a whole number still reads as an integer.
      if (auto d = ParseDouble(text); d && std::isfinite(*d))
        return rtl::Variant(static_cast<long long>(std::llround(*d)));
      return std::nullopt;
    }
    case TFieldType::Float:
      if (auto d = ParseDouble(text)) return rtl::Variant(*d);
      return std::nullopt;
    case TFieldType::Currency:
      if (auto c = ParseDecimal(text)) return rtl::Variant(*c);
      return std::nullopt;
    case TFieldType::Date:
      if (auto dt = ParseIsoDateTime(text)) return rtl::Variant(dt->DateOnly());
      return std::nullopt;
    case TFieldType::DateTime:
      if (auto dt = ParseIsoDateTime(text)) return rtl::Variant(*dt);
      return std::nullopt;
    case TFieldType::Time:
      // A bare time is tried first. Text that starts with a date fails there, because its third
      // character is no colon, and then gives its time part.
      if (auto t = ParseIsoTime(text)) return rtl::Variant(*t);
      if (auto dt = ParseIsoDateTime(text)) return rtl::Variant(dt->TimeOnly());
      return std::nullopt;
    case TFieldType::Boolean:
      if (auto b = ParseBoolean(text)) return rtl::Variant(*b);
      return std::nullopt;
    case TFieldType::Blob:
      return rtl::Variant(rtl::Blob(text.begin(), text.end()));
    case TFieldType::String:
    case TFieldType::Memo:
    case TFieldType::Unknown:
      return rtl::Variant(std::string(text));
  }
  return std::nullopt;
}

// The three date kinds share DateTime and both text kinds share Text. Unknown has no storage type
// and maps to Null, although FromEngineText reads an Unknown field as text.
rtl::VarType StorageType(TFieldType type) {
  switch (type) {
    case TFieldType::Integer: return rtl::VarType::Integer;
    case TFieldType::Float: return rtl::VarType::Float;
    case TFieldType::Currency: return rtl::VarType::Currency;
    case TFieldType::String:
    case TFieldType::Memo: return rtl::VarType::Text;
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: return rtl::VarType::DateTime;
    case TFieldType::Boolean: return rtl::VarType::Boolean;
    case TFieldType::Blob: return rtl::VarType::Blob;
    case TFieldType::Unknown: return rtl::VarType::Null;
  }
  return rtl::VarType::Null;
}

// ---------------------------------------------------------------- cells

rtl::Variant ToVariant(const Cell& cell) {
  switch (cell.type) {
    case rtl::VarType::Null: return {};
    case rtl::VarType::Integer: return static_cast<long long>(cell.integer);
    case rtl::VarType::Float: return cell.real;
    case rtl::VarType::Currency: return cell.AsCurrency();
    case rtl::VarType::Text: return std::string(cell.Text());
    case rtl::VarType::DateTime: return cell.AsDateTime();
    case rtl::VarType::Boolean: return cell.boolean;
    case rtl::VarType::Blob: {
      const std::string_view bytes = cell.Text();
      return rtl::Blob(bytes.begin(), bytes.end());
    }
  }
  return {};
}

void ResultSet::TooLarge(std::size_t bytes) {
  throw EDatabaseError("Valor grande demais para ser lido (" + std::to_string(bytes) + " bytes)");
}

// Picks the setter by the variant's own type; no field type is consulted here. Null replaces the
// cell with a default one instead of calling a setter.
void ResultSet::SetValue(Cell& cell, const rtl::Variant& value) const {
  switch (value.Type()) {
    case rtl::VarType::Null: cell = Cell(); return;
    case rtl::VarType::Integer: SetInteger(cell, *value.Get<std::int64_t>()); return;
    case rtl::VarType::Float: SetFloat(cell, *value.Get<double>()); return;
    case rtl::VarType::Currency: SetCurrency(cell, *value.Get<rtl::Currency>()); return;
    case rtl::VarType::Text: SetText(cell, *value.Get<std::string>()); return;
    case rtl::VarType::DateTime: SetDateTime(cell, *value.Get<rtl::TDateTime>()); return;
    case rtl::VarType::Boolean: SetBoolean(cell, *value.Get<bool>()); return;
    case rtl::VarType::Blob: {
      const rtl::Blob& blob = *value.Get<rtl::Blob>();
      SetBlob(cell, std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
      return;
    }
  }
}

// ---------------------------------------------------------------- getters

void RaiseInvalidValue(const rtl::Variant& v, const std::string& field) {
  throw EDatabaseError("Valor '" + (v.Get<std::string>() ? *v.Get<std::string>() : v.AsString()) +
                       "' inválido para o campo '" + field + "'");
}

// Returns a reference to the variant's own string when it holds one, and otherwise to `text`,
// which the caller supplies as storage. Both must outlive the result, and in the first case `text`
// is left untouched.
const std::string& TextOf(const rtl::Variant& v, TFieldType type, std::string& text) {
  if (const std::string* s = v.Get<std::string>()) return *s;
  if (v.IsNull()) text.clear();
  else if (const rtl::TDateTime* dt = v.Get<rtl::TDateTime>(); dt && type == TFieldType::Date)
    text = rtl::DateToStr(*dt);
  else if (dt && type == TFieldType::Time) text = rtl::TimeToStr(*dt);
  else if (const rtl::Blob* b = v.Get<rtl::Blob>()) text.assign(b->begin(), b->end());
  else text = v.AsString();
  return text;
}

std::int64_t IntegerOf(const rtl::Variant& v, const std::string& field) {
  return Converting(field, v, [](const rtl::Variant& x) { return x.AsInteger(); });
}

double FloatOf(const rtl::Variant& v, const std::string& field) {
  return Converting(field, v, [](const rtl::Variant& x) { return x.AsFloat(); });
}

rtl::Currency CurrencyOf(const rtl::Variant& v, const std::string& field) {
  return Converting(field, v, [](const rtl::Variant& x) { return x.AsCurrency(); });
}

// Text is tried in the engine's form first, then as a bare time, and blank text gives the default
// TDateTime. What is left goes to AsDateTime.
rtl::TDateTime DateTimeOf(const rtl::Variant& v, const std::string& field) {
  if (const std::string* s = v.Get<std::string>()) {
    if (auto iso = ParseIsoDateTime(*s)) return *iso;
    if (auto time = ParseIsoTime(*s)) return *time;
    if (rtl::Trim(*s).empty()) return rtl::TDateTime();
  }
  return Converting(field, v, [](const rtl::Variant& x) { return x.AsDateTime(); });
}

// Text that ParseBoolean does not know is not refused yet but goes on to AsBoolean, as do the
// other types.
bool BooleanOf(const rtl::Variant& v, const std::string& field) {
  if (const std::string* s = v.Get<std::string>())
    if (auto b = ParseBoolean(*s)) return *b;
  return Converting(field, v, [](const rtl::Variant& x) { return x.AsBoolean(); });
}

rtl::Blob BlobOf(const rtl::Variant& v, TFieldType type) {
  if (v.IsNull()) return {};
  if (const rtl::Blob* b = v.Get<rtl::Blob>()) return *b;
  // Must live until the return, since TextOf may hand back a reference to it.
  std::string text;
  const std::string& s = TextOf(v, type, text);
  return rtl::Blob(s.begin(), s.end());
}

}  // namespace db::detail
