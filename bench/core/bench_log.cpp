/*
 * Derives the benchmarks' inputs in three stages: generated log bytes, the beacon frames among
 * them, then the decoded records. Asking for a later stage first builds the earlier ones, so call
 * these before the timed loop.
 */
#include "bench_log.h"

#include "ingest/beacon_check.h"
#include "ingest/kiss_reader.h"
#include "ingest/telemetry_decoder.h"
#include "log_generator.h"

namespace qelta::bench {

std::span<const std::uint8_t> BenchLog() {
  static const std::vector<std::uint8_t> log = [] {
    std::vector<std::uint8_t> bytes;
    genlog::GenerateLog(
        {.beacons = BenchBeacons, .othersRatio = 1.0, .seed = 1},
        [&](std::span<const std::uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); });
    return bytes;
  }();
  return log;
}

const std::vector<std::vector<std::uint8_t>>& BenchBeaconFrames() {
  static const std::vector<std::vector<std::uint8_t>> frames = [] {
    std::vector<std::vector<std::uint8_t>> out;
    MemoryByteSource source(BenchLog());
    KissReader reader(source);
    while (reader.ReadKissFrame() != FrameOutcome::EndOfInput) {
      // The bytes are copied because the reader is gone once this lambda returns.
      if (CheckBeacon(reader.Data(), reader.Fault())) out.emplace_back(reader.Data().begin(), reader.Data().end());
    }
    return out;
  }();
  return frames;
}

const std::vector<TelemetryRecord>& BenchRecords() {
  static const std::vector<TelemetryRecord> records = [] {
    std::vector<TelemetryRecord> out;
    // Each frame adds exactly one record, so record i belongs to frame i.
    for (const auto& frame : BenchBeaconFrames()) DecodeTelemetry(frame, out.emplace_back());
    return out;
  }();
  return records;
}

}  // namespace qelta::bench
