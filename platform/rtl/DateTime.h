#pragma once
// Date and time as days since 1899-12-30 (the integral part) plus the fraction
// of the day, the representation the stored files and the business rules use.

#include <cstdint>
#include <string>

namespace rtl {

struct DateParts {
  int year = 0, month = 0, day = 0;
};
struct TimeParts {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class TDateTime {
public:
  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double value) : value_(value) {}

  // Throws std::invalid_argument for a date or time that does not exist.
  static TDateTime EncodeDate(int year, int month, int day);
  static TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
  static TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute,
                                  int second, int millisecond = 0);
  static bool TryEncodeDate(int year, int month, int day, TDateTime& out);

  static TDateTime Now();    // local wall-clock time of the workstation
  static TDateTime Today();  // Now() without the time

  constexpr double Value() const { return value_; }
  // Decoding (and everything built on it) throws std::invalid_argument for a
  // value outside 0001-01-01..9999-12-31 or not finite.
  DateParts DecodeDate() const;
  TimeParts DecodeTime() const;  // rounded to the millisecond
  int Year() const { return DecodeDate().year; }
  int Month() const { return DecodeDate().month; }
  int Day() const { return DecodeDate().day; }

  TDateTime DateOnly() const;  // the day at 00:00
  TDateTime TimeOnly() const;  // the fraction of the day
  // 1 = Sunday ... 7 = Saturday.
  int DayOfWeek() const;
  bool IsZero() const { return value_ == 0.0; }

  TDateTime IncDay(int days) const { return TDateTime(value_ + days); }
  // Keeps the day of the month, clamped to the last day of the target month.
  TDateTime IncMonth(int months) const;
  TDateTime IncYear(int years) const { return IncMonth(12 * years); }
  TDateTime StartOfMonth() const;
  TDateTime EndOfMonth() const;  // the last day, at 00:00
  static int DaysBetween(TDateTime a, TDateTime b);  // whole days, never negative

  // ISO 8601 texts: "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss" (what the database stores).
  std::string ToIsoDate() const;
  std::string ToIsoDateTime() const;
  // Accepts "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.zzz]]" and the "T" separator;
  // an offset or "Z" at the end is ignored. Returns false on anything else.
  static bool TryParseIso(const std::string& text, TDateTime& out);

  friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.value_ == b.value_; }
  friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.value_ <=> b.value_; }
  friend constexpr TDateTime operator+(TDateTime a, double days) { return TDateTime(a.value_ + days); }
  friend constexpr TDateTime operator-(TDateTime a, double days) { return TDateTime(a.value_ - days); }
  friend constexpr double operator-(TDateTime a, TDateTime b) { return a.value_ - b.value_; }

private:
  double value_ = 0.0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace rtl
