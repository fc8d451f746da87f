/*
 * Compares numbers turned into display text with literal strings. Rounding runs through most of
 * it: integer text and time text both go to whole numbers first, with halves to even, and
 * DisplayText picks among the forms by a channel's kind.
 */
#include "format/value_forms.h"

#include "format/decimal_separator.h"

#include <gtest/gtest.h>

namespace qelta {
namespace {

TEST(ValueForms, ByteToBitsIsAlwaysEightDigitsMostSignificantFirst) {
  EXPECT_EQ(ByteToBits(147), "10010011");
  EXPECT_EQ(ByteToBits(0), "00000000");
  EXPECT_EQ(ByteToBits(1), "00000001");
  EXPECT_EQ(ByteToBits(255), "11111111");
}

TEST(ValueForms, HexIsUpperCaseWithoutLeadingZeros) {
  EXPECT_EQ(HexForm(4660), "1234");
  EXPECT_EQ(HexForm(255), "FF");
  EXPECT_EQ(HexForm(0), "0");
  EXPECT_EQ(HexForm(65535), "FFFF");
  // 2^63 and 3 * 2^64 are exact as doubles but too large for a signed and an unsigned 64-bit
  // integer, so the digits can't come from a plain cast. 3 * 2^64 is a 3 and sixteen zeros.
  EXPECT_EQ(HexForm(9223372036854775808.0), "8000000000000000");
  EXPECT_EQ(HexForm(18446744073709551616.0 * 3), "30000000000000000");
}

TEST(ValueForms, IntegerRoundsHalvesToEven) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.5, "2"},
      {2.5, "2"},
      {3.5, "4"},
      {0.5, "0"},
      {-0.5, "0"},
      {-1.5, "-2"},
      {-2.5, "-2"},
      {2.4, "2"},
      {2.6, "3"},
      {0, "0"},
      {65535, "65535"},
      // Beyond the 32-bit range: the exact whole number, not an overflow.
      {2147483647.5, "2147483648"},
      {2147483646.5, "2147483646"},
      {4294967296.0, "4294967296"},
      {1e20, "100000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerForm(c.value), c.text) << c.value;
  // -0.0 equals 0.0 in this comparison, so either sign passes; the "0" expected for -0.5 above is
  // what rules out "-0".
  EXPECT_EQ(RoundHalfEven(-0.4), 0.0);
}

TEST(ValueForms, SatelliteTimeAsDaysAndClock) {
  // 200000 s less 2 * 86400 leaves 27200 s, which is 7 h and 2000 s, or 33 min 20 s.
  EXPECT_EQ(FormatSatTime(200000), "2d 07:33:20");
  EXPECT_EQ(FormatSatTime(59), "0d 00:00:59");
  EXPECT_EQ(FormatSatTime(86400), "1d 00:00:00");
  EXPECT_EQ(FormatSatTime(0), "0d 00:00:00");
  EXPECT_EQ(FormatSatTime(86399), "0d 23:59:59");
  // A counter of 3 half seconds is 1.5 s, shown as 2.
  EXPECT_EQ(SatTimeText(1.5), "0d 00:00:02");
  // The largest counter: 15 characters, more than can be typed into the box.
  EXPECT_EQ(SatTimeText(2147483647.5), "24855d 03:14:08");
}

TEST(ValueForms, DisplayTextFollowsTheChannelsKind) {
  EXPECT_EQ(DisplayText(147, DisplayKind::Bits, '.'), "10010011");
  EXPECT_EQ(DisplayText(4660, DisplayKind::Hex, '.'), "1234");
  // The time kind gives rounded seconds here, not the day and clock text of SatTimeText.
  EXPECT_EQ(DisplayText(1.5, DisplayKind::Time, '.'), "2");
  EXPECT_EQ(DisplayText(7, DisplayKind::Integer, '.'), "7");
  EXPECT_EQ(DisplayText(26.1365, DisplayKind::Fixed, ','), "26,14");
}

TEST(ValueForms, DecimalSeparatorIsOnePrintableAsciiCharacter) {
  EXPECT_EQ(DecimalSeparatorFor("."), '.');
  EXPECT_EQ(DecimalSeparatorFor(","), ',');
  EXPECT_EQ(DecimalSeparatorFor("\xD9\xAB"), '.');  // Arabic decimal separator: not 8-bit text
  EXPECT_EQ(DecimalSeparatorFor(""), '.');
  EXPECT_EQ(DecimalSeparatorFor(" "), '.');
}

}  // namespace
}  // namespace qelta
