// The packet radio modulator, checked bit for bit by a receiver that knows
// the bit timing, and its tones measured from the waveform.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>

#include "afsk_modulator.h"
#include "bit_timed_receiver.h"
#include "frame_builder.h"

namespace qelta::afsk {
namespace {

using framegen::Bytes;
using testing::Deframe;
using testing::NrziDecode;
using testing::Tone;
using testing::Tones;
using testing::WithFcs;

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// An AX.25 frame as a KISS frame carries it, without the command byte.
Bytes Ax25(const Bytes& kissFrame) { return Bytes(kissFrame.begin() + 1, kissFrame.end()); }

// A beacon whose telemetry holds the bytes that need KISS escaping, a flag's
// bit pattern and long runs of ones.
Bytes AwkwardBeacon() {
  framegen::InfoField info{};
  for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(i * 37);
  info[0] = 0xC0;
  info[1] = 0xDB;
  info[2] = HdlcFlag;
  info[3] = 0xFF;
  info[75] = 0xFF;
  return Ax25(framegen::BeaconFrame(info));
}

struct NamedFrame {
  const char* name;
  Bytes frame;
};

std::vector<NamedFrame> Frames() {
  return {
      {"beacon", AwkwardBeacon()},
      {"position report", Ax25(framegen::UiFrame({"APQX01", 0}, {"QX7HB", 9}, Text("!4423.00N/07742.74WO balloon")))},
      {"all ones", Bytes(20, 0xFF)},
      {"flag look-alikes", Bytes(12, HdlcFlag)},
      {"all zeros", Bytes(16, 0x00)},
      {"single byte", Bytes{0x01}},
  };
}

// Sign changes per second, halved: the frequency of a pure tone.
double ZeroCrossingHz(std::span<const std::int16_t> samples) {
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  return crossings / 2.0 / (static_cast<double>(samples.size()) / SampleRate);
}

TEST(FrameCheck, MatchesTheKnownCheckValues) {
  EXPECT_EQ(FrameCheck(Text("123456789")), 0x906E);
  EXPECT_EQ(FrameCheck(Bytes{}), 0x0000);
}

// A receiver runs the check over the frame and its FCS as sent (low byte
// first) and finds the fixed residue of CRC-16/X.25 (0xF0B8, complemented).
TEST(FrameCheck, FrameWithItsFcsLeavesTheResidue) {
  for (const auto& [name, frame] : Frames()) EXPECT_EQ(FrameCheck(WithFcs(frame)), 0x0F47) << name;
}

TEST(HdlcBits, ReceiverGetsEachFrameBackWithItsFcs) {
  for (const auto& [name, frame] : Frames()) {
    Bits bits;
    AppendHdlcBits(bits, frame, 3, 2);
    const auto frames = Deframe(bits);
    ASSERT_EQ(frames.size(), 1u) << name;
    EXPECT_EQ(frames[0], WithFcs(frame)) << name;
  }
}

TEST(HdlcBits, FlagsOnlyAtTheEndsAndNoSixOnesBetween) {
  const std::pair<int, int> flagCounts[] = {{1, 1}, {32, 2}};
  for (const auto& [name, frame] : Frames()) {
    for (const auto& [leading, trailing] : flagCounts) {
      Bits bits;
      AppendHdlcBits(bits, frame, leading, trailing);
      const Bits flag = {0, 1, 1, 1, 1, 1, 1, 0};
      for (int i = 0; i < leading; ++i) EXPECT_TRUE(std::equal(flag.begin(), flag.end(), bits.begin() + 8 * i)) << name;
      for (int i = 1; i <= trailing; ++i) EXPECT_TRUE(std::equal(flag.begin(), flag.end(), bits.end() - 8 * i)) << name;
      int run = 0, longest = 0;
      for (auto b = bits.begin() + 8 * leading; b != bits.end() - 8 * trailing; ++b)
        longest = std::max(longest, run = *b ? run + 1 : 0);
      EXPECT_LE(longest, MaxOnesInFrame) << name;
    }
  }
}

// The line rests on mark; a 0 changes the tone, a 1 keeps it.
TEST(AfskModulator, NrziCodesZeroAsAToneChange) {
  AfskModulator modulator;
  modulator.AddBits({1, 0, 0, 1, 1, 0, 1, 0});
  const std::vector<Tone> expected = {Tone::Mark, Tone::Space, Tone::Mark,  Tone::Mark,
                                      Tone::Mark, Tone::Space, Tone::Space, Tone::Mark};
  EXPECT_EQ(Tones(modulator.Samples()), expected);
  EXPECT_EQ(modulator.Samples().size(), 8u * SamplesPerBit);
}

TEST(AfskModulator, TonesAreBell202) {
  struct Case {
    Bits bits;
    double hz;
  };
  const Case cases[] = {{Bits(240, 1), MarkHz},
                        {[] {
                           Bits b(240, 1);
                           b[0] = 0;
                           return b;
                         }(),
                         SpaceHz}};
  for (const Case& c : cases) {
    AfskModulator modulator;
    modulator.AddBits(c.bits);
    EXPECT_NEAR(ZeroCrossingHz(modulator.Samples()), c.hz, c.hz * 0.005);
  }
}

// A jump in phase at a tone change would show as a step no sine of either
// tone makes between two samples.
TEST(AfskModulator, PhaseRunsOnAcrossToneChanges) {
  AfskOptions options;
  options.amplitude = 0.4;
  AfskModulator modulator(options);
  modulator.AddFrame(AwkwardBeacon());
  const auto& s = modulator.Samples();
  const double peak = options.amplitude * 32767.0;
  const double steepest = peak * 2.0 * std::numbers::pi * SpaceHz / SampleRate + 1.0;
  int largestStep = 0, largest = 0;
  for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
  for (const std::int16_t x : s) largest = std::max(largest, std::abs(static_cast<int>(x)));
  EXPECT_LE(largestStep, steepest);
  EXPECT_NEAR(largest, peak, peak * 0.01);
}

TEST(AfskModulator, ReceiverGetsEveryFrameOfARecordingInOrder) {
  std::vector<Bytes> frames;
  for (const auto& f : Frames()) frames.push_back(f.frame);
  AfskOptions options;
  options.gapSeconds = 0.05;
  const std::vector<std::uint8_t> pcm = ModulateFrames(frames, options);
  std::vector<std::int16_t> samples(pcm.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);

  const std::vector<Tone> tones = Tones(samples);
  const auto received = Deframe(NrziDecode(tones));
  ASSERT_EQ(received.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(received[i], WithFcs(frames[i])) << Frames()[i].name;

  // Silence before each frame and after the last: one run more than frames.
  const auto gapPeriods = static_cast<std::size_t>(options.gapSeconds * BaudRate);
  std::size_t runs = 0;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (tones[i] == Tone::Silence && (i == 0 || tones[i - 1] != Tone::Silence)) {
      ++runs;
      EXPECT_TRUE(std::all_of(tones.begin() + i, tones.begin() + std::min(tones.size(), i + gapPeriods),
                              [](Tone t) { return t == Tone::Silence; }));
    }
  }
  EXPECT_EQ(runs, frames.size() + 1);
  EXPECT_EQ(tones.back(), Tone::Silence);
}

// Audio taken a piece at a time joins up to the audio made in one go, so
// a long recording need not sit in memory.
TEST(AfskModulator, AudioInPiecesEqualsAudioInOneGo) {
  const auto frames = Frames();
  AfskModulator whole, pieces;
  std::vector<std::uint8_t> joined;
  for (const auto& f : frames) {
    for (AfskModulator* m : {&whole, &pieces}) {
      m->AddSilence(0.01);
      m->AddFrame(f.frame);
    }
    const auto piece = pieces.TakePcm();
    joined.insert(joined.end(), piece.begin(), piece.end());
  }
  EXPECT_TRUE(pieces.Samples().empty());
  EXPECT_EQ(joined, whole.Pcm());
  // Little-endian: low byte first.
  const auto& s = whole.Samples();
  const auto pcm = whole.Pcm();
  ASSERT_EQ(pcm.size(), 2 * s.size());
  for (std::size_t i = 0; i < s.size(); i += 97) {
    EXPECT_EQ(pcm[2 * i] | pcm[2 * i + 1] << 8, static_cast<std::uint16_t>(s[i])) << "sample " << i;
  }
}

}  // namespace
}  // namespace qelta::afsk
