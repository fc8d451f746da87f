#include "ingest/telemetry_decoder.h"

#include <array>
#include <bit>
#include <utility>
#include <cmath>

namespace qelta {
namespace {

// Calibration polynomials are evaluated term by term, left to right, with
// the powers from std::pow: other orders or repeated multiplication change
// the last bits and, for the sixth-degree gyro temperature, printed digits.

// The count as volts at the converter input, 4096 steps over 5 V. 5 * count
// is exact and dividing by 4096 only moves the exponent, so the whole
// product scaled by 2^-12 is the double (5.0 * count) / 4096.0.
double CountVolts(std::uint32_t count) { return static_cast<double>(5u * count) * 0x1p-12; }

class InfoBytes {
 public:
  explicit InfoBytes(std::span<const std::uint8_t> frame) : m_frame(frame) {}
  // b(p): the byte at frame position p (1-based).
  double b(int p) const { return m_frame[static_cast<std::size_t>(p - 1)]; }
  // A 16-bit count, most significant byte first.
  std::uint32_t count(int p) const {
    return 256u * m_frame[static_cast<std::size_t>(p - 1)] + m_frame[static_cast<std::size_t>(p)];
  }
  // x(p): the count as a double; 256 * b(p) + b(p + 1) is exact, so
  // converting the whole number once gives the same value.
  double x(int p) const { return static_cast<double>(count(p)); }
  // v(p): the count as volts.
  double v(int p) const { return CountVolts(count(p)); }

 private:
  std::span<const std::uint8_t> m_frame;
};

double Quadratic(double a2, double a1, double a0, double v) { return a2 * std::pow(v, 2) + a1 * v + a0; }

double GyroTemperature(std::uint32_t count) {
  const double v = CountVolts(count);
  return 10.292 * CountPower(count, 6) - 173.25 * CountPower(count, 5) + 1194.3 * CountPower(count, 4) -
         4312.6 * CountPower(count, 3) + 8600.5 * std::pow(v, 2) - 9020.1 * v + 3962.8;
}

}  // namespace

// v = 5x/4096 is exact, so v^k = (5x)^k / 2^(12k), whose numerator 128 bits
// hold (5x < 2^19, k <= 6). Rounded once to a double, that is v^k correctly
// rounded, which is what std::pow returns (it is within 0.52 units of the
// last place) unless the exact power lies within 0.02 of those units from a
// rounding midpoint; there std::pow itself is asked, so the result is always
// std::pow's, at a fraction of its cost.
double CountPower(std::uint32_t count, int k) {
  using U128 = unsigned __int128;
  const std::uint64_t base = 5u * static_cast<std::uint64_t>(count);
  U128 n = 1;
  for (int i = 0; i < k; ++i) n *= base;
  const auto high = static_cast<std::uint64_t>(n >> 64);
  const auto low = static_cast<std::uint64_t>(n);
  const int bits = high ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low | 1);
  constexpr double Scale[] = {1.0, 0x1p-12, 0x1p-24, 0x1p-36, 0x1p-48, 0x1p-60, 0x1p-72};  // 2^(-12k), exact
  if (bits <= 53) return static_cast<double>(static_cast<std::int64_t>(low)) * Scale[k];   // exact
  // Rounded to 53 bits by hand: the kept bits, plus one above the midpoint.
  const int dropped = bits - 53;
  const U128 unit = U128{1} << dropped;  // one unit of the last place kept
  const U128 rest = n & (unit - 1);
  const U128 half = unit >> 1;
  const U128 fromMidpoint = rest > half ? rest - half : half - rest;
  if ((fromMidpoint << 5) < unit) return std::pow(CountVolts(count), k);  // within 1/32 unit
  const auto kept = static_cast<std::int64_t>(n >> dropped) + (rest > half ? 1 : 0);
  const double droppedScale = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + dropped) << 52);  // 2^dropped
  return static_cast<double>(kept) * droppedScale * Scale[k];
}

double CurrentFromCounts(double x) { return (5.0 * x / 4096.0) * 90.90909; }

