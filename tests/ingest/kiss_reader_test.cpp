#include "ingest/kiss_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_builder.h"

namespace qelta {
namespace {

using framegen::Bytes;

// What the reader made of the input, frame by frame: the frame's bytes as
// hex, or a marker for a fault or for the end.
std::vector<std::string> Frames(const Bytes& input) {
  MemoryByteSource source(input);
  KissReader reader(source);
  std::vector<std::string> out;
  for (;;) {
    const FrameOutcome outcome = reader.ReadKissFrame();
    if (outcome == FrameOutcome::EndOfInput) break;
    if (outcome == FrameOutcome::CutShort) {
      out.push_back("cut short");
      continue;
    }
    std::string text;
    for (const auto b : reader.Data()) {
      static const char* hex = "0123456789ABCDEF";
      text += hex[b >> 4];
      text += hex[b & 15];
    }
    if (reader.Fault() == FrameFault::DamagedEscape) text += " damaged";
    if (reader.Fault() == FrameFault::TooLong) text += " too long";
    out.push_back(text.empty() ? "empty" : text);
  }
  return out;
}

struct FramingCase {
  const char* name;
  Bytes input;
  std::vector<std::string> frames;
};

TEST(KissReader, FramingTable) {
  const FramingCase cases[] = {
      {"empty input", {}, {}},
      {"no FEND at all", {0x01, 0x02, 0xDB, 0xDC}, {}},
      {"back-to-back FENDs make an empty frame", {0xC0, 0xC0}, {"empty"}},
      {"noise before the first FEND is skipped", {0x41, 0x42, 0xC0, 0x01, 0xC0}, {"01"}},
      {"a closing FEND opens the next frame", {0xC0, 0x01, 0xC0, 0x02, 0xC0, 0x03, 0xC0}, {"01", "02", "03"}},
      {"padding FENDs between frames", {0xC0, 0x01, 0xC0, 0xC0, 0x02, 0xC0}, {"01", "empty", "02"}},
      {"escapes undone in place", {0xC0, 0x00, 0xDB, 0xDC, 0x41, 0xC0}, {"00C041"}},
      {"escaped FESC", {0xC0, 0xDB, 0xDD, 0xC0}, {"DB"}},
      {"TFEND and TFESC alone are plain bytes", {0xC0, 0xDC, 0xDD, 0xC0}, {"DCDD"}},
      {"FESC before another byte damages the frame", {0xC0, 0x01, 0xDB, 0x41, 0x02, 0xC0}, {"014102 damaged"}},
      {"FESC right before the closing FEND", {0xC0, 0x01, 0xDB, 0xC0}, {"01 damaged"}},
      {"a pending escape never reaches the next frame", {0xC0, 0xDB, 0xC0, 0xDC, 0xC0}, {" damaged", "DC"}},
      {"last frame without closing FEND is cut short", {0xC0, 0x01, 0xC0, 0x02, 0x03}, {"01", "cut short"}},
      {"a lone FESC at the end is cut short", {0xC0, 0xDB}, {"cut short"}},
      {"a trailing FEND opens nothing", {0xC0, 0x01, 0xC0}, {"01"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Frames(c.input), c.frames) << c.name;
}

TEST(KissReader, ClosingFendSitsAtFrameLen) {
  const Bytes input = {0xC0, 0x00, 0xDB, 0xDC, 0x41, 0xC0};
  MemoryByteSource source(input);
  KissReader reader(source);
  ASSERT_EQ(reader.ReadKissFrame(), FrameOutcome::Complete);
  EXPECT_EQ(reader.FrameLen(), 4);
  EXPECT_EQ(reader.Buffer().At(1), 0x00);
  EXPECT_EQ(reader.Buffer().At(2), 0xC0);
  EXPECT_EQ(reader.Buffer().At(3), 0x41);
  EXPECT_EQ(reader.Buffer().At(4), 0xC0);
}

TEST(KissReader, LongestFrameFitsAndOneMoreByteIsTooLong) {
  for (const std::size_t length : {511u, 512u, 5000u}) {
    Bytes frame(length, 0x55);
    frame.back() = 0xC0;  // escaped: the last data byte is FESC TFEND
    Bytes input = framegen::KissWrap(frame);
    framegen::Append(input, framegen::KissWrap({0x07}));
    MemoryByteSource source(input);
    KissReader reader(source);
    ASSERT_EQ(reader.ReadKissFrame(), FrameOutcome::Complete);
    EXPECT_EQ(reader.Fault(), length <= 511 ? FrameFault::None : FrameFault::TooLong) << length;
    EXPECT_EQ(reader.Data().size(), std::min<std::size_t>(length, 511));
    // Reading goes on after the long frame's own closing FEND.
    ASSERT_EQ(reader.ReadKissFrame(), FrameOutcome::Complete);
    ASSERT_EQ(reader.ReadKissFrame(), FrameOutcome::Complete);
    EXPECT_EQ(reader.Data().size(), 1u);
    EXPECT_EQ(reader.Data()[0], 0x07);
  }
}

// The reader scans sixteen bytes at a time; an escape or a damaged escape
// at any place in such a word, in frames of every short length and next to
// the end of the frame buffer, must come out as byte-by-byte reading gives.
TEST(KissReader, EscapesAtEveryPlaceInAWord) {
  struct Special {
    Bytes wire;
    const char* data;  // what it decodes to, as hex
    const char* fault;
  };
  const Special specials[] = {{{0xDB, 0xDC}, "C0", ""}, {{0xDB, 0xDD}, "DB", ""}, {{0xDB, 0x41}, "41", " damaged"}};
  for (const std::size_t length : {1u, 15u, 16u, 17u, 31u, 33u, 48u, 495u, 503u, 509u}) {
    for (std::size_t at = 0; at < length; ++at) {
      if (length > 48 && at + 20 < length) continue;  // long frames: only the last words
      for (const auto& special : specials) {
        Bytes wire = {0xC0};
        std::string expected;
        for (std::size_t i = 0; i < length; ++i) {
          if (i == at) {
            framegen::Append(wire, special.wire);
            expected += special.data;
          } else {
            wire.push_back(0x55);
            expected += "55";
          }
        }
        wire.push_back(0xC0);
        framegen::Append(wire, {0x01, 0xC0});
        const std::vector<std::string> frames = {expected + special.fault, "01"};
        ASSERT_EQ(Frames(wire), frames) << "length " << length << ", special at " << at;
      }
    }
  }
}

// Reads through a source that hands out one byte at a time, so every frame
// and every escape straddles a chunk boundary.
class TrickleSource final : public ByteSource {
 public:
  explicit TrickleSource(const Bytes& bytes) : m_bytes(bytes) {}
  std::size_t Read(std::span<std::uint8_t> dst) override {
    if (m_next == m_bytes.size() || dst.empty()) return 0;
    dst[0] = m_bytes[m_next++];
    return 1;
  }

 private:
  const Bytes& m_bytes;
  std::size_t m_next = 0;
};

TEST(KissReader, EscapedFramesRoundTripAcrossReadBoundaries) {
  Bytes input = {0x11, 0x22};
  std::vector<Bytes> frames;
  for (int i = 0; i < 50; ++i) {
    Bytes frame;
    for (int k = 0; k < 3 + i * 7 % 90; ++k) frame.push_back(static_cast<std::uint8_t>(0xBE + (i + k) % 5));
    frames.push_back(frame);
    framegen::Append(input, framegen::KissWrap(frame));
  }
  TrickleSource source(input);
  KissReader reader(source);
  std::uint64_t expectedOffset = 2;
  for (const auto& frame : frames) {
    ASSERT_EQ(reader.ReadKissFrame(), FrameOutcome::Complete);
    if (reader.Data().empty()) {
      ASSERT_EQ(reader.ReadKissFrame(), FrameOutcome::Complete);
    }
    EXPECT_EQ(Bytes(reader.Data().begin(), reader.Data().end()), frame);
    EXPECT_EQ(reader.Fault(), FrameFault::None);
    EXPECT_EQ(reader.FrameOffset(), expectedOffset);
    expectedOffset += framegen::KissEscape(frame).size() + 2;
  }
  EXPECT_EQ(reader.ReadKissFrame(), FrameOutcome::EndOfInput);
}

}  // namespace
}  // namespace qelta
