/*
 * Checks the decision whether an unescaped KISS frame is a beacon to take, and the text shown
 * about it. ClassifyFrame gets the frame's bytes together with the framer's fault, since the bytes
 * alone can't tell that an escape was damaged or that the end was dropped. SourceCall and Describe
 * then put the sender and the verdict into words.
 */
#include "ingest/beacon_check.h"

#include <gtest/gtest.h>

#include "frame_builder.h"

namespace qelta {
namespace {

using framegen::Bytes;

Bytes Info76() { return Bytes(76, 0x00); }

struct VerdictCase {
  const char* name;
  Bytes frame;
  FrameFault fault;
  FrameVerdict verdict;
};

TEST(BeaconCheck, EachReasonForNotTakingAFrame) {
  const framegen::Address sat{"JQ1YGU", 0};
  const framegen::Address dest{"JBEACN", 0};
  // 17 bytes stand before the info field: the KISS command, two 7-byte addresses, control and PID.
  // So 75 info bytes give 92 and 76 give 93, the shortest frame taken here as a beacon.
  Bytes shortBeacon = framegen::UiFrame(dest, sat, Bytes(75, 0x00));  // 92 bytes
  Bytes lowBitsSet = framegen::UiFrame(dest, sat, Info76());
  // Byte 0 is the KISS command and bytes 1 to 7 are the destination, so the source call is at
  // indexes 8 to 13, each character shifted left by one bit.
  for (int p = 9; p <= 14; ++p) lowBitsSet[static_cast<std::size_t>(p - 1)] |= 0x01;  // bit 0 carries no character
  lowBitsSet[14] |= 0xE1;  // C bit, reserved bits and the end-of-address bit are not the SSID
  // The damaged escape case carries the same bytes as the good beacon, so its verdict rests on the
  // fault alone.
  const VerdictCase cases[] = {
      {"beacon", framegen::UiFrame(dest, sat, Info76()), FrameFault::None, FrameVerdict::Beacon},
      {"address bits outside the call and SSID are ignored", lowBitsSet, FrameFault::None, FrameVerdict::Beacon},
      {"longer info field", framegen::UiFrame(dest, sat, Bytes(200, 0x01)), FrameFault::None, FrameVerdict::Beacon},
      {"another station", framegen::UiFrame(dest, {"JQ1YGV", 0}, Info76()), FrameFault::None,
       FrameVerdict::AnotherStation},
      {"lower case call", framegen::UiFrame(dest, {"jq1ygu", 0}, Info76()), FrameFault::None,
       FrameVerdict::AnotherStation},
      {"shorter call", framegen::UiFrame(dest, {"JQ1YG", 0}, Info76()), FrameFault::None, FrameVerdict::AnotherStation},
      {"SSID 1", framegen::UiFrame(dest, {"JQ1YGU", 1}, Info76()), FrameFault::None, FrameVerdict::SsidNotZero},
      {"SSID 15", framegen::UiFrame(dest, {"JQ1YGU", 15}, Info76()), FrameFault::None, FrameVerdict::SsidNotZero},
      {"KISS port 1", framegen::UiFrame(dest, sat, Info76(), 0x10), FrameFault::None, FrameVerdict::NotPort0},
      {"destination not J", framegen::UiFrame({"APRS", 0}, sat, Info76()), FrameFault::None,
       FrameVerdict::DestinationNotJ},
      {"92 bytes", shortBeacon, FrameFault::None, FrameVerdict::TooShort},
      {"no address", Bytes{0x00, 0x94, 0x01}, FrameFault::None, FrameVerdict::TooShort},
      {"empty frame", Bytes{}, FrameFault::None, FrameVerdict::TooShort},
      {"damaged escape", framegen::UiFrame(dest, sat, Info76()), FrameFault::DamagedEscape,
       FrameVerdict::DamagedEscape},
      {"too long", framegen::UiFrame(dest, sat, Bytes(494, 0x00)), FrameFault::TooLong, FrameVerdict::TooLong},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyFrame(c.frame, c.fault), c.verdict) << c.name;
  EXPECT_EQ(shortBeacon.size(), 92u);
}

TEST(BeaconCheck, SourceCallInCallSignForm) {
  const framegen::Address dest{"JBEACN", 0};
  EXPECT_EQ(SourceCall(framegen::UiFrame(dest, {"JQ1YGU", 0}, {})), "JQ1YGU");
  EXPECT_EQ(SourceCall(framegen::UiFrame(dest, {"JQ1YGU", 1}, {})), "JQ1YGU-1");
  EXPECT_EQ(SourceCall(framegen::UiFrame(dest, {"N0CALL", 12}, {})), "N0CALL-12");
  EXPECT_EQ(SourceCall(framegen::UiFrame(dest, {" AB", 0}, {})), "AB");  // only blanks are trimmed
  Bytes withNul = framegen::UiFrame(dest, {"AB", 0}, {});
  // Index 10 is the third character of the call, a blank until now. The blanks after the NUL are
  // trimmed but the NUL stays, so the expected string needs its length given: a plain literal
  // would end at "AB".
  withNul[10] = 0x00;
  EXPECT_EQ(SourceCall(withNul), std::string("AB\0", 3));
}

TEST(BeaconCheck, VerdictsHaveWordsForTheUser) {
  EXPECT_EQ(Describe(FrameVerdict::AnotherStation), "another station");
  EXPECT_EQ(Describe(FrameVerdict::SsidNotZero), "SSID not 0");
  EXPECT_EQ(Describe(FrameVerdict::CutShort), "cut short by the end of the file");
}

}  // namespace
}  // namespace qelta
