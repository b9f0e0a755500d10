/*
 * Pins down a date-time stored as one double, whose whole part counts days from 1899-12-30 and
 * whose fraction is the time of day. Before that epoch the fraction still runs forward through the
 * day, which affects decoding, weekdays, month steps and differences. Dates that do not exist make
 * the Try functions return false and the Encode functions throw std::invalid_argument. The
 * accepted years are 1 to 9999.
 */
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <tuple>

namespace {

using rtl::TDateTime;

TDateTime Date(int y, int m, int d) { return TDateTime::EncodeDate(y, m, d); }

// Covers both ends of the range and both sides of day zero, where a slip in the sign would show.
TEST(TDateTime, KnownSerialNumbers) {
  struct Case {
    int y, m, d;
    double serial;
  } const cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 29, -1},      {1900, 1, 1, 2},
      {2000, 1, 1, 36526},   {2024, 5, 1, 45413},     {1, 1, 1, -693593},
      {9999, 12, 31, 2958465}, {1970, 1, 1, 25569},
  };
  for (const Case& c : cases) EXPECT_EQ(Date(c.y, c.m, c.d).Value(), c.serial) << c.y << "-" << c.m;
}

TEST(TDateTime, EveryDayOfTheRangeRoundTrips) {
  int failures = 0;
  // Walks all 3652059 days from 0001-01-01 to 9999-12-31 and gives up after five failures, so that
  // one systematic error does not flood the output.
  for (int serial = -693593; serial <= 2958465 && failures < 5; ++serial) {
    const rtl::DateParts p = TDateTime(serial).DecodeDate();
    TDateTime back;
    if (!TDateTime::TryEncodeDate(p.year, p.month, p.day, back) || back.Value() != serial) {
      ADD_FAILURE() << "serial " << serial << " decodes to " << p.year << "-" << p.month << "-"
                    << p.day;
      ++failures;
    }
  }
}

TEST(TDateTime, RefusesDatesAndTimesThatDoNotExist) {
  TDateTime out;
  EXPECT_TRUE(TDateTime::TryEncodeDate(2024, 2, 29, out));
  EXPECT_TRUE(TDateTime::TryEncodeDate(2000, 2, 29, out));
  // 1900 divides by 100 but not by 400, so it has no 29 February, while 2000 has one.
  for (auto [y, m, d] : {std::tuple{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
                         {2024, 0, 1}, {2024, 1, 0}, {0, 1, 1}, {10000, 1, 1}}) {
    EXPECT_FALSE(TDateTime::TryEncodeDate(y, m, d, out)) << y << "-" << m << "-" << d;
    EXPECT_THROW(TDateTime::EncodeDate(y, m, d), std::invalid_argument);
  }
  EXPECT_THROW(TDateTime::EncodeTime(24, 0, 0), std::invalid_argument);
  EXPECT_THROW(TDateTime::EncodeTime(10, 60, 0), std::invalid_argument);
  EXPECT_THROW(TDateTime::EncodeTime(10, 0, 0, 1000), std::invalid_argument);
  EXPECT_THROW(TDateTime::EncodeDateTime(2024, 2, 30, 10, 0, 0), std::invalid_argument);
}

TEST(TDateTime, TimeIsTheFractionOfTheDay) {
  EXPECT_EQ(TDateTime::EncodeTime(12, 0, 0).Value(), 0.5);
  EXPECT_EQ(TDateTime::EncodeTime(6, 0, 0).Value(), 0.25);
  const TDateTime t = TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9, 123);
  const rtl::TimeParts p = t.DecodeTime();
  EXPECT_EQ(p.hour, 13);
  EXPECT_EQ(p.minute, 7);
  EXPECT_EQ(p.second, 9);
  EXPECT_EQ(p.millisecond, 123);
  EXPECT_EQ(t.DateOnly(), Date(2024, 5, 1));
  // Adding the two parts restores the value because this date lies after the epoch; before it, the
  // fraction would have to be subtracted.
  EXPECT_EQ(t.DateOnly() + t.TimeOnly().Value(), t);
}

TEST(TDateTime, BeforeTheEpochTheFractionIsStillTheTimeOfDay) {
  const TDateTime t = TDateTime::EncodeDateTime(1899, 12, 29, 6, 0, 0);
  // Day -1 with a quarter of a day is written -1.25. A plain sum, -0.75, would mean 18:00 on
  // 1899-12-30.
  EXPECT_EQ(t.Value(), -1.25);
  EXPECT_EQ(t.Day(), 29);
  EXPECT_EQ(t.DecodeTime().hour, 6);
  EXPECT_EQ(t.DateOnly().Value(), -1.0);
  EXPECT_EQ(t.TimeOnly().Value(), 0.25);
  // -0.5 lies on 1899-12-30 as well, at noon.
  EXPECT_EQ(TDateTime(-0.5).Day(), 30);
  EXPECT_EQ(TDateTime(-0.5).DecodeTime().hour, 12);
}

