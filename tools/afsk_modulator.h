#pragma once

// Bell 202 audio for AX.25 frames, as a 1200-baud packet radio sends them:
// HDLC bits, NRZI-coded (a 0 changes the tone, a 1 keeps it) onto two tones,
// mark 1200 Hz and space 2200 Hz, with continuous phase across every tone
// change. Samples are 16-bit signed at 48 kHz, mono, which makes exactly 40
// samples a bit.

#include <cstdint>
#include <span>
#include <vector>

#include "hdlc_bits.h"

namespace qelta::afsk {

inline constexpr int SampleRate = 48000;
inline constexpr int BaudRate = 1200;
inline constexpr int SamplesPerBit = SampleRate / BaudRate;
inline constexpr double MarkHz = 1200.0;
inline constexpr double SpaceHz = 2200.0;

struct AfskOptions {
  int leadingFlags = 32;  // about 0.2 s for the receiver to settle on the signal
  int trailingFlags = 2;
  double gapSeconds = 0.1;  // silence before each frame and after the last
  // Peak, as a share of full scale. A quarter reads as audio level 50 in
  // Dire Wolf, the level it asks stations to be received at.
  double amplitude = 0.25;
};

class AfskModulator {
 public:
  explicit AfskModulator(const AfskOptions& options = {});

  // One frame: AX.25 bytes from the destination address on, without FCS
  // (a KISS frame without its command byte). Flags, FCS, stuffing and
  // NRZI are added here.
  void AddFrame(std::span<const std::uint8_t> frame);

  // HDLC bits as they are, NRZI-coded onto the tones.
  void AddBits(const Bits& bits);

  void AddSilence(double seconds);

  const std::vector<std::int16_t>& Samples() const { return m_samples; }

  // The samples as raw audio: 16-bit signed little-endian.
  std::vector<std::uint8_t> Pcm() const;

  // Pcm(), then forgets the samples while the tone runs on: for writers of
  // long recordings, a piece at a time.
  std::vector<std::uint8_t> TakePcm();

 private:
  void AddBitPeriod(double hz);

  AfskOptions m_options;
  std::vector<std::int16_t> m_samples;
  double m_phase = 0.0;  // in cycles, 0 to 1
  bool m_mark = true;    // the tone NRZI stands on
};

// Raw audio of the frames in turn, a gap of silence before each and after
// the last.
std::vector<std::uint8_t> ModulateFrames(std::span<const std::vector<std::uint8_t>> frames,
                                         const AfskOptions& options = {});

}  // namespace qelta::afsk
