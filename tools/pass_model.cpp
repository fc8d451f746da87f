#include "pass_model.h"

#include <algorithm>
#include <cmath>

#include "portable_trig.h"

namespace qelta::genlog {
namespace {

constexpr double BeaconPeriod = 10.0;       // seconds between beacons
constexpr double OrbitPeriod = 5760.0;      // a 96-minute low orbit
constexpr double EclipseEdge = -0.42;       // cos(orbit phase) below this: shadow
constexpr double FullPanelCurrent = 265.0;  // mA with the sun square on a panel
constexpr double PanelLag = 400.0;          // seconds, thermal time constants
constexpr double EquipmentLag = 2000.0;
constexpr double TransmitterLag = 600.0;
constexpr std::uint32_t RecordBytes = 76;  // each stored telemetry record

// Face normals of the cube: +X, -X, +Y, -Y, +Z, -Z.
constexpr double Normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

double Relax(double value, double target, double seconds, double lag) {
  return value + (target - value) * seconds / (lag + seconds);
}

double WrapAngle(double a) { return a - 2.0 * Pi * std::floor(a / (2.0 * Pi)); }

}  // namespace

PassModel::PassModel(std::uint64_t seed)
    : m_rng(seed),
      // One to three years in orbit: the counter is well into 32 bits.
      m_halfSeconds(static_cast<std::uint32_t>(63'000'000 + m_rng.Below(126'000'000))),
      m_utc(m_rng.Between(0.0, 86400.0)),
      m_orbitPhase(m_rng.Between(0.0, 2.0 * Pi)),
      m_spinAngle(m_rng.Between(0.0, 2.0 * Pi)),
      m_spinRate(m_rng.Between(0.035, 0.055)),
      m_tiltPhase(m_rng.Between(0.0, 2.0 * Pi)),
      m_romAddress(static_cast<std::uint32_t>(m_rng.Below(65536 / RecordBytes)) * RecordBytes) {
  for (double& e : m_panelEfficiency) e = m_rng.Between(0.9, 1.0);
  for (double& t : m_panelTemp) t = m_rng.Between(-5.0, 15.0);
  for (double& t : m_gyroTemp) t = m_rng.Between(18.0, 22.0);
  for (int& n : m_resets) n = static_cast<int>(m_rng.Below(40));
  StartNextPass();
}

void PassModel::StartNextPass() {
  if (m_passLength > 0.0) {
    m_overStation = false;
    const double gap = OrbitPeriod * m_rng.Between(0.9, 1.6) - m_passElapsed;
    Advance(static_cast<std::uint32_t>(2.0 * gap));
    m_overStation = true;
  }
  m_passElapsed = 0.0;
  m_passLength = m_rng.Between(480.0, 780.0);
  if (m_rng.Chance(0.02)) ++m_resets[m_rng.Below(m_resets.size())];
}

// Near the horizon the signal fades and beacons are lost.
bool PassModel::BeaconHeard() {
  const double elevation = Sine(Pi * m_passElapsed / m_passLength);
  return !m_rng.Chance(0.4 * (1.0 - elevation));
}

Reading PassModel::NextBeacon() {
  do {
    if (m_passElapsed + BeaconPeriod > m_passLength) StartNextPass();
    // The on-board scheduler jitters by a tick, so the counter is sometimes odd.
    const std::uint32_t ticks = 19 + static_cast<std::uint32_t>(m_rng.Below(3));
    Advance(ticks);
    m_passElapsed += ticks / 2.0;
    AdvanceMemory();
  } while (!BeaconHeard());

  Reading r{};
  SampleHousekeeping(r);
  SampleSolar(r);
  SampleAttitude(r);
  SampleTemperatures(r);
  return r;
}

void PassModel::Advance(std::uint32_t halfSeconds) {
  m_halfSeconds += halfSeconds;
  const double seconds = halfSeconds / 2.0;
  m_utc = std::fmod(m_utc + seconds, 86400.0);
  m_orbitPhase = WrapAngle(m_orbitPhase + 2.0 * Pi * seconds / OrbitPeriod);
  m_spinAngle = WrapAngle(m_spinAngle + m_spinRate * seconds);
  m_tiltPhase = WrapAngle(m_tiltPhase + 0.0021 * seconds);
  AdvanceThermal(seconds);
}

void PassModel::AdvanceThermal(double seconds) {
  const double sun = std::clamp((Cosine(m_orbitPhase) - EclipseEdge) / 0.05, 0.0, 1.0);
  const double tilt = 0.5 * Sine(m_tiltPhase);
  // Spinning faster than the panels can follow, each side panel sees the
  // sun's average over a turn; the end panels see the tilt.
  const double sideAverage = Cosine(tilt) / Pi;
  const double sunExposure[6] = {
      sideAverage, sideAverage, sideAverage, sideAverage, std::max(0.0, Sine(tilt)), std::max(0.0, -Sine(tilt))};
  for (std::size_t i = 0; i < 6; ++i) {
    m_panelTemp[i] = Relax(m_panelTemp[i], -22.0 + 150.0 * sun * sunExposure[i], seconds, PanelLag);
  }
  m_charge = std::clamp(m_charge + seconds * (0.00009 * sun - 0.00004), 0.05, 1.0);
  m_batteryTemp = Relax(m_batteryTemp, 8.0 + 9.0 * sun, seconds, EquipmentLag);
  for (std::size_t i = 0; i < 3; ++i) {
    m_gyroTemp[i] = Relax(m_gyroTemp[i], 17.0 + 6.0 * sun + static_cast<double>(i), seconds, EquipmentLag);
  }
  m_digitalkerTemp = Relax(m_digitalkerTemp, 14.0 + 7.0 * sun, seconds, EquipmentLag);
  // The transmitter warms while it beacons over the station and cools between.
  m_transmitterTemp = Relax(m_transmitterTemp, m_overStation ? 36.0 : 16.0, seconds, TransmitterLag);
  m_receiverTemp = Relax(m_receiverTemp, 0.4 * m_transmitterTemp + 11.0, seconds, EquipmentLag);
}

void PassModel::AdvanceMemory() {
  // Two pages of 64 KiB; when both are full the next ROM takes over.
  m_romAddress += RecordBytes;
  if (m_romAddress >= 0x20000) {
    m_romAddress -= 0x20000;
    m_romNumber ^= 1;
  }
  if (++m_beaconsSinceStore == 32) {
    m_beaconsSinceStore = 0;
    m_storedAddress = m_romAddress;
  }
}

void PassModel::SampleHousekeeping(Reading& r) {
  r[0] = 1;  // data type: housekeeping beacon
  r[1] = m_romAddress >> 16;
  r[2] = m_romAddress & 0xFFFF;
  r[3] = m_halfSeconds / 2.0;
  for (std::size_t i = 0; i < 4; ++i) r[4 + i] = m_resets[i];
  r[8] = m_romNumber;
  r[9] = m_storedAddress >> 16;
  r[10] = m_storedAddress & 0xFFFF;
}

void PassModel::SampleSolar(Reading& r) {
  const double sun = std::clamp((Cosine(m_orbitPhase) - EclipseEdge) / 0.05, 0.0, 1.0);
  const double tilt = 0.5 * Sine(m_tiltPhase);
  const double s[3] = {Cosine(tilt) * Cosine(m_spinAngle), Cosine(tilt) * Sine(m_spinAngle), Sine(tilt)};
  double total = 0.0;
  for (std::size_t i = 0; i < 6; ++i) {
    const double facing = s[0] * Normals[i][0] + s[1] * Normals[i][1] + s[2] * Normals[i][2];
    // Earth's albedo keeps a few mA on the panels that face away from the sun.
    const double current = sun * (FullPanelCurrent * m_panelEfficiency[i] * std::max(0.0, facing) + 4.0);
    r[17 + i] = std::max(0.0, current + 1.5 * m_rng.Noise());
    total += r[17 + i];
  }
  const double charging = std::min(total / 400.0, 1.0) * 0.06;
  r[23] = 3.70 + 0.38 * m_charge + charging + 0.004 * m_rng.Noise();
  r[24] = r[23] - 0.17 + 0.004 * m_rng.Noise();
}

void PassModel::SampleAttitude(Reading& r) {
  r[25] = 0.004 + 0.002 * m_rng.Noise();
  r[26] = -0.003 + 0.002 * m_rng.Noise();
  r[27] = m_spinRate + 0.002 * m_rng.Noise();
  // A tilted dipole seen from the orbit, turned into the spinning body axes.
  const double north = 0.22 * Cosine(m_orbitPhase);
  const double east = 0.06 * Sine(0.5 * m_orbitPhase);
  const double c = Cosine(m_spinAngle), s = Sine(m_spinAngle);
  r[28] = north * c + east * s + 0.004 * m_rng.Noise();
  r[29] = -north * s + east * c + 0.004 * m_rng.Noise();
  r[30] = 0.42 * Sine(m_orbitPhase) + 0.004 * m_rng.Noise();
}

void PassModel::SampleTemperatures(Reading& r) {
  for (std::size_t i = 0; i < 6; ++i) r[11 + i] = m_panelTemp[i] + 0.15 * m_rng.Noise();
  r[31] = m_batteryTemp + 0.1 * m_rng.Noise();
  r[32] = m_batteryTemp + 0.8 + 0.1 * m_rng.Noise();
  for (std::size_t i = 0; i < 3; ++i) r[33 + i] = m_gyroTemp[i] + 0.1 * m_rng.Noise();
  r[36] = m_digitalkerTemp + 0.1 * m_rng.Noise();
  r[37] = m_transmitterTemp + 0.1 * m_rng.Noise();
  r[38] = m_receiverTemp + 0.1 * m_rng.Noise();
}

}  // namespace qelta::genlog
