/*
 * Checks that a KISS decoder fed by pushes gives the same frames however its input is cut.
 * FramesInPieces pushes a piece, takes frames with Next until there are none, and calls Finish
 * once at the end for a frame still open. Describe turns a frame into one line of text, so two
 * runs compare as lists of strings. The one-pass test pins what the frames are, and the cutting
 * test carries that over to other splits.
 */
#include "ingest/kiss_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "awkward_frames.h"
#include "frame_builder.h"

namespace qelta {
namespace {

using framegen::Bytes;

// One frame as the framer gave it: bytes, fault, offset, and whether the
// input ended inside it.
std::string Describe(const KissFramer& framer, bool cutShort) {
  static const char* hex = "0123456789ABCDEF";
  std::string text = std::to_string(framer.FrameOffset()) + ":";
  for (const auto b : framer.Data()) {
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  if (framer.Fault() == FrameFault::DamagedEscape) text += " damaged";
  if (framer.Fault() == FrameFault::TooLong) text += " too long";
  if (cutShort) text += " cut short";
  return text;
}

// The frames of input pushed in pieces that end at the given cuts.
std::vector<std::string> FramesInPieces(const Bytes& input, const std::vector<std::size_t>& cuts) {
  KissFramer framer;
  std::vector<std::string> out;
  std::size_t from = 0;
  auto push = [&](std::size_t to) {
    // Cuts must rise and stay within the input, because to - from is unsigned and would wrap. A
    // cut at 0 or at the end pushes an empty piece, which must change nothing.
    framer.Push(std::span(input).subspan(from, to - from));
    while (framer.Next()) out.push_back(Describe(framer, false));
    from = to;
  };
  for (const std::size_t cut : cuts) push(cut);
  push(input.size());
  if (framer.Finish()) out.push_back(Describe(framer, true));
  // The byte count joins the list, so a run with equal frames but a different count still differs.
  out.push_back("read " + std::to_string(framer.BytesRead()));
  return out;
}

framegen::InfoField InfoWithSpecials() {
  framegen::InfoField info{};
  // The sum keeps its low byte. At i = 22 it is 0xBE + 286 = 0x1DC, cut to 0xDC, the value of
  // TFEND, so the data also holds a TFEND that no FESC precedes.
  for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(0xBE + i * 13);
  // Specials in the first two places and the last give two escapes in a row and one right before
  // the closing FEND.
  info[0] = Fend;
  info[1] = Fesc;
  info[75] = Fesc;
  return info;
}

struct AwkwardLog {
  const char* name;
  Bytes bytes;
};

// Logs whose every byte boundary is worth cutting at: escapes, damaged
// escapes, shared and repeated FENDs, too-long frames, an unfinished end.
std::vector<AwkwardLog> AwkwardLogs() {
  using genlog::AwkwardFrame;
  using genlog::AwkwardKind;
  const auto info = InfoWithSpecials();
  const Bytes beacon = framegen::KissWrap(framegen::BeaconFrame(info));
  std::vector<AwkwardLog> logs;
  auto around = [&](const char* name, const Bytes& middle) {
    Bytes log = genlog::NoiseBeforeFirstFend();
    framegen::Append(log, beacon);
    framegen::Append(log, middle);
    // A good beacon after the awkward part shows whether its faults leak into the next frame.
    framegen::Append(log, beacon);
    logs.push_back({name, log});
  };
  around("another station's call SSID", AwkwardFrame(AwkwardKind::SsidOne, info, 0));
  around("KISS port 1", AwkwardFrame(AwkwardKind::KissPort1, info, 0));
  around("destination not J", AwkwardFrame(AwkwardKind::DestinationNotJ, info, 0));
  around("one byte short", AwkwardFrame(AwkwardKind::ShortBeacon, info, 0));
  around("damaged escape", AwkwardFrame(AwkwardKind::DamagedEscape, info, 0));
  around("512 bytes", AwkwardFrame(AwkwardKind::TooLong, info, 0));
  around("700 bytes", AwkwardFrame(AwkwardKind::TooLong, info, 1));
  around("padding FENDs", {Fend, Fend, Fend});
  around("FESC FESC TFEND, FESC before FEND", {Fend, 0x01, Fesc, Fesc, Tfend, Fend, 0x02, Fesc, Fend});
  around("lone FESC frame", {Fend, Fesc, Fend});
  Bytes shared = beacon;
  shared.pop_back();  // the next frame opens on this frame's closing FEND
  around("shared FEND", shared);
  Bytes cut = beacon;
  framegen::Append(cut, genlog::CutShortBeacon(info));
  logs.push_back({"cut short at the end", cut});
  logs.push_back({"ends on FESC", {Fend, 0x01, Fend, 0x02, Fesc}});
  logs.push_back({"ends on a FEND", {0x41, Fend, 0x01, Fend}});
  logs.push_back({"no FEND at all", {0x41, Fesc, Tfend, 0x42}});
  return logs;
}

TEST(KissFramer, EveryCutGivesTheFramesOfOnePass) {
  for (const auto& log : AwkwardLogs()) {
    const auto whole = FramesInPieces(log.bytes, {});
    for (std::size_t cut = 0; cut <= log.bytes.size(); ++cut) {
      ASSERT_EQ(FramesInPieces(log.bytes, {cut}), whole) << log.name << ", cut at " << cut;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t at = 1; at < log.bytes.size(); ++at) everyByte.push_back(at);
    EXPECT_EQ(FramesInPieces(log.bytes, everyByte), whole) << log.name << ", one byte at a time";
  }
}

TEST(KissFramer, OnePassGivesTheExpectedFrames) {
  // The FENDs are at 1, 5, 6 and 10. The frame from 5 is empty but still given, the one from 6
  // loses its bad FESC and keeps 0x41, and the one from 10 has no closing FEND.
  const Bytes input = {0x41, Fend, 0x01, Fesc, Tfend, Fend, Fend, 0x02, Fesc, 0x41, Fend, 0x03};
  const std::vector<std::string> expected = {"1:01C0", "5:", "6:0241 damaged", "10:03 cut short", "read 12"};
  EXPECT_EQ(FramesInPieces(input, {}), expected);
}

// A lost connection ends the frame it was in; what comes after is new
// input, line noise until its first FEND, at offsets that go on counting.
TEST(KissFramer, InputAfterFinishStartsAfresh) {
  KissFramer framer;
  const Bytes first = {Fend, 0x01, Fend, 0x02, 0x03};
  // The first input took offsets 0 to 4, so 0x04 is at 5 and the FEND that opens the next frame is
  // at 6.
  const Bytes second = {0x04, Fend, 0x05, Fend};
  framer.Push(first);
  ASSERT_TRUE(framer.Next());
  ASSERT_FALSE(framer.Next());
  EXPECT_TRUE(framer.InFrame());
  EXPECT_EQ(framer.OpenFendOffset(), 2u);
  ASSERT_TRUE(framer.Finish());
  EXPECT_EQ(Describe(framer, true), "2:0203 cut short");
  framer.Push(second);
  ASSERT_TRUE(framer.Next());
  EXPECT_EQ(Describe(framer, false), "6:05");
  EXPECT_FALSE(framer.Next());
  // Nothing follows the FEND at 8, so Finish has no cut frame to give.
  EXPECT_FALSE(framer.Finish());
}

}  // namespace
}  // namespace qelta
