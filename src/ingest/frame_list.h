#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ingest/beacon_check.h"
#include "ingest/log_loader.h"

namespace qelta {

// One frame of a log as the Frames window lists it. Kept to 24 bytes: a log
// of two million frames costs under 50 MB.
struct FrameEntry {
  static constexpr std::int64_t NoTime = INT64_MIN;
  static constexpr std::uint16_t LongerThanKept = 0xFFFF;

  std::uint64_t offset = 0;            // byte offset of the FEND that opened it
  std::int64_t receivedMs = NoTime;    // ms since 1970-01-01 UTC, NoTime when unknown
  // A beacon's record number (from 1); for any other frame the index of its
  // source call in the list's calls (0: none known).
  std::uint32_t detail = 0;
  std::uint16_t length = 0;            // unescaped bytes, LongerThanKept for a too-long frame
  std::uint8_t verdict = 0;            // a FrameVerdict

  FrameVerdict Verdict() const { return static_cast<FrameVerdict>(verdict); }
  bool IsBeacon() const { return Verdict() == FrameVerdict::Beacon; }
  std::optional<std::int64_t> ReceivedMs() const {
    return receivedMs == NoTime ? std::nullopt : std::optional<std::int64_t>(receivedMs);
  }
};

// Every frame of a load in log order, empty KISS padding aside. Source calls
// are kept once each: a log holds few stations but many of their frames.
class FrameList {
 public:
  FrameList();

  void AddBeacon(const BeaconFrame& frame, std::uint32_t record);
  void AddRejected(const RejectedFrame& frame);
  void Reserve(std::size_t count) { m_frames.reserve(count); }

  std::size_t Count() const { return m_frames.size(); }
  // i from 0 to Count() - 1.
  const FrameEntry& At(std::size_t i) const { return m_frames[i]; }
  // The frame's source call; empty when unknown.
  std::string_view Source(const FrameEntry& entry) const;
  std::uint64_t CountOf(FrameVerdict verdict) const { return m_byVerdict[static_cast<std::size_t>(verdict)]; }
  // Bytes held, the room reserved but unused included.
  std::size_t MemoryBytes() const;

 private:
  std::uint32_t Intern(std::string_view call);

  std::vector<FrameEntry> m_frames;
  std::vector<std::string> m_calls;  // index 0 is the empty call
  std::unordered_map<std::string, std::uint32_t> m_callIndex;
  std::array<std::uint64_t, FrameVerdictCount> m_byVerdict{};
};

// "N frames read, M beacons decoded, K rejected (a another station, ...)":
// the batch command's summary words, without the log and CSV names.
std::string LoadSummary(const LoadReport& report);

}  // namespace qelta
