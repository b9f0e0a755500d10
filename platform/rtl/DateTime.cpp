/*
 * Turns the day-number value into calendar and clock parts and back, working in whole days and
 * milliseconds so that no floating error reaches a field. Decoding starts in SplitValue, which
 * checks the range and rounds, and CivilFromDays then names the date. Encoding validates first,
 * counts days with DaysFromCivil and joins the time through Combine. The calendar routines count
 * from 1970-01-01 and the stored value from 1899-12-30, so kEpochShift must be added or subtracted
 * at every crossing. The parser and the encoder that returns bool leave their output untouched on
 * failure.
 */
#include "platform/rtl/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace rtl {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kEpochShift = 25'569;  // days from 1899-12-30 to 1970-01-01
constexpr double kFirstDay = -693'593.0;       // 0001-01-01
constexpr double kPastLastDay = 2'958'466.0;   // 10000-01-01

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // The year is counted from March, so that a leap day falls at its very end and shifts no later
  // month.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down first to get the floor.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days before the month, counted from March: March gives 2 / 5 = 0, April (153 + 2) / 5 = 31.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 1970-01-01 the era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras.
DateParts CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // The leap days passed so far are taken out before dividing by 365; otherwise the last days of a
  // long cycle would slip into the next year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  DateParts p;
  p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the following calendar
  // year.
  p.year = static_cast<int>(yoe + era * 400 + (p.month <= 2));
  return p;
}

// The stored value split the way the representation means it: the integral
// part (toward zero) is the day, the fraction's magnitude the time of day.
// Rounded to the millisecond first, so that 23:59:59.9999 becomes the next day.
struct DayAndTime {
  std::int64_t day;  // days since 1899-12-30
  std::int64_t ms;   // 0 .. kMsPerDay - 1
};

DayAndTime SplitValue(double value) {
  // The lower bound is a whole day below kFirstDay because time grows away from zero in negative
  // values: -693593.75 is still 0001-01-01, at 18:00.
  if (!std::isfinite(value) || value <= kFirstDay - 1 || value >= kPastLastDay)
    throw std::invalid_argument("Data fora do intervalo válido");
  const double whole = std::trunc(value);
  // A date alone, the usual value, has no time to round.
  if (whole == value) return {static_cast<std::int64_t>(whole), 0};
  // For -1.25 this gives day -1 and 0.25 of a day, which is 1899-12-29 at 06:00.
  DayAndTime s{static_cast<std::int64_t>(whole), std::llround(std::fabs(value - whole) * kMsPerDay)};
  if (s.ms == kMsPerDay) {  // the time rounded up to midnight: the next day
    // Adding one is right for negative days too: a time rounded up on day -1 becomes midnight of
    // day 0.
    ++s.day;
    s.ms = 0;
  }
  return s;
}

// The inverse of SplitValue. Day -1 at 06:00 must become -1.25; adding the time would give -0.75,
// which reads back as day 0 at 18:00.
double Combine(std::int64_t day, std::int64_t ms) {
  const double time = static_cast<double>(ms) / kMsPerDay;
  return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

bool ValidTime(int h, int n, int s, int ms) {
  return h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

std::int64_t TimeMs(int h, int n, int s, int ms) {
  return ((h * 60LL + n) * 60 + s) * 1000 + ms;
}

// Reads exactly `count` digits at text[pos].
bool ReadDigits(const std::string& text, std::size_t& pos, std::size_t count, int& out) {
  if (pos + count > text.size()) return false;
  int v = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // Position and result change only after all digits are accepted, so a failed read leaves both as
  // they were.
  pos += count;
  out = v;
  return true;
}

bool Expect(const std::string& text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// "Z", "+hh:mm", "-hhmm", "+hh" at the end; the offset itself is not applied.
bool IsZoneSuffix(const std::string& text, std::size_t pos) {
  // An ended text counts as a suffix, so callers can use this as their end-of-text test.
  if (pos == text.size()) return true;
  if (text[pos] == 'Z') return pos + 1 == text.size();
  if (text[pos] != '+' && text[pos] != '-') return false;
  ++pos;
  int hh = 0, mm = 0;
  if (!ReadDigits(text, pos, 2, hh)) return false;
  if (pos == text.size()) return true;
  // The colon is optional: Expect moves on only when it matches, so its result is not needed.
  Expect(text, pos, ':');
  return ReadDigits(text, pos, 2, mm) && pos == text.size();
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) throw std::invalid_argument("Mês inválido");
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TDateTime::TryEncodeDate(int year, int month, int day, TDateTime& out) {
  // The month is checked before DaysInMonth is reached, since that function throws for a bad month
  // and this one must return false.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  out = TDateTime(static_cast<double>(DaysFromCivil(year, month, day) + kEpochShift));
  return true;
}

TDateTime TDateTime::EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw std::invalid_argument("Data inválida");
  return d;
}

// The result lies on day 0, so it can serve as a fraction of a day: 06:00 gives 0.25.
TDateTime TDateTime::EncodeTime(int hour, int minute, int second, int millisecond) {
  if (!ValidTime(hour, minute, second, millisecond)) throw std::invalid_argument("Hora inválida");
  return TDateTime(static_cast<double>(TimeMs(hour, minute, second, millisecond)) / kMsPerDay);
}

TDateTime TDateTime::EncodeDateTime(int year, int month, int day, int hour, int minute,
                                    int second, int millisecond) {
  const TDateTime date = EncodeDate(year, month, day);
  if (!ValidTime(hour, minute, second, millisecond)) throw std::invalid_argument("Hora inválida");
  // The encoded date is a whole number, so the cast loses nothing.
  return TDateTime(Combine(static_cast<std::int64_t>(date.value_),
                           TimeMs(hour, minute, second, millisecond)));
}

TDateTime TDateTime::Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&t, &local);
  // A leap second reported as 60 is stored as 59, because ValidTime refuses 60. A remainder below
  // zero, from a clock before 1970, is moved into 0..999.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59,
                        static_cast<int>(ms < 0 ? ms + 1000 : ms));
}

