/*
 * Pins down exact money arithmetic and the conversions between kinds of value. Amounts are mostly
 * built and compared as scaled integers, so a wrong last digit cannot hide in a floating-point
 * comparison. The Currency tests expect standard exceptions for NaN, overflow and division by
 * zero, while the Variant tests expect a failed conversion to arrive as EVariantError.
 */
#include "platform/rtl/Currency.h"
#include "platform/rtl/DecimalNumber.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <vector>
#include <limits>
#include <stdexcept>

namespace {

using rtl::Currency;
using rtl::TDateTime;
using rtl::Variant;
using rtl::VarType;

// Takes ten-thousandths: C(12345) is 1.2345 and C(1) is the smallest step.
Currency C(std::int64_t scaled) { return Currency::FromScaled(scaled); }

// The written decimal digits decide the rounding: 2.67505 is 26750.5 steps and becomes 26751, and
// the negative value mirrors it. The sum 0.1 + 0.2, slightly above 0.3 in binary, must still give
// 3000.
TEST(Currency, FromDoubleRoundsHalfAwayOnTheDecimalValue) {
  struct Case {
    double value;
    std::int64_t scaled;
  } const cases[] = {
      {2.675, 26750},     {2.67505, 26751},  {-2.67505, -26751}, {0.00005, 1},
      {-0.00005, -1},     {0.00004, 0},      {1234567.89, 12345678900},
      {0.1 + 0.2, 3000},  {922337203685477.0, 9223372036854770000},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency::FromDouble(c.value).Scaled(), c.scaled) << c.value;
  // Scaled, this is 1e19, above the int64 limit of about 9.22e18.
  EXPECT_THROW(Currency::FromDouble(1e15), std::overflow_error);
  EXPECT_THROW(Currency::FromDouble(std::nan("")), std::domain_error);
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::infinity()), std::domain_error);
}

TEST(Currency, FromDoubleAgreesWithTheDecimalFormEverywhere) {
  // The quick rounding of a binary value against the exact one of its
  // decimal form, around half-way points and across magnitudes.
  std::mt19937_64 random(20240501);
  // The generator's seed is fixed, so a failing value turns up again on the next run.
  std::vector<double> valores;
  for (int i = -20000; i <= 20000; ++i) valores.push_back(i * 0.00005);  // every half-way point up to 1
  for (int i = 0; i < 20000; ++i) {
    // Powers run from 10^-10 to 10^11, and the factor below lies between -1 and 1, so the scaled
    // results stay near 10^15 at most and cannot overflow.
    const double magnitude = std::pow(10.0, static_cast<double>(random() % 22) - 10.0);
    valores.push_back((static_cast<double>(random() % 2000001) / 1e6 - 1.0) * magnitude);
    valores.push_back(static_cast<double>(random() % 100000000) / 1e4 + 0.00005);  // money read as REAL
  }
  for (double v : {2.67505, 1.00005, 99999999999.99995, -0.00005, 1e-300, 5e-5 - 1e-20})
    valores.push_back(v);
  // Seventeen significant digits identify a double exactly, so the printed value is enough to
  // reproduce a failure.
  for (double v : valores)
    ASSERT_EQ(Currency::FromDouble(v).Scaled(), rtl::MultiplyScaled(Currency::Scale, v)) << std::setprecision(17) << v;
}

// A lone point is read as the decimal mark, but in "1.234,56" it groups thousands. A fifth decimal
// rounds half away from zero: "-1,23455" is -12345.5 steps and becomes -12346.
TEST(Currency, TryParseReadsStoredAndTypedTexts) {
  struct Case {
    const char* text;
    std::int64_t scaled;
  } const cases[] = {
      {"1234.5", 12345000},   {"-0,10", -1000},      {"1.234,56", 12345600},
      {"12.3400", 123400},    {"1,23456", 12346},    {"-1,23455", -12346},
      {" 7 ", 70000},         {"0", 0},              {"922337203685477.5807", INT64_MAX},
      {"-922337203685477.5808", INT64_MIN},
  };
  for (const Case& c : cases) {
    Currency out;
    ASSERT_TRUE(Currency::TryParse(c.text, out)) << c.text;
    EXPECT_EQ(out.Scaled(), c.scaled) << c.text;
  }
  // The fourth text is one step above INT64_MAX, although the same digits with a minus sign are
  // accepted above.
  for (const char* bad : {"", "abc", "1,2,3", "922337203685477.5808", "99999999999999999999", "1e30"}) {
    // Starts at a recognisable amount to show that a refused text leaves the output untouched.
    Currency out = C(5);
    EXPECT_FALSE(Currency::TryParse(bad, out)) << bad;
    EXPECT_EQ(out, C(5)) << bad;
  }
}

