#pragma once

// A small satellite in low Earth orbit as one ground station hears it, pass
// after pass: a beacon every ten seconds or so (fewer heard near the horizon),
// a slow spin that sweeps the sun across the six solar panels, eclipses,
// panels and equipment warming and cooling with lag, a battery charging in
// sunlight. Good enough that charts of the decoded channels look like flight
// data; no pretence of orbital mechanics.

#include <array>
#include <cstdint>

#include "beacon_encoding.h"
#include "splitmix64.h"

namespace qelta::genlog {

class PassModel {
 public:
  explicit PassModel(std::uint64_t seed);

  // The next beacon the station hears, in engineering units.
  Reading NextBeacon();

  // Ground clock of the last beacon heard, seconds after midnight UTC.
  double UtcSeconds() const { return m_utc; }

 private:
  void StartNextPass();
  bool BeaconHeard();
  void Advance(std::uint32_t halfSeconds);
  void AdvanceThermal(double seconds);
  void AdvanceMemory();
  void SampleHousekeeping(Reading& r);
  void SampleSolar(Reading& r);
  void SampleAttitude(Reading& r);
  void SampleTemperatures(Reading& r);

  SplitMix64 m_rng;

  // Time: the on-board counter in half-seconds, the ground clock, the pass.
  std::uint32_t m_halfSeconds;
  double m_utc;
  double m_passElapsed = 0.0;
  double m_passLength = 0.0;
  bool m_overStation = true;

  // Orbit and attitude, in radians and radians per second.
  double m_orbitPhase;
  double m_spinAngle;
  double m_spinRate;
  double m_tiltPhase;
  std::array<double, 6> m_panelEfficiency{};

  // Thermal and power state.
  std::array<double, 6> m_panelTemp{};
  std::array<double, 3> m_gyroTemp{};
  double m_batteryTemp = 12.0;
  double m_charge = 0.7;  // battery state of charge, 0 to 1
  double m_digitalkerTemp = 18.0;
  double m_transmitterTemp = 20.0;
  double m_receiverTemp = 19.0;

  // On-board memory pointers and reset counters.
  std::array<int, 4> m_resets{};
  std::uint32_t m_romAddress;
  std::uint32_t m_storedAddress = 0;
  int m_romNumber = 0;
  int m_beaconsSinceStore = 0;
};

}  // namespace qelta::genlog
