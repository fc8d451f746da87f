#pragma once

// Small hand-made beacons, logs and network exports for the archive tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame_builder.h"
#include "tools/generated_log.h"
#include "ingest/telemetry_decoder.h"
#include "ingest/timestamp_frame.h"
#include "temp_dir.h"

namespace qelta::testing {

// Beacon n (n >= 1): its own satellite time (channel 3 = n * 10 s) and
// counts, so that every n gives other telemetry bytes.
inline framegen::Bytes Beacon(int n) {
  framegen::InfoField info{};
  info[0] = 1;
  const std::uint32_t halfSeconds = static_cast<std::uint32_t>(n) * 20;
  info[4] = static_cast<std::uint8_t>(halfSeconds >> 24);
  info[5] = static_cast<std::uint8_t>(halfSeconds >> 16);
  info[6] = static_cast<std::uint8_t>(halfSeconds >> 8);
  info[7] = static_cast<std::uint8_t>(halfSeconds);
  framegen::PutCount(info, 20, static_cast<std::uint16_t>(1000 + 37 * n));
  // A byte the KISS framing must escape, to keep the stored bytes honest.
  info[30] = 0xC0;
  return framegen::BeaconFrame(info);
}

// A KISS log of the beacons, each between FENDs, with another station's
// frame in between so that offsets differ from one log to another.
inline std::string LogOf(const std::vector<int>& beacons) {
  framegen::Bytes log;
  for (const int n : beacons) {
    framegen::Append(log, framegen::KissWrap(framegen::UiFrame({"CQ", 0}, {"N0CALL", 0}, {'h', 'i'})));
    framegen::Append(log, framegen::KissWrap(Beacon(n)));
  }
  return {log.begin(), log.end()};
}

// A log as a live pass records it: a timestamp frame before every frame.
// Each beacon comes at its time, another station's frame a second before.
inline std::string DatedLogOf(const std::vector<std::pair<std::int64_t, int>>& beacons) {
  framegen::Bytes log;
  for (const auto& [ms, n] : beacons) {
    AppendTimestampFrame(log, ms - 1000);
    framegen::Append(log, framegen::KissWrap(framegen::UiFrame({"CQ", 0}, {"N0CALL", 0}, {'h', 'i'})));
    AppendTimestampFrame(log, ms);
    framegen::Append(log, framegen::KissWrap(Beacon(n)));
  }
  return {log.begin(), log.end()};
}

// A network export line: the time, then beacon n's AX.25 frame in hex
// without the KISS command byte.
inline std::string ExportLine(const std::string& time, int n) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  const auto frame = Beacon(n);
  std::string line = time + "|";
  for (std::size_t i = 1; i < frame.size(); ++i) {
    line += Hex[frame[i] >> 4];
    line += Hex[frame[i] & 0xF];
  }
  return line + "\n";
}

inline TelemetryRecord RecordOf(const framegen::Bytes& frame) {
  TelemetryRecord record;
  DecodeTelemetry(frame, record);
  return record;
}

// Writes a generated log to path and returns the beacons' frames in it.
inline std::vector<framegen::Bytes> WriteGeneratedLog(const std::string& path, const genlog::GenOptions& options) {
  const auto log = genlog::Generate(options);
  WriteFile(path, std::string(log.bytes.begin(), log.bytes.end()));
  std::vector<framegen::Bytes> frames;
  MemoryByteSource source(log.bytes);
  KissReader reader(source);
  while (reader.ReadKissFrame() != FrameOutcome::EndOfInput) {
    if (CheckBeacon(reader.Data(), reader.Fault())) frames.emplace_back(reader.Data().begin(), reader.Data().end());
  }
  return frames;
}

}  // namespace qelta::testing
