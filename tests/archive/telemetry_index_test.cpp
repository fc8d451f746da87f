#include "archive/telemetry_index.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>

namespace qelta::archive {
namespace {

using Telemetry = std::array<std::uint8_t, 76>;

// count telemetries drawn from a pool of distinct ones, so that most come
// again several times: each must lead back to its first reception.
std::vector<Telemetry> BatchWithRepeats(std::size_t count, std::size_t distinct, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Telemetry> pool(distinct);
  for (auto& bytes : pool)
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  std::vector<Telemetry> batch(count);
  for (auto& bytes : batch) bytes = pool[random() % distinct];
  return batch;
}

// Sizes from one beacon to a table that probes past its end and round.
TEST(TelemetryIndex, EveryReceptionLeadsToTheFirstWithItsBytes) {
  for (const auto& [count, distinct] :
       {std::pair<std::size_t, std::size_t>{1, 1}, {12, 3}, {40, 40}, {20'000, 7'000}}) {
    SCOPED_TRACE(count);
    const auto batch = BatchWithRepeats(count, distinct, static_cast<unsigned>(count));
    const auto bytesOf = [&](std::size_t i) { return std::span<const std::uint8_t>(batch[i]); };
    TelemetryIndex index(count);
    std::map<Telemetry, std::size_t> expected;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t first = expected.try_emplace(batch[i], i).first->second;
      ASSERT_EQ(index.FirstOf(i, bytesOf), first) << "reception " << i;
    }
    for (const auto& [bytes, first] : expected) EXPECT_EQ(index.Find(bytes, bytesOf), first);
    Telemetry absent = batch[0];
    absent[75] ^= 1;
    if (!expected.contains(absent)) {
      EXPECT_EQ(index.Find(absent, bytesOf), std::nullopt);
    }
  }
}

}  // namespace
}  // namespace qelta::archive