TEST(Currency, StorageTextHasFourDecimalsAndReadsBack) {
  // INT64_MIN has no positive counterpart in 64 bits, so writing it by simply negating the number
  // would overflow.
  for (std::int64_t scaled : {std::int64_t{123400}, std::int64_t{-5000}, std::int64_t{0},
                              std::int64_t{1}, INT64_MAX, INT64_MIN}) {
    const std::string text = C(scaled).ToString();
    Currency back;
    ASSERT_TRUE(Currency::TryParse(text, back)) << text;
    EXPECT_EQ(back.Scaled(), scaled) << text;
  }
  EXPECT_EQ(C(123400).ToString(), "12.3400");
  // The sign has to be kept although the whole part is zero.
  EXPECT_EQ(C(-5000).ToString(), "-0.5000");
  EXPECT_EQ(C(0).ToString(), "0.0000");
  EXPECT_EQ(C(INT64_MIN).ToString(), "-922337203685477.5808");
}

// The result stays in ten-thousandths: at two decimals 1.2345 becomes 12300, while 1.2350 lies
// half-way and becomes 12400. Four decimals change nothing, and asking for five throws.
TEST(Currency, RoundToFewerDecimals) {
  EXPECT_EQ(C(12345).Round(2), C(12300));
  EXPECT_EQ(C(12350).Round(2), C(12400));
  EXPECT_EQ(C(-12350).Round(2), C(-12400));
  EXPECT_EQ(C(-12349).Round(2), C(-12300));
  EXPECT_EQ(C(25000).Round(0), C(30000));
  EXPECT_EQ(C(12345).Round(4), C(12345));
  EXPECT_THROW(C(1).Round(5), std::invalid_argument);
}

TEST(Currency, SumsAndDifferencesBeyondTheRangeThrowAndChangeNothing) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(C(kMax - 1) + C(1), C(kMax));
  EXPECT_EQ(C(kMin + 1) - C(1), C(kMin));
  EXPECT_THROW(C(kMax) + C(1), std::overflow_error);
  EXPECT_THROW(C(kMin) - C(1), std::overflow_error);
  // The exact result is one step below kMin; starting from C(-1) it would still fit.
  EXPECT_THROW(C(-2) - C(kMax), std::overflow_error);
  Currency total = C(kMax);
  // The sum must be checked before it is stored, because total is compared with its old value
  // after both failures.
  EXPECT_THROW(total += C(1), std::overflow_error);
  EXPECT_THROW(total -= C(-1), std::overflow_error);
  EXPECT_EQ(total, C(kMax));
  // The largest whole amount: times 10000 it leaves 5807 steps to spare, too few for another unit.
  EXPECT_EQ(Currency::FromInt(922337203685477), C(9223372036854770000));
  EXPECT_THROW(Currency::FromInt(922337203685478), std::overflow_error);
  EXPECT_THROW(Currency::FromInt(-922337203685478), std::overflow_error);
}

TEST(Currency, ProductsAndQuotientsAreExactThenRounded) {
  EXPECT_EQ(Currency::FromDouble(4.99) * 1.5, C(74850));
  EXPECT_EQ(1.5 * Currency::FromDouble(4.99), C(74850));
  // The exact product is 33333.33 steps, which rounds down.
  EXPECT_EQ(Currency::FromInt(10) * (1.0 / 3.0), C(33333));
  EXPECT_EQ(C(1) * 0.5, C(1));    // 0.00005 away from zero
  EXPECT_EQ(C(-1) * 0.5, C(-1));
  EXPECT_EQ(C(1) * 0.49, C(0));
  EXPECT_EQ(Currency::FromDouble(123456789.12) * 1.0, Currency::FromDouble(123456789.12));
  // A result smaller than half a step becomes zero and is not an error; the division by 1e30 below
  // behaves the same.
  EXPECT_EQ(Currency::FromInt(1000) * 1e-10, C(0));
  EXPECT_EQ(Currency::FromInt(10) / 3.0, C(33333));
  EXPECT_EQ(Currency::FromInt(20) / 3.0, C(66667));
  EXPECT_EQ(Currency::FromInt(-20) / 3.0, C(-66667));
  EXPECT_EQ(Currency::FromInt(1) / -0.001, Currency::FromInt(-1000));
  EXPECT_EQ(Currency::FromInt(1) / 1e-10, Currency::FromInt(10000000000));
  EXPECT_EQ(Currency::FromInt(5) / 1e30, C(0));
  EXPECT_EQ(Currency::FromDouble(5.899) * 40003.0, Currency::FromDouble(235977.697));
  // scaled * 15 leaves 64 bits although the result fits.
  EXPECT_EQ(C(4000000000000000000) * 1.5, C(6000000000000000000));
  EXPECT_EQ(C(6000000000000000000) / 1.5, C(4000000000000000000));
}

