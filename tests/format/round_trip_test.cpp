/*
 * Checks that a double's text is the shortest one that reads back to the same value. A table fixes
 * the exact form, and random bit patterns then go through RoundTripForm and ReadBack.
 */
#include "format/round_trip.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>

namespace qelta {
namespace {

// strtod follows the locale's decimal separator, so this is used only while the "C" numeric locale
// is in force.
double ReadBack(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(RoundTripForm, ShortestTextTable) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {100.0, "100"},
      {-273.15, "-273.15"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789012345680.0, "123456789012345680"},
      {1e21, "1e+21"},
      {1e-7, "1e-07"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-std::numeric_limits<double>::min(), "-2.2250738585072014e-308"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundTripForm(c.value), c.text);
    EXPECT_LE(RoundTripForm(c.value).size(), MaxRoundTripLength);
  }
}

// Any double, read back, is the same bits; a locale with a decimal comma
// changes nothing.
TEST(RoundTripForm, ReadsBackToTheSameBits) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 100'000; ++i) {
    // Raw 64-bit patterns reach subnormals, infinities and both signs, which a uniform range would
    // hardly touch. NaN is skipped because its text does not carry its payload bits.
    const double value = std::bit_cast<double>(random());
    if (std::isnan(value)) continue;
    const std::string text = RoundTripForm(value);
    // Bits are compared because == would accept 0 for -0.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(ReadBack(text)), std::bit_cast<std::uint64_t>(value)) << text;
  }
  // The result is null where this locale is not installed, and the check is then passed over.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    EXPECT_EQ(RoundTripForm(2.5), "2.5");
    std::setlocale(LC_NUMERIC, "C");
  }
}

}  // namespace
}  // namespace qelta