TDateTime TDateTime::Today() { return Now().DateOnly(); }

DateParts TDateTime::DecodeDate() const { return CivilFromDays(SplitValue(value_).day - kEpochShift); }

// The date and the time come from the same rounding, so a value just short of midnight reads as
// 00:00 here and as the next day in DecodeDate.
TimeParts TDateTime::DecodeTime() const {
  const std::int64_t ms = SplitValue(value_).ms;
  TimeParts t;
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

// Truncation, not floor, finds the day: -1.25 gives -1.
TDateTime TDateTime::DateOnly() const { return TDateTime(static_cast<double>(SplitValue(value_).day)); }

TDateTime TDateTime::TimeOnly() const {
  return TDateTime(static_cast<double>(SplitValue(value_).ms) / kMsPerDay);
}

int TDateTime::DayOfWeek() const {
  // 1899-12-30 was a Saturday.
  const std::int64_t day = SplitValue(value_).day;
  // The second remainder brings negative days into 0..6. Day 0 gives 6 + 1 = 7, and day -7 gives
  // -1, then 6, then 7 again.
  return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

TDateTime TDateTime::IncMonth(int months) const {
  const DayAndTime s = SplitValue(value_);
  const DateParts d = CivilFromDays(s.day - kEpochShift);
  // Months are counted from year 0. 2024-01-31 plus one month is 24288 + 0 + 1 = 24289, which is
  // year 2024, month 2, and the day is clamped to 29.
  const int index = d.year * 12 + (d.month - 1) + months;
  const int year = index / 12;
  const int month = index % 12 + 1;
  // Must come before DaysInMonth, because a negative index yields a month below 1.
  if (year < 1 || year > 9999) throw std::invalid_argument("Data fora do intervalo válido");
  const int day = std::min(d.day, DaysInMonth(year, month));
  return TDateTime(Combine(DaysFromCivil(year, month, day) + kEpochShift, s.ms));
}

TDateTime TDateTime::StartOfMonth() const {
  const DateParts d = DecodeDate();
  return EncodeDate(d.year, d.month, 1);
}

TDateTime TDateTime::EndOfMonth() const {
  const DateParts d = DecodeDate();
  return EncodeDate(d.year, d.month, DaysInMonth(d.year, d.month));
}

int TDateTime::DaysBetween(TDateTime a, TDateTime b) {
  const DayAndTime sa = SplitValue(a.value_), sb = SplitValue(b.value_);
  // Subtracting the raw values would be wrong before 1899-12-30, where the fraction runs the other
  // way. From the 1st at 18:00 to the 3rd at 12:00 is 42 hours, so one day.
  std::int64_t span = (sa.day - sb.day) * kMsPerDay + (sa.ms - sb.ms);
  if (span < 0) span = -span;
  return static_cast<int>(span / kMsPerDay);
}

std::string TDateTime::ToIsoDate() const {
  const DateParts d = DecodeDate();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// Milliseconds are dropped here, not rounded into the seconds: 23:59:59.7 is written as 23:59:59.
std::string TDateTime::ToIsoDateTime() const {
  const TimeParts t = DecodeTime();
  char buf[16];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", t.hour, t.minute, t.second);
  return ToIsoDate() + buf;
}

bool TDateTime::TryParseIso(const std::string& text, TDateTime& out) {
  std::size_t pos = 0;
  int y = 0, m = 0, d = 0;
  if (!ReadDigits(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, m) ||
      !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, d))
    return false;
  TDateTime date;
  if (!TryEncodeDate(y, m, d, date)) return false;
  if (IsZoneSuffix(text, pos)) {  // xs:date may carry an offset as well
    out = date;
    return true;
  }
  // There is a character at pos, since an ended text was already accepted above.
  if (text[pos] != ' ' && text[pos] != 'T') return false;
  ++pos;
  int h = 0, n = 0, s = 0, ms = 0;
  if (!ReadDigits(text, pos, 2, h) || !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, n))
    return false;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!ReadDigits(text, pos, 2, s)) return false;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
      ++pos;
      // Any count of fraction digits; milliseconds kept, the rest dropped.
      const std::size_t start = pos;
      // The weight falls 100, 10, 1 and then stays 0, so ".5" gives 500 and ".1239" gives 123.
      int scale = 100;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        ms += (text[pos] - '0') * scale;
        scale /= 10;
        ++pos;
      }
      if (pos == start) return false;
    }
  }
  // Ranges are checked after the whole time is read, and any text left over must be a zone suffix.
  if (!ValidTime(h, n, s, ms) || !IsZoneSuffix(text, pos)) return false;
  out = TDateTime(Combine(static_cast<std::int64_t>(date.value_), TimeMs(h, n, s, ms)));
  return true;
}

}  // namespace rtl
