#include "format/fixed_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace qelta {
namespace {

struct FixedCase {
  double value;
  const char* text;
};

TEST(FixedForm, RoundsTheExactBinaryValueHalfAwayFromZero) {
  const FixedCase cases[] = {
      {0.0, "0.00"},
      {0.125, "0.13"},
      {0.625, "0.63"},
      {-1.875, "-1.88"},
      {2.675, "2.67"},  // 2.67499999... in binary: below the half
      {1.005, "1.00"},
      {0.005, "0.01"},
      {-0.001, "-0.00"},
      {-2.5, "-2.50"},
      {-2.2032, "-2.20"},
      {26.1365, "26.14"},
      {3962.8, "3962.80"},
      {0.375, "0.38"},
      {-0.375, "-0.38"},
      {1.5, "1.50"},
      {0.994999999999, "0.99"},
      {0.995, "0.99"},  // 0.99499999...
      {9.995, "9.99"},
      {99.995, "100.00"},  // 99.9950000000000045...
      {2147483647.5, "2147483647.50"},
      {1e15, "1000000000000000.00"},
      {123456789012.345, "123456789012.35"},
      {-0.0, "0.00"},
      {5e-324, "0.00"},
      {0.0049999999999999, "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedForm(c.value, '.'), c.text) << ExactDecimal(c.value);
    EXPECT_EQ(FixedFormExact(c.value, '.'), c.text) << ExactDecimal(c.value);
  }
}

TEST(FixedForm, UsesTheGivenDecimalSeparatorAndNoGrouping) {
  EXPECT_EQ(FixedForm(26.1365, ','), "26,14");
  EXPECT_EQ(FixedForm(3962.8, ','), "3962,80");
  EXPECT_EQ(FixedForm(-1234567.891, ','), "-1234567,89");
  EXPECT_EQ(FixedFormExact(1e20, ','), "100000000000000000000,00");
}

TEST(FixedForm, ExactDecimalIsTheFullBinaryValue) {
  EXPECT_EQ(ExactDecimal(0.1), "0.1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(ExactDecimal(2.675), "2.67499999999999982236431605997495353221893310546875");
  EXPECT_EQ(ExactDecimal(-0.625), "-0.625");
  EXPECT_EQ(ExactDecimal(1e22), "10000000000000000000000");
  EXPECT_EQ(ExactDecimal(0.0), "0");
}

TEST(FixedForm, LargestValuesStayExact) {
  const double max = std::numeric_limits<double>::max();
  const std::string text = FixedForm(max, '.');
  EXPECT_EQ(text.size(), 309u + 3u);
  EXPECT_EQ(text.substr(0, 6), "179769");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
  EXPECT_LE(FixedForm(-max, '.').size(), MaxFixedLength);
  EXPECT_EQ(FixedForm(std::nan(""), '.'), "NaN");
}

// The fast routine must agree with the exact expansion everywhere, above
// all next to the halves where a rounded product would mislead it.
TEST(FixedForm, FastPathAgreesWithExactPath) {
  std::mt19937_64 rng(20091005);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto check = [](double v) { ASSERT_EQ(FixedForm(v, '.'), FixedFormExact(v, '.')) << ExactDecimal(v); };
  for (int i = 0; i < 20000; ++i) {
    const double magnitude = std::pow(10.0, unit(rng) * 14.0 - 3.0);
    const double v = (rng() & 1 ? -1 : 1) * unit(rng) * magnitude;
    check(v);
  }
  // Halves of the last place and their neighbours.
  for (std::int64_t k = -40000; k <= 40000; k += 7) {
    const double tie = (static_cast<double>(k) + 0.5) / 100.0;
    check(tie);
    check(std::nextafter(tie, 0.0));
    check(std::nextafter(tie, 1e300));
    const double eighth = static_cast<double>(k) / 8.0;
    check(eighth);
  }
  for (double big : {1099511627775.995, 1099511627776.005, 549755813887.125, 1e12 + 0.005}) check(big);
}

TEST(FixedForm, WriteFixedReturnsTheEndOfTheText) {
  char buffer[MaxFixedLength + 1];
  std::memset(buffer, 'x', sizeof buffer);
  char* end = WriteFixed(-12.345, '.', buffer);
  EXPECT_EQ(std::string(buffer, end), "-12.35");
  EXPECT_EQ(*end, 'x');
}

// Whole parts of every length, across the branches of the digit writer and
// the rounding carries into an extra digit.
TEST(FixedForm, EveryLengthOfWholePart) {
  for (int digits = 1; digits <= 13; ++digits) {
    const double top = std::pow(10.0, digits);
    for (double v : {top / 10, top - 1, top - 0.01, top - 0.005, top - 0.004, top / 3, (top - 1) / 10 + 0.5}) {
      EXPECT_EQ(FixedForm(v, '.'), FixedFormExact(v, '.')) << ExactDecimal(v);
      EXPECT_EQ(FixedForm(-v, '.'), FixedFormExact(-v, '.')) << ExactDecimal(v);
    }
  }
  EXPECT_EQ(FixedForm(999999.996, '.'), "1000000.00");
  EXPECT_EQ(FixedForm(100000000.0, '.'), "100000000.00");
}

// The CSV writes a record's values in one call, each followed by ';'.
TEST(FixedForm, FieldsAreEachFollowedByTheFieldEnd) {
  const double values[] = {0.0, -0.001, 26.1365, 2147483647.5, 0.625};
  char buffer[5 * (MaxFixedLength + 1)];
  char* end = WriteFixedFields(values, ',', ';', buffer);
  EXPECT_EQ(std::string(buffer, end), "0,00;-0,00;26,14;2147483647,50;0,63;");
}

}  // namespace
}  // namespace qelta

namespace qelta {
namespace {

struct DecimalsCase {
  double value;
  int decimals;
  const char* text;
};

// The same rounding with another number of decimals, as a station's
// coordinates are written.
TEST(FixedDecimals, RoundsTheExactBinaryValueHalfAwayFromZeroAtAnyPlace) {
  const DecimalsCase cases[] = {
      {139.76, 4, "139.7600"},                             // 139.75999999... in binary
      {0.03125, 4, "0.0313"},                              // an exact half
      {-0.03125, 4, "-0.0313"}, {12.34565, 4, "12.3456"},  // just below the half in binary
      {1.00005, 4, "1.0001"},                              // just above it
      {0.99996, 4, "1.0000"},                              // the carry runs into the whole part
      {180.0, 4, "180.0000"},   {0.0, 4, "0.0000"},       {2.675, 2, "2.67"}, {0.25, 1, "0.3"},
  };
  for (const DecimalsCase& c : cases) {
    EXPECT_EQ(FixedDecimals(c.value, c.decimals, '.'), c.text) << c.value << " to " << c.decimals;
  }
  EXPECT_EQ(FixedDecimals(35.68, 4, ','), "35,6800");
}

}  // namespace
}  // namespace qelta
