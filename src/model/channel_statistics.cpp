/*
 * Seeds each channel from the first record, then gathers sums and extremes in one pass and divides
 * the sums at the end.
 */
#include "model/channel_statistics.h"

namespace qelta {

LoadStatistics ComputeStatistics(std::span<const TelemetryRecord> records) {
  LoadStatistics result;
  result.records = records.size();
  if (records.empty()) return result;
  std::array<double, ChannelCount> sums{};
  for (std::size_t ch = 0; ch < ChannelCount; ++ch) {
    const double first = records[0].Value[ch];
    // Seeding with a real value, not 0, keeps an all-positive channel from reporting a minimum of
    // 0.
    result.channels[ch] = ChannelStatistics{first, first, 0, 1, 1};
  }
  // Record by record, so each record's 39 values are read while in cache.
  for (std::size_t n = 0; n < records.size(); ++n) {
    const auto& values = records[n].Value;
    for (std::size_t ch = 0; ch < ChannelCount; ++ch) {
      ChannelStatistics& s = result.channels[ch];
      const double v = values[ch];
      sums[ch] += v;
      // Strict comparison keeps the earliest record on a tie: 5, 3, 3 gives minimum 3 at record 2.
      if (v < s.minimum) {
        s.minimum = v;
        s.minimumRecord = n + 1;
      }
      if (v > s.maximum) {
        s.maximum = v;
        s.maximumRecord = n + 1;
      }
    }
  }
  for (std::size_t ch = 0; ch < ChannelCount; ++ch) {
    result.channels[ch].mean = sums[ch] / static_cast<double>(records.size());
  }
  return result;
}

}  // namespace qelta
