#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ingest/kiss_framer.h"
#include "ingest/log_loader.h"
#include "model/telemetry_record.h"

namespace qelta {

// What a frame turned out to be.
enum class FrameUse { Padding, Timestamp, Beacon, Rejected };

// Takes a log's frames in order, whoever framed them (a file, a socket, a
// followed log): remembers the time of a timestamp frame for the frame
// after it, decodes and dates beacons, rejects the rest with a reason,
// counts everything in the report and calls the hooks.
class FrameIntake {
 public:
  FrameIntake(const LoadHooks& hooks, LoadReport& report) : m_hooks(hooks), m_report(report) {}

  // A complete frame and the offset of the FEND that opened it.
  FrameUse Take(std::span<const std::uint8_t> frame, FrameFault fault, std::uint64_t offset);
  // A frame the end of the input (or of a connection) cut short.
  void TakeCutShort(std::uint64_t offset);
  // The time of a timestamp frame directly before the input began.
  void SetPendingTime(std::optional<std::int64_t> ms) { m_time = ms; }
  // The record of the beacon last taken.
  const TelemetryRecord& LastRecord() const { return m_record; }
  std::optional<std::int64_t> LastReceivedMs() const { return m_lastReceived; }

 private:
  void Reject(std::span<const std::uint8_t> frame, FrameVerdict verdict, std::uint64_t offset);

  const LoadHooks& m_hooks;
  LoadReport& m_report;
  TelemetryRecord m_record;
  std::optional<std::int64_t> m_time;  // of the timestamp frame just taken
  std::optional<std::int64_t> m_lastReceived;
};

}  // namespace qelta
