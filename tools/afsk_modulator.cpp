/*
 * Turns frames into 16-bit audio samples: a frame becomes HDLC bits, each bit a stretch of one of
 * two tones, and the samples collect until they are taken as bytes. Tone and phase live in the
 * modulator and outlast both frames and TakePcm, so audio taken in pieces joins without a break.
 */
#include "afsk_modulator.h"

#include <cmath>
#include <numbers>

namespace qelta::afsk {
namespace {

constexpr double FullScale = 32767.0;

}  // namespace

AfskModulator::AfskModulator(const AfskOptions& options) : m_options(options) {}

void AfskModulator::AddFrame(std::span<const std::uint8_t> frame) {
  Bits bits;
  AppendHdlcBits(bits, frame, m_options.leadingFlags, m_options.trailingFlags);
  AddBits(bits);
}

void AfskModulator::AddBits(const Bits& bits) {
  m_samples.reserve(m_samples.size() + bits.size() * SamplesPerBit);
  for (const std::uint8_t bit : bits) {
    // A 0 switches the tone and a 1 keeps it: from mark, the bits 1 0 0 1 sound as mark, space,
    // mark, mark.
    if (bit == 0) m_mark = !m_mark;
    AddBitPeriod(m_mark ? MarkHz : SpaceHz);
  }
}

// The phase runs on from the previous bit, so a tone change makes no step in
// the waveform; a step would splatter energy across the band.
void AfskModulator::AddBitPeriod(double hz) {
  const double peak = m_options.amplitude * FullScale;
  for (int i = 0; i < SamplesPerBit; ++i) {
    m_samples.push_back(static_cast<std::int16_t>(std::lround(peak * std::sin(2.0 * std::numbers::pi * m_phase))));
    m_phase += hz / SampleRate;
    // Phase counts in cycles; keeping only the fraction leaves the sine unchanged and stops
    // precision fading over long audio.
    m_phase -= std::floor(m_phase);
  }
}

void AfskModulator::AddSilence(double seconds) {
  m_samples.insert(m_samples.end(), static_cast<std::size_t>(std::lround(seconds * SampleRate)), 0);
}

std::vector<std::uint8_t> AfskModulator::Pcm() const {
  std::vector<std::uint8_t> pcm;
  pcm.reserve(m_samples.size() * 2);
  for (const std::int16_t s : m_samples) {
    // Low byte first, whatever the host's byte order: -2 becomes 0xFFFE, written FE FF.
    const auto u = static_cast<std::uint16_t>(s);
    pcm.push_back(static_cast<std::uint8_t>(u & 0xFF));
    pcm.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return pcm;
}

std::vector<std::uint8_t> AfskModulator::TakePcm() {
  std::vector<std::uint8_t> pcm = Pcm();
  m_samples.clear();
  return pcm;
}

std::vector<std::uint8_t> ModulateFrames(std::span<const std::vector<std::uint8_t>> frames,
                                         const AfskOptions& options) {
  AfskModulator modulator(options);
  for (const auto& frame : frames) {
    modulator.AddSilence(options.gapSeconds);
    modulator.AddFrame(frame);
  }
  modulator.AddSilence(options.gapSeconds);
  return modulator.Pcm();
}

}  // namespace qelta::afsk
