#pragma once

// A receiver for audio whose bit timing is known: one tone decision per bit
// period (Goertzel power at the two tones), NRZI undone, and HDLC frames
// taken from between flags with the stuffed zeros removed. No clock
// recovery, no filters: only what checks the modulator bit for bit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "afsk_modulator.h"

namespace qelta::afsk::testing {

enum class Tone { Silence, Mark, Space };

inline double GoertzelPower(std::span<const std::int16_t> window, double hz) {
  const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / SampleRate);
  double s1 = 0.0, s2 = 0.0;
  for (const std::int16_t x : window) {
    const double s = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The tone of each whole bit period from the first sample on.
inline std::vector<Tone> Tones(std::span<const std::int16_t> samples) {
  std::vector<Tone> tones;
  for (std::size_t at = 0; at + SamplesPerBit <= samples.size(); at += SamplesPerBit) {
    const auto window = samples.subspan(at, SamplesPerBit);
    const bool silent = std::all_of(window.begin(), window.end(), [](std::int16_t s) { return s == 0; });
    tones.push_back(silent                                                           ? Tone::Silence
                    : GoertzelPower(window, MarkHz) > GoertzelPower(window, SpaceHz) ? Tone::Mark
                                                                                     : Tone::Space);
  }
  return tones;
}

// A bit for every tone after the first of a burst: 1 where the tone stays,
// 0 where it changes. firstReference stands for the tone before the first.
inline Bits NrziDecode(const std::vector<Tone>& tones, Tone firstReference = Tone::Silence) {
  Bits bits;
  Tone previous = firstReference;
  for (const Tone t : tones) {
    if (t != Tone::Silence && previous != Tone::Silence) bits.push_back(t == previous ? 1 : 0);
    previous = t;
  }
  return bits;
}

// Bytes from bits, least significant bit first.
inline std::vector<std::uint8_t> Pack(const Bits& bits) {
  std::vector<std::uint8_t> bytes(bits.size() / 8, 0);
  for (std::size_t i = 0; i < bytes.size() * 8; ++i) bytes[i / 8] |= static_cast<std::uint8_t>(bits[i] << (i % 8));
  return bytes;
}

// Every frame between two flags, unstuffed, FCS bytes included; frames of
// fewer than three bytes or a bit count that is no whole number of bytes
// are dropped, as a receiver drops them.
inline std::vector<std::vector<std::uint8_t>> Deframe(const Bits& bits) {
  constexpr std::size_t FlagHead = 7;  // a flag's bits that are collected before it is recognised
  std::vector<std::vector<std::uint8_t>> frames;
  Bits current;
  std::uint8_t last8 = 0;  // the last eight bits, in the order a byte is sent
  bool open = false;
  int ones = 0;
  for (const std::uint8_t bit : bits) {
    last8 = static_cast<std::uint8_t>((last8 >> 1) | (bit << 7));
    if (last8 == HdlcFlag) {
      if (open && current.size() >= FlagHead) {
        current.resize(current.size() - FlagHead);
        if (current.size() % 8 == 0 && current.size() >= 24) frames.push_back(Pack(current));
      }
      current.clear();
      open = true;
      ones = 0;
      continue;
    }
    if (!open) continue;
    if (ones == MaxOnesInFrame) {
      ones = 0;
      if (bit == 0) continue;  // stuffed
    }
    current.push_back(bit);
    ones = bit ? ones + 1 : 0;
  }
  return frames;
}

// The frame with its FCS as it is sent, low byte first.
inline std::vector<std::uint8_t> WithFcs(std::span<const std::uint8_t> frame) {
  std::vector<std::uint8_t> out(frame.begin(), frame.end());
  const std::uint16_t fcs = FrameCheck(frame);
  out.push_back(static_cast<std::uint8_t>(fcs & 0xFF));
  out.push_back(static_cast<std::uint8_t>(fcs >> 8));
  return out;
}

}  // namespace qelta::afsk::testing
