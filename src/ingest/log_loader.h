#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ingest/beacon_check.h"
#include "ingest/byte_source.h"
#include "model/telemetry_record.h"

namespace qelta {

// A frame that was not taken as a beacon, for the user to see why.
struct RejectedFrame {
  std::uint64_t offset = 0;  // byte offset of the FEND that opened it
  FrameVerdict reason = FrameVerdict::TooShort;
  std::string_view source;                 // its source call, when it has an address
  std::size_t length = 0;                  // unescaped bytes, KISS command byte first; at most 511 are kept
  std::optional<std::int64_t> receivedMs;  // ms since 1970-01-01 UTC, when the log says
};

// Where and when a beacon was received, with its own bytes: what an
// archive keeps so that a later decoding fix applies to it as well.
struct BeaconFrame {
  std::span<const std::uint8_t> bytes;     // frame positions 1.. (KISS command byte first)
  std::uint64_t offset = 0;                // byte offset of the FEND that opened it
  std::optional<std::int64_t> receivedMs;  // ms since 1970-01-01 UTC, when the log says
};

// What a load did. Empty frames (two FENDs in a row) are KISS padding and
// are not counted as frames; timestamp frames are counted apart.
struct LoadReport {
  std::uint64_t bytesRead = 0;
  std::uint64_t framesRead = 0;  // frames with at least one byte, cut short included
  std::uint64_t timestamps = 0;  // timestamp frames, not among framesRead
  std::uint64_t beacons = 0;
  std::array<std::uint64_t, FrameVerdictCount> byVerdict{};

  std::uint64_t Rejected() const { return framesRead - beacons; }
};

// The caller's part of a load. Every hook may be empty.
struct LoadHooks {
  // Each beacon's record, in log order.
  std::function<void(const TelemetryRecord&)> onBeacon;
  // Each beacon's frame with its record, in log order (after onBeacon).
  std::function<void(const BeaconFrame&, const TelemetryRecord&)> onBeaconFrame;
  // Each frame that is not a beacon (timestamp frames excepted).
  std::function<void(const RejectedFrame&)> onRejected;
  // Each timestamp frame: its offset and the time it carries, if it can.
  std::function<void(std::uint64_t offset, std::optional<std::int64_t> ms)> onTimestamp;
  // After every frame that began with a FEND (the window processes its
  // events here).
  std::function<void()> afterFrame;
  // After every chunk of the log is read, frames or not, so that a long run
  // of bytes without a FEND does not silence the caller either.
  std::function<void()> afterChunk;
};

// Reads the whole log once, classifies every frame and decodes every beacon.
// Each beacon gets the time of the timestamp frame directly before it
// (padding between the two does not count); timeBefore is the time of one
// just before the source's first byte (a log decoded in parts).
LoadReport LoadLog(ByteSource& source, const LoadHooks& hooks, std::optional<std::int64_t> timeBefore = std::nullopt);

// Opens the log at path; throws QeltaError naming the file when it cannot be
// opened or read.
LoadReport LoadLog(const std::string& path, const LoadHooks& hooks);

}  // namespace qelta