TEST(TDateTime, TimeRoundedToMidnightMovesToTheNextDay) {
  // About 9 microseconds short of midnight, which is too little for the millisecond resolution.
  // Date and time have to carry together, or this would read as 00:00 on 31 January.
  const TDateTime late(Date(2024, 1, 31).Value() + 0.9999999999);
  EXPECT_EQ(late.DecodeDate().month, 2);
  EXPECT_EQ(late.DecodeDate().day, 1);
  EXPECT_EQ(late.DecodeTime().hour, 0);
  // Before the epoch the next day is the one closer to zero.
  const TDateTime early(-2.9999999999);  // 1899-12-28 at 23:59:59.99999
  // The carry goes from day -2 to day -1, so the whole part moves towards zero and not away from
  // it.
  EXPECT_EQ(early.Day(), 29);
  EXPECT_EQ(early.DateOnly().Value(), -1.0);
}

TEST(TDateTime, DecodingAValueOutsideTheRangeThrows) {
  // The last valid day is 2958465, and the first, below which the next value lies, is -693593.
  EXPECT_THROW(TDateTime(3e6).DecodeDate(), std::invalid_argument);
  EXPECT_THROW(TDateTime(-7e5).DecodeDate(), std::invalid_argument);
  EXPECT_THROW(TDateTime(std::nan("")).DecodeTime(), std::invalid_argument);
}

// Sunday is 1 and Saturday is 7.
TEST(TDateTime, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(Date(2024, 5, 1).DayOfWeek(), 4);    // Wednesday
  EXPECT_EQ(Date(2024, 5, 5).DayOfWeek(), 1);    // Sunday
  EXPECT_EQ(Date(1899, 12, 30).DayOfWeek(), 7);  // Saturday
  EXPECT_EQ(Date(1899, 12, 24).DayOfWeek(), 1);
  // The fraction has to be cut towards zero to get day -1; rounding down would give day -2, a
  // Thursday.
  EXPECT_EQ(TDateTime(-1.75).DayOfWeek(), 6);    // 1899-12-29, a Friday
  EXPECT_EQ(Date(1, 1, 1).DayOfWeek(), 2);       // a Monday, proleptic Gregorian
}

TEST(TDateTime, IncMonthClampsTheDayAndKeepsTheTime) {
  const TDateTime jan31 = TDateTime::EncodeDateTime(2024, 1, 31, 10, 30, 0);
  // February 2024 has no 31st, so the day drops to the 29th; thirteen months on, in 2025, it drops
  // to the 28th.
  EXPECT_EQ(jan31.IncMonth(1), TDateTime::EncodeDateTime(2024, 2, 29, 10, 30, 0));
  EXPECT_EQ(jan31.IncMonth(-2), TDateTime::EncodeDateTime(2023, 11, 30, 10, 30, 0));
  EXPECT_EQ(jan31.IncMonth(13), TDateTime::EncodeDateTime(2025, 2, 28, 10, 30, 0));
  EXPECT_EQ(jan31.IncMonth(-13), TDateTime::EncodeDateTime(2022, 12, 31, 10, 30, 0));
  EXPECT_EQ(Date(2024, 2, 29).IncYear(1), Date(2025, 2, 28));
  EXPECT_EQ(Date(2024, 5, 1).IncDay(-1), Date(2024, 4, 30));
  // This is -31.25 and must become -1.25: the time has to be split off and put back with the sign
  // of the day.
  const TDateTime old = TDateTime::EncodeDateTime(1899, 11, 29, 6, 0, 0);
  EXPECT_EQ(old.IncMonth(1), TDateTime::EncodeDateTime(1899, 12, 29, 6, 0, 0));
  EXPECT_THROW(Date(9999, 12, 1).IncMonth(1), std::invalid_argument);
}

TEST(TDateTime, MonthBoundsAreMidnight) {
  const TDateTime t = TDateTime::EncodeDateTime(2024, 2, 10, 15, 0, 0);
  EXPECT_EQ(t.StartOfMonth(), Date(2024, 2, 1));
  // The end is midnight at the start of the last day, so times later that day compare greater than
  // it.
  EXPECT_EQ(t.EndOfMonth(), Date(2024, 2, 29));
  EXPECT_EQ(Date(2023, 12, 31).EndOfMonth(), Date(2023, 12, 31));
}

