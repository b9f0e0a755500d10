/*
 * Checks how numbers, amounts and dates turn into Brazilian text and back: decimal comma, dots
 * between thousands, day before month, Portuguese names. Most tests loop over a table of inputs
 * and expected texts, and print the failing input so that its row can be found. The formatting
 * tests fix the rounding and mask rules, and the parsing tests also fix what must be refused. One
 * randomised test compares the appending functions with DecimalNumber as the reference. The last
 * test changes the process-wide locale and must put it back for whatever runs after it.
 */
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/rtl/DecimalNumber.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>

namespace {

using rtl::Currency;
using rtl::TDateTime;

struct FloatCase {
  const char* mask;
  double value;
  const char* expected;
};

TEST(FormatFloat, MasksOfTheScreensAndReports) {
  // Halves round away from zero, and binary noise must not decide a half: 2.675 is stored slightly
  // below its decimal value and 1.13 * 1.5 is 1.6949999999999998, yet they give 2,68 and 1,70. A
  // value that rounds to zero loses its minus sign. "0" forces a digit and "#" drops it when it
  // isn't needed, so "#.##" turns 0 into an empty text. Whole digits beyond the mask are still
  // written.
  const FloatCase cases[] = {
      // money
      {"###,###,##0.00", 1234.5, "1.234,50"},
      {"###,###,##0.00", 0, "0,00"},
      {"###,###,##0.00", -0.004, "0,00"},
      {"###,###,##0.00", 0.005, "0,01"},
      {"###,###,##0.00", -1234567.891, "-1.234.567,89"},
      {"###,###,##0.00", 2.675, "2,68"},
      {"###,###,##0.00", 1.13 * 1.5, "1,70"},  // 1.6949999999999998
      {"###,###,##0.00", 999.999, "1.000,00"},
      {"###,###,##0.00", 12345678901.5, "12.345.678.901,50"},  // more digits than the mask
      {"##,###,##0.00", 100, "100,00"},
      {"#,##0.00", 1000000, "1.000.000,00"},
      {",0.00", 1234.5, "1.234,50"},
      {",0.0000", -0.12345, "-0,1235"},
      {"#0.00", 1234.5, "1234,50"},
      {"#0.00", -0.5, "-0,50"},
      {"0.00", 3.14159, "3,14"},
      // litres and other quantities
      {"###,###,###0.000", 12345.6789, "12.345,679"},
      {"###,###,###0.000", 0.0004, "0,000"},
      {"###,###,##0.000", 1.5, "1,500"},
      {"###,###,####0.0000", 1234.5, "1.234,5000"},
      {"###,###,#0.0", 123456.78, "123.456,8"},
      {",0.000", 1000, "1.000,000"},
      {"#0.000", 2.0005, "2,001"},
      {"#0.0000", 1, "1,0000"},
      {"#0.00000", 0.123456, "0,12346"},
      {"0.0000", -2, "-2,0000"},
      {"#,##0.000", 999.9995, "1.000,000"},
      // integers and zero-padded codes
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"00", 5, "05"},
      {"000", 7, "007"},
      {"000000", 1234, "001234"},
      {"000000000", 12, "000000012"},
      {"00000000000000", 12345678901234, "12345678901234"},
      {"#000000", 1234567, "1234567"},
      {"0,00", 1234.5, "1.235"},  // "," only asks for groups
      {"0.", 12.7, "13"},
      // optional digits
      {"#.##", 1234.5, "1234,5"},
      {"#.##", 0.5, ",5"},
      {"#.##", 0, ""},
      {"0.0#", 2.5, "2,5"},
      {"0.0#", 2.567, "2,57"},
      {"#", 0, ""},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure.
  for (const FloatCase& c : cases)
    EXPECT_EQ(rtl::FormatFloat(c.mask, c.value), c.expected) << c.mask << " with " << c.value;
}

TEST(FormatFloat, SectionsAndLiteralText) {
  // Sections are positive;negative;zero, and the choice follows the rounded value: -0.001 with two
  // decimals is already zero. A negative section supplies its own sign, hence (12,50) without a
  // minus. Literals between digit places stay where they are while digits fill from the right, so
  // "00-000" makes 12-345 of 12345. In the last row the quoted 0.# is plain text after 1,00 and
  // adds no decimals, which gives 1,000.#.
  const FloatCase cases[] = {
      {"0.00;(0.00)", -12.5, "(12,50)"},
      {"0.00;(0.00)", 12.5, "12,50"},
      {"0.00;(0.00);zero", 0, "zero"},
      {"0.00;(0.00);zero", -0.001, "zero"},  // shows as zero: the zero section
      {"0.00;(0.00)", -0.001, "0,00"},
      {"0.00;;zero", -3, "-3,00"},           // empty section: the first one, signed
      {"\"R$ \"#,##0.00", 1234.5, "R$ 1.234,50"},
      {"'Total: '0.00' L'", 3, "Total: 3,00 L"},
      {"\"a;b\"0", 1, "a;b1"},               // a quoted ";" does not split
      {"0.00 %", 12.5, "12,50 %"},
      {"00-000", 12345, "12-345"},
      {"#,##0.00\"0.#\"", 1, "1,000.#"},
  };
  for (const FloatCase& c : cases)
    EXPECT_EQ(rtl::FormatFloat(c.mask, c.value), c.expected) << c.mask << " with " << c.value;
}

TEST(FormatFloat, EmptyMaskAndNonFiniteValues) {
  // Without a mask the value takes its shortest form, with no padding and no groups.
  EXPECT_EQ(rtl::FormatFloat("", 12.5), "12,5");
  EXPECT_EQ(rtl::FormatFloat("0.00", std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(rtl::FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(rtl::FormatFloat("0.00", std::nan("")), "NAN");
}

// A Currency holds an integer count of ten-thousandths, so rounding starts from exact digits: -50
// is -0.0050, a true half that goes to -0,01, while -49 falls short and becomes an unsigned zero.
TEST(FormatCurr, UsesTheExactFourDecimals) {
  EXPECT_EQ(rtl::FormatCurr("###,###,##0.00", Currency::FromScaled(12345)), "1,23");     // 1.2345
  EXPECT_EQ(rtl::FormatCurr("###,###,##0.00", Currency::FromScaled(-50)), "-0,01");      // -0.0050
  EXPECT_EQ(rtl::FormatCurr("###,###,##0.00", Currency::FromScaled(-49)), "0,00");
  EXPECT_EQ(rtl::FormatCurr("###,###,##0.00", Currency::FromScaled(9223372036854775807)),
            "922.337.203.685.477,58");
  // The lowest value has no positive counterpart in 64 bits, so code that simply negated it to get
  // the digits would overflow.
  EXPECT_EQ(rtl::FormatCurr("###,###,##0.00", Currency::FromScaled(INT64_MIN)),
            "-922.337.203.685.477,58");
  // An empty mask keeps all four decimals for a Currency, unlike the shortest form used for a
  // double.
  EXPECT_EQ(rtl::FormatCurr("", Currency::FromScaled(123400)), "12,3400");
}

TEST(FormatDateTime, MasksOfTheProgram) {
  // Every field has a different value, so a swapped one shows, and all but the year and the
  // milliseconds have one digit, so missing padding shows too: "zzz" gives 045 but "z" gives 45.
  // Within one mask the meaning of "mm" depends on what precedes it: in "mmddhhmmss" the first is
  // the month 03 and the second the minute 07. Overlong runs such as "hhh", "sss" and "yyy" are
  // read as the usual full field.
  const TDateTime t = TDateTime::EncodeDateTime(2024, 3, 5, 9, 7, 4, 45);  // a Tuesday
  struct Case {
    const char* mask;
    const char* expected;
  } const cases[] = {
      {"dd/mm/yyyy", "05/03/2024"},
      {"dd/mm/yyyy hh:nn:ss", "05/03/2024 09:07:04"},
      {"dd/mm/yyyy hh:mm:ss", "05/03/2024 09:07:04"},  // "mm" after an hour is the minute
      {"dd/mm/yyyy hh:mm", "05/03/2024 09:07"},
      {"dd/mm/yyyy hhh:mm:sss", "05/03/2024 09:07:04"},
      {"yyyy-mm-dd", "2024-03-05"},
      {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-05T09:07:04"},
      {"dd/mm/yy", "05/03/24"},
      {"hh:nn", "09:07"},
      {"hh:mm", "09:07"},
      {"hh:nn:ss", "09:07:04"},
      {"mm/yyyy", "03/2024"},
      {"yyyymm", "202403"},
      {"ddmmyyyy", "05032024"},
      {"ddmmyyy", "05032024"},
      {"ddmm", "0503"},
      {"yyyymmddhhnnss", "20240305090704"},
      {"hhnnss", "090704"},
      {"hhnnsszzz", "090704045"},
      {"mmddhhmmss", "0305090704"},
      {"d/m/yy h:n:s z", "5/3/24 9:7:4 45"},
      {"dd 'de' mmmm 'de' yyyy - hh:mm:ss", "05 de março de 2024 - 09:07:04"},
      {"\"Campinas, \"dd\" de \"mmmm\" de \"yyyy", "Campinas, 05 de março de 2024"},
      {"ddd dddd mmm", "ter terça-feira mar"},
      {"DD/MM/YYYY", "05/03/2024"},
      {"c", "05/03/2024 09:07:04"},
      {"t", "09:07"},
      {"tt", "09:07:04"},
      {"ddddd", "05/03/2024"},
      {"dddddd", "terça-feira, 5 de março de 2024"},
      {"'unterminated", "unterminated"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rtl::FormatDateTime(c.mask, t), c.expected) << c.mask;
  // "c" leaves the time out when it is exactly midnight.
  EXPECT_EQ(rtl::FormatDateTime("c", TDateTime::EncodeDate(2024, 3, 5)), "05/03/2024");
  EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy", TDateTime(0)), "30/12/1899");
  // The whole part counts days from 30/12/1899 and the fraction counts forward within the day even
  // for negative values: -1 is 29/12 and .25 is 06:00.
  EXPECT_EQ(rtl::FormatDateTime("dd/mm/yyyy hh:nn", TDateTime(-1.25)), "29/12/1899 06:00");
}

// A mask read once serves a whole column: each value takes the section or the
// optional time part it needs, whatever the values before it took.
TEST(FormatMasks, ReadOnceFormatEveryValueOfAColumn) {
  // One const mask takes both doubles and Currency values. A negative, a zero and another positive
  // follow one another here to show that the section picked for one value does not stick for the
  // next.
  const rtl::TNumberMask money("#,##0.00;(#,##0.00);'zero'");
  EXPECT_EQ(money.Format(1234.5), "1.234,50");
  EXPECT_EQ(money.Format(-3.0), "(3,00)");
  EXPECT_EQ(money.Format(-0.001), "zero");
  EXPECT_EQ(money.Format(Currency::FromScaled(-12345)), "(1,23)");
  EXPECT_EQ(money.Format(987654.321), "987.654,32");
  // A default-built mask behaves like an empty one, with the same difference between double and
  // Currency.
  const rtl::TNumberMask plain;
  EXPECT_EQ(plain.Format(12.5), "12,5");
  EXPECT_EQ(plain.Format(Currency::FromScaled(123400)), "12,3400");
  // The date and time come first and the midnight value second, so a time part remembered from the
  // first call would appear as 00:00:00 in the second.
  const rtl::TDateTimeMask stamp("c");
  EXPECT_EQ(stamp.Format(TDateTime::EncodeDateTime(2024, 3, 5, 9, 7, 4, 0)), "05/03/2024 09:07:04");
  EXPECT_EQ(stamp.Format(TDateTime::EncodeDate(2024, 3, 6)), "06/03/2024");
  // After "hh" the two-letter "mm" is the minute, but "mmmm" remains the month name.
  const rtl::TDateTimeMask named("dddd, hh:mm 'de' mmmm");
  EXPECT_EQ(named.Format(TDateTime::EncodeDateTime(2024, 5, 4, 22, 15, 0, 0)), "sábado, 22:15 de maio");
  EXPECT_EQ(named.Format(TDateTime::EncodeDateTime(2024, 5, 5, 7, 5, 0, 0)), "domingo, 07:05 de maio");
}

TEST(FormatDateTime, MonthAndDayNames) {
  const char* months[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                          "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
  // Months count from 1 and the array from 0.
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(rtl::FormatDateTime("mmmm", TDateTime::EncodeDate(2024, m, 1)), months[m - 1]);
  // Saturday and Sunday are the two ends of a week counted from Sunday, where an index off by one
  // would show.
  EXPECT_EQ(rtl::FormatDateTime("dddd", TDateTime::EncodeDate(2024, 5, 4)), "sábado");
  EXPECT_EQ(rtl::FormatDateTime("ddd", TDateTime::EncodeDate(2024, 5, 5)), "dom");
}

// FloatToStr writes the fewest digits that read back as the same double, so the noise that masks
// round away stays visible here: 0.1 + 0.2 needs all 17 digits.
TEST(NumberTexts, FloatToStrIsShortestAndReadsBack) {
  EXPECT_EQ(rtl::FloatToStr(12.5), "12,5");
  EXPECT_EQ(rtl::FloatToStr(100), "100");
  EXPECT_EQ(rtl::FloatToStr(-0.0), "0");
  EXPECT_EQ(rtl::FloatToStr(0.1 + 0.2), "0,30000000000000004");
  EXPECT_EQ(rtl::FloatToStr(1e20), "1E+20");
  // Exact equality is intended. The list reaches from the smallest denormal, 5e-324, to the
  // largest finite double.
  for (double v : {12.5, 0.1 + 0.2, 1e20, -3.25e-9, 1234567.125, 5e-324, 1.7976931348623157e308})
    EXPECT_EQ(rtl::StrToFloat(rtl::FloatToStr(v)), v) << rtl::FloatToStr(v);
}

// Rounds like the masks but writes no thousands separators; the optional last argument replaces
// the decimal comma.
TEST(NumberTexts, FormatFixed) {
  EXPECT_EQ(rtl::FormatFixed(2.675, 2), "2,68");
  EXPECT_EQ(rtl::FormatFixed(-0.004, 2), "0,00");
  EXPECT_EQ(rtl::FormatFixed(1234567.5, 2, '.'), "1234567.50");
  EXPECT_EQ(rtl::FormatFixed(5, 0), "5");
  EXPECT_EQ(rtl::FormatFixed(-5.5, 0), "-6");
}

// The allocation-free forms against the decimal arithmetic they stand for.
TEST(NumberTexts, AppendFixedAndScaledWriteWhatTheDecimalRoundingGives) {
  // The fixed seed repeats the same values on every run of a build, so a failure can be
  // reproduced.
  std::mt19937_64 random(20240301);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 2.675, 1.13 * 1.5, 0.1 + 0.2, 9.995, -9.995, 999999.9999995,
                                5e-324, 1e-7, 123456789012345.67, 1e15 + 0.5, 1.7976931348623157e308, -1e300};
  // The exponent i % 24 - 8 runs from -8 to 15, which covers values far below the last decimal as
  // well as very long whole parts.
  for (int i = 0; i < 20000; ++i) values.push_back(unit(random) * std::pow(10.0, i % 24 - 8));
  // Values with at most four decimals hit exact halves often: 123450 / 1e4 is 12.345, a tie at two
  // decimals.
  for (int i = 0; i < 2000; ++i) values.push_back(std::round(unit(random) * 1e6) / 1e4);  // money-like
  for (const double v : values) {
    for (int decimals = 0; decimals <= 8; ++decimals) {
      const std::string expected =
          rtl::DecimalNumber::FromDouble(v).Round(decimals, rtl::RoundingRule::HalfAwayFromZero).ToText(',');
      // The leading "x" proves that the function appends and does not overwrite what the string
      // held.
      std::string out = "x";
      rtl::AppendFixed(out, v, decimals);
      // ASSERT stops at the first mismatch; a broken rounding would otherwise print thousands of
      // failures.
      ASSERT_EQ(out, "x" + expected) << v << " " << decimals;
    }
  }
  for (int i = 0; i < 20000; ++i) {
    // The largest magnitude is 10^18, below the 64-bit limit of about 9.22 * 10^18, so the cast
    // cannot overflow.
    const auto scaled = static_cast<std::int64_t>(unit(random) * std::pow(10.0, i % 19));
    // The scale is the number of implied decimals: 12345 at scale 4 is 1.2345. Asking for fewer
    // decimals must round and asking for more must pad with zeros.
    for (const int scale : {0, 2, 4, 6}) {
      for (int decimals = 0; decimals <= 6; ++decimals) {
        const std::string expected = rtl::DecimalNumber::FromScaled(scaled, scale)
                                         .Round(decimals, rtl::RoundingRule::HalfAwayFromZero)
                                         .ToText(',');
        std::string out;
        rtl::AppendScaled(out, scaled, scale, decimals);
        ASSERT_EQ(out, expected) << scaled << " " << scale << " " << decimals;
      }
    }
  }
  std::string out;
  // The random values never get as far as the lowest integer, so it has its own check.
  rtl::AppendScaled(out, std::numeric_limits<std::int64_t>::min(), 4, 2);
  EXPECT_EQ(out, "-922337203685477,58");
}

// A dot is ambiguous and its surroundings decide. "1.234" reads as the group form of 1234, but
// "1.5", "1234.5678" and "0.500" read the dot as a decimal point, because they do not form valid
// groups of three. Once a comma is present, dots can only be groups, so "12.34,5" is refused.
TEST(NumberTexts, TryStrToFloatReadsBrazilianNumbers) {
  struct Case {
    const char* text;
    double expected;
  } const cases[] = {
      {"1234,56", 1234.56}, {"1.234,56", 1234.56}, {"-3", -3},          {"  7 ", 7},
      {"1.234", 1234},      {"1.5", 1.5},          {"1.234.567", 1234567}, {"0.500", 0.5},
      {",5", 0.5},          {"+2,5", 2.5},         {"5,", 5},           {"1,5E3", 1500},
      {"-1.234.567,891", -1234567.891}, {"0,1", 0.1}, {"1234.5678", 1234.5678},
  };
  for (const Case& c : cases) {
    double out = 0;
    ASSERT_TRUE(rtl::TryStrToFloat(c.text, out)) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
  for (const char* bad : {"", " ", "abc", "1,2,3", "12.34,5", "1.2.3", "1,234.5", "--1", "1 234",
                          "-", ",", ".", "1,5E", "R$ 5", "5%", "1e99999", "1E400"}) {
    // The 42 shows that a refused text leaves the output untouched. Numbers too large for a
    // double, such as 1E400, are refused too and do not become infinity.
    double out = 42;
    EXPECT_FALSE(rtl::TryStrToFloat(bad, out)) << bad;
    EXPECT_EQ(out, 42) << bad;
  }
  EXPECT_THROW(rtl::StrToFloat("abc"), std::invalid_argument);
  EXPECT_EQ(rtl::StrToFloatDef("abc", -1), -1);
  EXPECT_EQ(rtl::StrToFloatDef("2,5", -1), 2.5);
}

// Spaces around the number and a single sign are accepted, but not the thousands dots that
// TryStrToFloat takes. The largest 64-bit value passes and the next one is refused.
TEST(NumberTexts, TryStrToInt) {
  long long out = 0;
  EXPECT_TRUE(rtl::TryStrToInt("42", out));
  EXPECT_EQ(out, 42);
  EXPECT_TRUE(rtl::TryStrToInt(" -7 ", out));
  EXPECT_EQ(out, -7);
  EXPECT_TRUE(rtl::TryStrToInt("+3", out));
  EXPECT_EQ(out, 3);
  EXPECT_TRUE(rtl::TryStrToInt("9223372036854775807", out));
  EXPECT_EQ(out, INT64_MAX);
  for (const char* bad : {"9223372036854775808", "1,5", "", "-", "+", "+-1", "12a", "0x10", "1.000"})
    EXPECT_FALSE(rtl::TryStrToInt(bad, out)) << bad;
  EXPECT_THROW(rtl::StrToInt("x"), std::invalid_argument);
  EXPECT_EQ(rtl::StrToIntDef("x", 9), 9);
  EXPECT_EQ(rtl::IntToStr(-123), "-123");
}

TEST(DateTexts, TryStrToDate) {
  // Two-digit years split at 50: 49 is 2049 and 50 is 1950.
  struct Case {
    const char* text;
    int y, m, d;
  } const cases[] = {
      {"01/05/2024", 2024, 5, 1}, {"1/5/2024", 2024, 5, 1}, {"01/05/24", 2024, 5, 1},
      {"01/05/49", 2049, 5, 1},   {"01/05/50", 1950, 5, 1}, {" 01/05/2024 ", 2024, 5, 1},
      {"29/02/2024", 2024, 2, 29}, {"01/01/0001", 1, 1, 1},
  };
  for (const Case& c : cases) {
    TDateTime out;
    ASSERT_TRUE(rtl::TryStrToDate(c.text, out)) << c.text;
    EXPECT_EQ(out, TDateTime::EncodeDate(c.y, c.m, c.d)) << c.text;
  }
  // The whole text must be one real date with slashes: a trailing time, a three-digit year or 31
  // February makes it fail.
  for (const char* bad : {"31/02/2024", "2024-05-01", "01/05/2024 10:00", "01/05", "001/05/2024",
                          "01/05/202", "01/05/20245", "", "aa/bb/cccc", "01-05-2024"}) {
    TDateTime out;
    EXPECT_FALSE(rtl::TryStrToDate(bad, out)) << bad;
  }
  EXPECT_THROW(rtl::StrToDate("31/02/2024"), std::invalid_argument);
}

TEST(DateTexts, TryStrToDateTime) {
  TDateTime out;
  // Seconds and milliseconds are optional, and more than one space may separate date and time.
  ASSERT_TRUE(rtl::TryStrToDateTime("01/05/2024 13:07", out));
  EXPECT_EQ(out, TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 0));
  ASSERT_TRUE(rtl::TryStrToDateTime("01/05/2024  13:07:09", out));
  EXPECT_EQ(out, TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9));
  ASSERT_TRUE(rtl::TryStrToDateTime("01/05/2024 13:07:09.250", out));
  EXPECT_EQ(out, TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9, 250));
  ASSERT_TRUE(rtl::TryStrToDateTime("01/05/2024", out));
  EXPECT_EQ(out, TDateTime::EncodeDate(2024, 5, 1));
  // Before day zero the time must be taken away from the day number: -1 and 06:00 make -1.25.
  // Adding them would give -0.75, which stands for 18:00 on 30/12/1899.
  ASSERT_TRUE(rtl::TryStrToDateTime("29/12/1899 06:00", out));
  EXPECT_EQ(out.Value(), -1.25);
  // Minutes are required as soon as a time is given, and a time without a date is refused.
  for (const char* bad : {"01/05/2024 25:00", "01/05/2024 13", "01/05/2024T13:07",
                          "01/05/2024 13:07:09:01", "01/05/2024 13:60", "13:07"})
    EXPECT_FALSE(rtl::TryStrToDateTime(bad, out)) << bad;
  EXPECT_THROW(rtl::StrToDateTime("x"), std::invalid_argument);
}

TEST(DateTexts, ShortForms) {
  const TDateTime t = TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9);
  EXPECT_EQ(rtl::DateToStr(t), "01/05/2024");
  EXPECT_EQ(rtl::TimeToStr(t), "13:07:09");
  EXPECT_EQ(rtl::DateTimeToStr(t), "01/05/2024 13:07:09");
  // The round trip is exact because t has no milliseconds, which the text would drop.
  EXPECT_EQ(rtl::StrToDateTime(rtl::DateTimeToStr(t)), t);
}

// The machine's locale must never leak into the texts.
TEST(Locale, TextsIgnoreTheProcessLocale) {
  const char* names[] = {"de_DE.UTF-8", "pt_BR.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
  const char* chosen = nullptr;
  // A successful setlocale call already switches the process, so the loop stops at the first
  // installed name.
  for (const char* name : names)
    if (std::setlocale(LC_ALL, name) != nullptr) {
      chosen = name;
      break;
    }
  if (chosen == nullptr) GTEST_SKIP() << "no other locale installed";
  // The C++ library may not know a name that setlocale accepted. The checks then still run under
  // the changed C locale.
  try {
    std::locale::global(std::locale(chosen));
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(rtl::FormatFloat("###,###,##0.00", 1234.5), "1.234,50");
  EXPECT_EQ(rtl::FloatToStr(0.25), "0,25");
  EXPECT_EQ(rtl::StrToFloat("1.234,5"), 1234.5);
  // ToString writes a dot, so a leaked locale with a decimal comma would show here, while the
  // comma texts above could hide it.
  EXPECT_EQ(Currency::FromDouble(1.5).ToString(), "1.5000");
  // Both locales belong to the whole process. A failed EXPECT does not return early, so the reset
  // still runs.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
}

}  // namespace