TEST(Currency, OverflowAndZeroDivisionAreReported) {
  // The product, 9e15, is about ten times the largest amount.
  EXPECT_THROW(Currency::FromInt(900000000000000) * 10.0, std::overflow_error);
  EXPECT_THROW(C(INT64_MAX) * 1e30, std::overflow_error);
  // A zero divisor is a domain error, whereas the tiny but nonzero one on the next line is an
  // overflow.
  EXPECT_THROW(Currency::FromInt(1) / 0.0, std::domain_error);
  EXPECT_THROW(Currency::FromInt(1) / 1e-300, std::overflow_error);
  EXPECT_THROW(Currency::FromInt(1) * std::nan(""), std::domain_error);
  // Changing the sign gives one step more than INT64_MAX.
  EXPECT_THROW(C(INT64_MIN) / -1.0, std::overflow_error);
}

TEST(Currency, SumsStayExact) {
  Currency sum;
  // Each addend is exactly 1000 steps, so a thousand of them make 1000000 steps, or 100, with none
  // of the drift of adding doubles.
  for (int i = 0; i < 1000; ++i) sum += Currency::FromDouble(0.1);
  EXPECT_EQ(sum, Currency::FromInt(100));
  sum -= Currency::FromInt(100);
  EXPECT_EQ(sum, Currency());
  EXPECT_LT(Currency::FromDouble(-0.01), Currency());
  EXPECT_EQ(-Currency::FromInt(3), Currency::FromInt(-3));
  EXPECT_EQ(Currency::FromInt(3).ToDouble(), 3.0);
}

// Type casts the index of the stored alternative, so these checks fail if VarType and the
// variant's list of types fall out of step.
TEST(Variant, HoldsEachKind) {
  EXPECT_EQ(Variant().Type(), VarType::Null);
  EXPECT_EQ(Variant(nullptr).Type(), VarType::Null);
  EXPECT_EQ(Variant(3).Type(), VarType::Integer);
  EXPECT_EQ(Variant(3L).Type(), VarType::Integer);
  EXPECT_EQ(Variant(3LL).Type(), VarType::Integer);
  EXPECT_EQ(Variant(3u).Type(), VarType::Integer);
  EXPECT_EQ(Variant(std::size_t{3}).Type(), VarType::Integer);
  EXPECT_EQ(Variant(2.5).Type(), VarType::Float);
  EXPECT_EQ(Variant(C(1)).Type(), VarType::Currency);
  // Without its own constructor a literal would become a bool, since that pointer conversion is
  // preferred to building a std::string.
  EXPECT_EQ(Variant("x").Type(), VarType::Text);
  EXPECT_EQ(Variant(std::string("x")).Type(), VarType::Text);
  EXPECT_EQ(Variant(TDateTime(1)).Type(), VarType::DateTime);
  EXPECT_EQ(Variant(true).Type(), VarType::Boolean);
  EXPECT_EQ(Variant(rtl::Blob{1, 2}).Type(), VarType::Blob);
  EXPECT_THROW(Variant{std::numeric_limits<unsigned long long>::max()}, rtl::EVariantError);
  // Get does not convert: it finds the exact stored type or gives a null pointer.
  EXPECT_EQ(*Variant(7).Get<std::int64_t>(), 7);
  EXPECT_EQ(Variant(7).Get<double>(), nullptr);
  EXPECT_EQ(Variant(7), Variant(7LL));
  // Equality compares the kind before the value, so an integer 7 and a float 7.0 differ.
  EXPECT_FALSE(Variant(7) == Variant(7.0));
}

TEST(Variant, NullConvertsToEmptyValues) {
  const Variant v;
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(v.AsInteger(), 0);
  EXPECT_EQ(v.AsFloat(), 0.0);
  EXPECT_EQ(v.AsCurrency(), Currency());
  EXPECT_EQ(v.AsString(), "");
  EXPECT_EQ(v.AsDateTime(), TDateTime());
  EXPECT_FALSE(v.AsBoolean());
  EXPECT_THROW(v.AsBlob(), rtl::EVariantError);
}

