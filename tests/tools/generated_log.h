#pragma once

// Generated logs in memory, and what the core's reader makes of them.

#include <vector>

#include "ingest/beacon_check.h"
#include "ingest/kiss_reader.h"
#include "ingest/telemetry_decoder.h"
#include "log_generator.h"

namespace qelta::genlog {

struct GeneratedLog {
  framegen::Bytes bytes;
  LogTally tally;
};

inline GeneratedLog Generate(const GenOptions& options) {
  GeneratedLog log;
  log.tally = GenerateLog(options, [&](std::span<const std::uint8_t> chunk) {
    log.bytes.insert(log.bytes.end(), chunk.begin(), chunk.end());
  });
  return log;
}

// Each non-empty frame's verdict in log order, a cut-short one included, and
// the decoded records of the beacons.
struct ReadBack {
  std::vector<FrameVerdict> verdicts;
  std::vector<TelemetryRecord> records;
};

inline ReadBack ReadLog(const framegen::Bytes& bytes) {
  MemoryByteSource source(bytes);
  KissReader reader(source);
  ReadBack back;
  for (FrameOutcome outcome; (outcome = reader.ReadKissFrame()) != FrameOutcome::EndOfInput;) {
    if (outcome == FrameOutcome::CutShort) {
      back.verdicts.push_back(FrameVerdict::CutShort);
      continue;
    }
    if (reader.Data().empty()) continue;
    back.verdicts.push_back(ClassifyFrame(reader.Data(), reader.Fault()));
    if (back.verdicts.back() == FrameVerdict::Beacon) {
      DecodeTelemetry(reader.Data(), back.records.emplace_back());
    }
  }
  return back;
}

}  // namespace qelta::genlog
