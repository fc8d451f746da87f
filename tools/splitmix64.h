#pragma once

// The generator's only source of randomness. SplitMix64 is defined entirely by
// 64-bit integer arithmetic, so a seed gives the same stream on every machine
// and compiler, which the standard distributions do not promise.

#include <cstdint>

namespace qelta::genlog {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // Uniform in [0, 1), from the top 53 bits.
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

  // Uniform in [lo, hi).
  double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

  // Uniform whole number in [0, n); the modulo bias is far below anything a
  // log generator could show.
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }

  bool Chance(double p) { return Uniform() < p; }

  // Bell-shaped noise in (-1, 1): the sum of three uniforms, rescaled.
  double Noise() { return (Uniform() + Uniform() + Uniform()) / 1.5 - 1.0; }

 private:
  std::uint64_t m_state;
};

}  // namespace qelta::genlog