TEST(Variant, AsStringUsesTheBrazilianForms) {
  const TDateTime day = TDateTime::EncodeDate(2024, 5, 1);
  struct Case {
    Variant value;
    const char* expected;
  } const cases[] = {
      {Variant(12), "12"},
      {Variant(-12.5), "-12,5"},
      {Variant(C(123400)), "12,34"},
      {Variant(C(120000)), "12"},
      {Variant(C(-5)), "-0,0005"},
      {Variant(day), "01/05/2024"},
      {Variant(TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9)), "01/05/2024 13:07:09"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(rtl::Blob{'a', 'b'}), "ab"},
      {Variant("texto"), "texto"},
  };
  // Amounts lose their trailing zeros, so C(120000) prints "12", and yet C(-5) keeps all four
  // decimals.
  for (const Case& c : cases) EXPECT_EQ(c.value.AsString(), c.expected);
}

TEST(Variant, NumbersFromOtherKinds) {
  EXPECT_EQ(Variant(2.5).AsInteger(), 3);
  EXPECT_EQ(Variant(-2.5).AsInteger(), -3);
  EXPECT_EQ(Variant("42").AsInteger(), 42);
  EXPECT_EQ(Variant("2,5").AsInteger(), 3);
  EXPECT_EQ(Variant(C(25000)).AsInteger(), 3);
  // A date gives its day and drops the time; the plain float 45413.75 would round up to 45414.
  EXPECT_EQ(Variant(TDateTime(45413.75)).AsInteger(), 45413);
  EXPECT_EQ(Variant(true).AsInteger(), 1);
  EXPECT_THROW(Variant(1e30).AsInteger(), rtl::EVariantError);
  EXPECT_THROW(Variant(std::nan("")).AsInteger(), rtl::EVariantError);

  EXPECT_EQ(Variant("1.234,56").AsFloat(), 1234.56);
  EXPECT_EQ(Variant(C(12345)).AsFloat(), 1.2345);
  EXPECT_EQ(Variant(7).AsFloat(), 7.0);
  EXPECT_THROW(Variant("abc").AsFloat(), rtl::EVariantError);
  // An empty text is not a number and raises, unlike null, which gives 0.
  EXPECT_THROW(Variant("").AsFloat(), rtl::EVariantError);
  EXPECT_THROW(Variant(rtl::Blob{}).AsFloat(), rtl::EVariantError);

  EXPECT_EQ(Variant(2.675).AsCurrency(), C(26750));
  EXPECT_EQ(Variant("1.234,56").AsCurrency(), C(12345600));
  EXPECT_EQ(Variant(12).AsCurrency(), Currency::FromInt(12));
  // It is a valid integer, but multiplying it by 10000 would leave 64 bits.
  EXPECT_THROW(Variant(INT64_MAX).AsCurrency(), rtl::EVariantError);
  EXPECT_THROW(Variant(1e20).AsCurrency(), rtl::EVariantError);
  EXPECT_THROW(Variant("x").AsCurrency(), rtl::EVariantError);
}

TEST(Variant, BooleansAndDates) {
  // Case and surrounding spaces do not matter.
  for (const char* yes : {"S", "s", "1", "true", "True", " S "}) EXPECT_TRUE(Variant(yes).AsBoolean()) << yes;
  for (const char* no : {"N", "n", "0", "false", "FALSE"}) EXPECT_FALSE(Variant(no).AsBoolean()) << no;
  EXPECT_THROW(Variant("talvez").AsBoolean(), rtl::EVariantError);
  EXPECT_TRUE(Variant(2).AsBoolean());
  EXPECT_FALSE(Variant(0.0).AsBoolean());

  // Texts are accepted both in the Brazilian order and in the ISO order of the next check.
  EXPECT_EQ(Variant("01/05/2024").AsDateTime(), TDateTime::EncodeDate(2024, 5, 1));
  EXPECT_EQ(Variant("2024-05-01 13:07:09").AsDateTime(),
            TDateTime::EncodeDateTime(2024, 5, 1, 13, 7, 9));
  EXPECT_EQ(Variant(45413.5).AsDateTime().Value(), 45413.5);
  EXPECT_THROW(Variant("ontem").AsDateTime(), rtl::EVariantError);
  // Numbers are read as day counts, but a boolean is refused.
  EXPECT_THROW(Variant(true).AsDateTime(), rtl::EVariantError);

  // The zero byte comes first to show that it does not end the data.
  const rtl::Blob bytes{0, 255, 7};
  EXPECT_EQ(Variant(bytes).AsBlob(), bytes);
  EXPECT_THROW(Variant("x").AsBlob(), rtl::EVariantError);
}

}  // namespace
