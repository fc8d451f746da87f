#include "beacon_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qelta::genlog {
namespace {

constexpr int MaxCount = 4095;
constexpr double CountsPerVolt = 4096.0 / 5.0;
constexpr double MilliampsPerVolt = 90.90909;
constexpr double MagnetometerZero = 2.5;

// Calibration polynomials of the analogue channels, lowest power first, as
// the beacon defines them (value as a function of converter volts).
struct Polynomial {
  int channel;
  std::array<double, 7> c;
};

constexpr Polynomial Polynomials[] = {
    {11, {125.76, -39.376, -0.18936}},    {12, {128.75, -39.376, -0.008324}},
    {13, {127.38, -38.12, -0.16644}},     {14, {126.93, -37.757, -0.19416}},
    {15, {125.64, -37.966, -0.19718}},    {16, {123.57, -35.879, -0.44743}},
    {25, {-2.2032, 0.88805, -0.0018095}}, {26, {-2.2133, 0.888422, 9.7079e-5}},
    {27, {-2.2032, 0.88805, -0.0018095}}, {31, {129.59, -39.553, 0.15797}},
    {32, {128.33, -39.27, 0.18923}},      {33, {3962.8, -9020.1, 8600.5, -4312.6, 1194.3, -173.25, 10.292}},
    {34, {125.06, -37.747, -0.19176}},    {35, {122.46, -34.744, -0.81874}},
    {36, {124.25, -37.991, -0.084633}},   {37, {121.31, -36.125, -0.38082}},
    {38, {126.89, -38.305, -0.062626}},
};

const Polynomial* FindPolynomial(int ch) {
  for (const Polynomial& p : Polynomials) {
    if (p.channel == ch) return &p;
  }
  return nullptr;
}

// Quadratics are solved in closed form, taking the root near mid-scale (the
// square terms are small, so the other root lies far outside 0 to 5 V); the
// steeper gyro-temperature curve by Newton's method from mid-scale, where it
// is monotonic over every realistic value.
double VoltsFor(const Polynomial& p, double value) {
  std::size_t degree = p.c.size() - 1;
  while (degree > 0 && p.c[degree] == 0.0) --degree;
  if (degree <= 2) {
    const double a = p.c[2], b = p.c[1], c = p.c[0] - value;
    const double root = std::sqrt(std::max(0.0, b * b - 4.0 * a * c));
    const double q = -0.5 * (b + (b < 0.0 ? -root : root));
    return std::clamp(c / q, 0.0, 5.0);
  }
  double v = 2.5;
  for (int step = 0; step < 12; ++step) {
    double f = p.c[degree], df = 0.0;
    for (std::size_t k = degree; k-- > 0;) {
      df = df * v + f;
      f = f * v + p.c[k];
    }
    const double next = std::clamp(v - (f - value) / df, 0.0, 5.0);
    const bool settled = std::fabs(next - v) < 1e-9;
    v = next;
    if (settled) break;
  }
  return v;
}

int CountFromVolts(double volts) {
  return std::clamp(static_cast<int>(std::floor(volts * CountsPerVolt + 0.5)), 0, MaxCount);
}

// Where each channel sits in the information field.
int InfoIndex(int ch) {
  constexpr int FixedIndex[] = {0, 1, 2, 4, 8, 10, 12, 14, 16, 17, 18};
  return ch <= 10 ? FixedIndex[ch] : 20 + 2 * (ch - 11);
}

std::uint16_t WholeCount(double value) {
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(std::floor(value + 0.5)) & 0xFFFF);
}

}  // namespace

int AnalogueCount(int ch, double value) {
  if (const Polynomial* p = FindPolynomial(ch)) return CountFromVolts(VoltsFor(*p, value));
  if (ch >= 17 && ch <= 22) return CountFromVolts(value / MilliampsPerVolt);
  if (ch >= 28 && ch <= 30) return CountFromVolts(value + MagnetometerZero);
  return CountFromVolts(value);  // battery and bus: the converter's own volts
}

framegen::InfoField EncodeBeacon(const Reading& reading) {
  framegen::InfoField info{};
  auto at = [&](int ch) -> std::uint8_t& { return info[static_cast<std::size_t>(InfoIndex(ch))]; };
  auto whole = [&](int ch) { return WholeCount(reading[static_cast<std::size_t>(ch)]); };

  at(0) = static_cast<std::uint8_t>(whole(0) & 0xFF);
  for (const int flag : {1, 8, 9}) at(flag) = static_cast<std::uint8_t>(whole(flag) & 1);
  for (const int count : {2, 4, 5, 6, 7, 10}) framegen::PutCount(info, InfoIndex(count), whole(count));

  const auto halfSeconds = static_cast<std::uint32_t>(std::floor(reading[3] * 2.0 + 0.5));
  for (int i = 0; i < 4; ++i) {
    info[static_cast<std::size_t>(InfoIndex(3) + i)] = static_cast<std::uint8_t>(halfSeconds >> (24 - 8 * i));
  }
  for (int ch = 11; ch < ChannelCount; ++ch) {
    const int count = AnalogueCount(ch, reading[static_cast<std::size_t>(ch)]);
    framegen::PutCount(info, InfoIndex(ch), static_cast<std::uint16_t>(count));
  }
  return info;
}

}  // namespace qelta::genlog
