#include "platform/rtl/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/rtl/DecimalNumber.h"

namespace {

struct RoundCase {
  double value;
  int decimals;
  double expected;
};

// Results are compared exactly: each must be the double nearest the decimal.
TEST(RoundTo, HalfAwayFromZeroOnTheDecimalValue) {
  const RoundCase cases[] = {
      {2.675, 2, 2.68},      // binary image 2.67499999...
      {1.005, 2, 1.01},      // binary image 1.00499999...
      {-2.675, 2, -2.68},
      {0.125, 2, 0.13},
      {-0.125, 2, -0.13},
      {1.2345, 3, 1.235},
      {1.13 * 1.5, 2, 1.70},  // 1.6949999999999998 after the product
      {1.19 * 2.5, 2, 2.98},  // 2.9749999999999996
      {0.1 + 0.2, 2, 0.3},
      {1234.5, 0, 1235},
      {-0.5, 0, -1},
      {0.4999, 0, 0},
      {999.995, 2, 1000},
      {1250, -2, 1300},
      {1249, -2, 1200},
      {0.000123456, 5, 0.00012},
      {1e20, 2, 1e20},
      {1234567890123456.0, 2, 1234567890123456.0},  // more digits than the noise cut
      {18, 2, 18},  // whole numbers stand as they are
      {-7, 3, -7},
      {999999999999999.0, 2, 999999999999999.0},
  };
  for (const RoundCase& c : cases)
    EXPECT_EQ(rtl::RoundTo(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(RoundTo, ZeroResultsHaveNoSign) {
  EXPECT_FALSE(std::signbit(rtl::RoundTo(-0.004, 2)));
  EXPECT_FALSE(std::signbit(rtl::TruncTo(-0.009, 2)));
  EXPECT_EQ(rtl::RoundCents(-0.004), 0.0);
}

TEST(RoundTo, NonFiniteValuesPassThrough) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(rtl::RoundTo(inf, 2), inf);
  EXPECT_EQ(rtl::RoundABNT(-inf, 2), -inf);
  EXPECT_TRUE(std::isnan(rtl::RoundTo(std::nan(""), 2)));
}

TEST(RoundABNT, FiveFollowedByZerosRoundsToEven) {
  const RoundCase cases[] = {
      {2.665, 2, 2.66},   // kept digit even: stays
      {2.675, 2, 2.68},   // kept digit odd: goes up
      {2.6651, 2, 2.67},  // something after the 5: ordinary rule
      {2.6649, 2, 2.66},
      {0.5, 0, 0},
      {1.5, 0, 2},
      {2.5, 0, 2},
      {-2.5, 0, -2},
      {-2.675, 2, -2.68},
      {1.005, 2, 1.0},
      {1.015, 2, 1.02},
      {12.34, 2, 12.34},
  };
  for (const RoundCase& c : cases)
    EXPECT_EQ(rtl::RoundABNT(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(TruncTo, DropsDigitsTowardZeroWithoutBinaryLoss) {
  const RoundCase cases[] = {
      {1.239, 2, 1.23},
      {-1.239, 2, -1.23},
      {1.23, 2, 1.23},   // 1.23 * 100 is 122.99999... in binary
      {0.29, 2, 0.29},
      {2.3, 1, 2.3},
      {4.35 * 100, 0, 435},  // 434.99999999999994
      {9.999, 0, 9},
  };
  for (const RoundCase& c : cases)
    EXPECT_EQ(rtl::TruncTo(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

// The decimal rounding of every value, to the last bit: amounts, rates and
// their products as the tax files compute them, values a hair from a tie and
// from a whole number, on both sides of zero and of the sizes where the
// usual amounts stop.
TEST(RoundTo, EveryValueRoundsAsItsDecimal) {
  std::mt19937_64 random(20261218);
  std::vector<double> values = {0.005, 0.015, 0.125, 2.675, 1.005, 4.35, 0.29, 1.13 * 1.5, 99999.995, 99999.994,
                                999999.995, 0.000049999, 0.00005, 12345.67891, 1e-9, 5e-7};
  for (int i = 0; i < 20000; ++i) {
    const double cents = static_cast<double>(static_cast<std::int64_t>(random() % 20000000) - 10000000) / 100.0;
    const double rate = static_cast<double>(random() % 3000) / 100.0;
    values.push_back(cents * rate / 100.0);
    values.push_back(cents / static_cast<double>(1 + random() % 997));
    values.push_back(std::nextafter(cents + 0.005, 0.0) * (i % 2 ? 1 : -1));
    values.push_back(std::nextafter(cents + 0.00005, 1e9));
  }
  for (const double v : values) {
    if (v == 0) continue;  // passes through as it is
    for (int decimals = 0; decimals <= 5; ++decimals) {
      const rtl::DecimalNumber d = rtl::DecimalNumber::FromDouble(v);
      const double away = d.Round(decimals, rtl::RoundingRule::HalfAwayFromZero).ToDouble();
      const double even = d.Round(decimals, rtl::RoundingRule::HalfEven).ToDouble();
      const double trunc = d.Round(decimals, rtl::RoundingRule::TowardZero).ToDouble();
      const auto same = [](double a, double b) { return a == b && std::signbit(a) == std::signbit(b); };
      ASSERT_TRUE(same(rtl::RoundTo(v, decimals), away)) << std::hexfloat << v << " to " << decimals;
      ASSERT_TRUE(same(rtl::RoundABNT(v, decimals), even)) << std::hexfloat << v << " to " << decimals;
      ASSERT_TRUE(same(rtl::TruncTo(v, decimals), trunc)) << std::hexfloat << v << " to " << decimals;
    }
  }
}

}  // namespace