namespace {

// Every channel's conversion, once: set(channel, conversion) is called for
// each channel in order. The whole record evaluates all of them; a single
// channel evaluates only its own, with the same arithmetic, so both give
// the same doubles.
template <typename Set>
void ForEachConversion(const InfoBytes& in, Set&& set) {
  set(0, [&] { return in.b(18); });
  set(1, [&] { return static_cast<double>(static_cast<int>(in.b(19)) & 1); });
  set(2, [&] { return in.x(20); });
  // A 32-bit counter of half seconds.
  set(3, [&] { return (16777216.0 * in.b(22) + 65536.0 * in.b(23) + 256.0 * in.b(24) + in.b(25)) / 2.0; });
  set(4, [&] { return in.x(26); });
  set(5, [&] { return in.x(28); });
  set(6, [&] { return in.x(30); });
  set(7, [&] { return in.x(32); });
  set(8, [&] { return static_cast<double>(static_cast<int>(in.b(34)) & 1); });
  set(9, [&] { return static_cast<double>(static_cast<int>(in.b(35)) & 1); });
  set(10, [&] { return in.x(36); });
  set(11, [&] { return Quadratic(-0.18936, -39.376, 125.76, in.v(38)); });
  set(12, [&] { return Quadratic(-0.008324, -39.376, 128.75, in.v(40)); });
  set(13, [&] { return Quadratic(-0.16644, -38.12, 127.38, in.v(42)); });
  set(14, [&] { return Quadratic(-0.19416, -37.757, 126.93, in.v(44)); });
  set(15, [&] { return Quadratic(-0.19718, -37.966, 125.64, in.v(46)); });
  set(16, [&] { return Quadratic(-0.44743, -35.879, 123.57, in.v(48)); });
  set(17, [&] { return CurrentFromCounts(in.x(50)); });
  set(18, [&] { return CurrentFromCounts(in.x(52)); });
  set(19, [&] { return CurrentFromCounts(in.x(54)); });
  set(20, [&] { return CurrentFromCounts(in.x(56)); });
  set(21, [&] { return CurrentFromCounts(in.x(58)); });
  set(22, [&] { return CurrentFromCounts(in.x(60)); });
  set(23, [&] { return in.v(62); });
  set(24, [&] { return in.v(64); });
  set(25, [&] { return Quadratic(-0.0018095, 0.88805, -2.2032, in.v(66)); });
  set(26, [&] { return Quadratic(9.7079e-5, 0.888422, -2.2133, in.v(68)); });
  set(27, [&] { return Quadratic(-0.0018095, 0.88805, -2.2032, in.v(70)); });  // same as X, as calibrated
  set(28, [&] { return in.v(72) - 2.5; });
  set(29, [&] { return in.v(74) - 2.5; });
  set(30, [&] { return in.v(76) - 2.5; });
  set(31, [&] { return Quadratic(0.15797, -39.553, 129.59, in.v(78)); });
  set(32, [&] { return Quadratic(0.18923, -39.27, 128.33, in.v(80)); });
  set(33, [&] { return GyroTemperature(in.count(82)); });
  set(34, [&] { return Quadratic(-0.19176, -37.747, 125.06, in.v(84)); });
  set(35, [&] { return Quadratic(-0.81874, -34.744, 122.46, in.v(86)); });
  set(36, [&] { return Quadratic(-0.084633, -37.991, 124.25, in.v(88)); });
  set(37, [&] { return Quadratic(-0.38082, -36.125, 121.31, in.v(90)); });
  set(38, [&] { return Quadratic(-0.062626, -38.305, 126.89, in.v(92)); });
}

}  // namespace

void DecodeTelemetry(std::span<const std::uint8_t> frame, TelemetryRecord& record) {
  ForEachConversion(InfoBytes(frame), [&record](int channel, const auto& convert) {
    record.Value[static_cast<std::size_t>(channel)] = convert();
  });
}

namespace {

// One channel's conversion alone, the others left out at compile time.
template <int Wanted>
double DecodeOne(std::span<const std::uint8_t> frame) {
  double value = 0;
  ForEachConversion(InfoBytes(frame), [&value](int channel, const auto& convert) {
    if (channel == Wanted) value = convert();
  });
  return value;
}

template <int... Channels>
constexpr std::array<ChannelDecoder, sizeof...(Channels)> DecoderTable(std::integer_sequence<int, Channels...>) {
  return {&DecodeOne<Channels>...};
}

constexpr auto Decoders = DecoderTable(std::make_integer_sequence<int, ChannelCount>{});

double NoChannel(std::span<const std::uint8_t>) { return 0; }

}  // namespace

ChannelDecoder DecoderOf(int channel) {
  return channel >= 0 && channel < ChannelCount ? Decoders[static_cast<std::size_t>(channel)] : &NoChannel;
}

double DecodeChannel(std::span<const std::uint8_t> frame, int channel) { return DecoderOf(channel)(frame); }

}  // namespace qelta