TEST(TDateTime, DaysBetweenCountsWholeDaysOnTheTimeline) {
  const TDateTime a = TDateTime::EncodeDateTime(2024, 5, 1, 10, 0, 0);
  const TDateTime b = TDateTime::EncodeDateTime(2024, 5, 3, 9, 59, 0);
  // The span is one minute short of two days, so only one whole day counts; swapping the arguments
  // gives the same count, without a sign.
  EXPECT_EQ(TDateTime::DaysBetween(a, b), 1);
  EXPECT_EQ(TDateTime::DaysBetween(b, a), 1);
  EXPECT_EQ(TDateTime::DaysBetween(a, a.IncDay(30)), 30);
  // 1899-12-29 12:00 (-1.5) and 1899-12-30 12:00 (0.5) are one day apart,
  // although the stored values differ by two.
  EXPECT_EQ(TDateTime::DaysBetween(TDateTime(-1.5), TDateTime(0.5)), 1);
}

TEST(TDateTime, IsoTexts) {
  const TDateTime t = TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9, 600);
  EXPECT_EQ(t.ToIsoDate(), "2024-05-01");
  // The 600 milliseconds are cut off, not rounded up to second 10.
  EXPECT_EQ(t.ToIsoDateTime(), "2024-05-01 13:07:09");
  EXPECT_EQ(Date(1, 1, 1).ToIsoDate(), "0001-01-01");
}

// A zone offset is accepted but not applied: 13:07:09-03:00 stays 13:07:09. Fractions are cut to
// milliseconds, so ".123456" gives 123 and ".5" gives 500.
TEST(TDateTime, TryParseIsoAcceptsTheDatabaseAndXmlForms) {
  struct Case {
    const char* text;
    TDateTime expected;
  } const cases[] = {
      {"2024-05-01", Date(2024, 5, 1)},
      {"2024-05-01 13:07", TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 0)},
      {"2024-05-01T13:07:09", TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9)},
      {"2024-05-01T13:07:09-03:00", TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9)},
      {"2024-05-01T13:07:09+0300", TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9)},
      {"2024-05-01 13:07:09.123456", TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9, 123)},
      {"2024-05-01T13:07:09.5Z", TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9, 500)},
      {"2024-05-01-03:00", Date(2024, 5, 1)},
      {"1899-12-29 06:00:00", TDateTime(-1.25)},
  };
  for (const Case& c : cases) {
    TDateTime out;
    ASSERT_TRUE(TDateTime::TryParseIso(c.text, out)) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
  for (const char* bad : {"", "2024-5-1", "2024-02-30", "2024-05-01 25:00", "2024-05-01 13",
                          "2024-05-01x", "01/05/2024", "2024-05-01 13:07:09 x", "2024-05-01T",
                          "2024-05-01 13:07:09.", "2024-05-01 13:07:60"}) {
    // Starts at 7 so that any write by a refused parse is noticed.
    TDateTime out(7.0);
    EXPECT_FALSE(TDateTime::TryParseIso(bad, out)) << bad;
    EXPECT_EQ(out.Value(), 7.0) << "output touched for " << bad;
  }
}

TEST(TDateTime, NowAndToday) {
  // Today is read before Now; in the other order, midnight passing between the calls would make
  // the difference negative.
  const TDateTime today = TDateTime::Today();
  const TDateTime now = TDateTime::Now();
  EXPECT_EQ(today.TimeOnly().Value(), 0.0);
  EXPECT_GE(now - today, 0.0);
  EXPECT_LT(now - today, 1.0 + 1e-6);  // a run across midnight lands on the edge
  EXPECT_GT(today.Year(), 2000);
}

TEST(Calendar, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(rtl::IsLeapYear(2024));
  // Century years are leap years only when they divide by 400.
  EXPECT_TRUE(rtl::IsLeapYear(2000));
  EXPECT_FALSE(rtl::IsLeapYear(1900));
  EXPECT_FALSE(rtl::IsLeapYear(2023));
  EXPECT_EQ(rtl::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(rtl::DaysInMonth(2023, 2), 28);
  EXPECT_EQ(rtl::DaysInMonth(2023, 4), 30);
  EXPECT_EQ(rtl::DaysInMonth(2023, 12), 31);
  EXPECT_THROW(rtl::DaysInMonth(2023, 13), std::invalid_argument);
}

}  // namespace
