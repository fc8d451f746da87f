#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ingest/beacon_check.h"
#include "ingest/log_loader.h"

namespace qelta {

// One frame of a log as the Frames window lists it: 16 bytes, so a log of
// two million frames costs 32 MB (8 bytes a frame more once the log dates
// its frames).
struct FrameEntry {
  static constexpr std::uint16_t LongerThanKept = 0xFFFF;

  std::uint64_t offset = 0;  // byte offset of the FEND that opened it
  // A beacon's record number (from 1); for any other frame the index of its
  // source call in the list's calls (0: none known).
  std::uint32_t detail = 0;
  std::uint16_t length = 0;  // unescaped bytes, LongerThanKept for a too-long frame
  std::uint8_t verdict = 0;  // a FrameVerdict

  FrameVerdict Verdict() const { return static_cast<FrameVerdict>(verdict); }
  bool IsBeacon() const { return Verdict() == FrameVerdict::Beacon; }
};

// Every frame of a load in log order, empty KISS padding aside. Frames are
// kept in blocks that never move, so a long log is never copied while it
// grows; source calls are kept once each, as a log holds few stations but
// many of their frames.
class FrameList {
 public:
  FrameList();
  ~FrameList();
  FrameList(FrameList&&) noexcept;
  FrameList& operator=(FrameList&&) noexcept;
  FrameList(const FrameList&) = delete;
  FrameList& operator=(const FrameList&) = delete;

  void AddBeacon(const BeaconFrame& frame, std::uint32_t record);
  void AddRejected(const RejectedFrame& frame);

  std::size_t Count() const { return m_count; }
  // i from 0 to Count() - 1.
  const FrameEntry& At(std::size_t i) const { return m_blocks[i >> BlockShift][i & (BlockEntries - 1)]; }
  // When the log said when frame i was received: ms since 1970-01-01 UTC.
  std::optional<std::int64_t> ReceivedMs(std::size_t i) const;
  // Whether any frame came with its reception time.
  bool HasReceptionTimes() const { return m_timed; }
  // The frame's source call; empty when unknown.
  std::string_view Source(const FrameEntry& entry) const;
  std::uint64_t CountOf(FrameVerdict verdict) const { return m_byVerdict[static_cast<std::size_t>(verdict)]; }
  // Bytes the frames, times and calls take.
  std::size_t MemoryBytes() const;

 private:
  // 2 MiB a block: one huge page where the system offers them.
  static constexpr int BlockShift = 17;
  static constexpr std::size_t BlockEntries = std::size_t{1} << BlockShift;
  static constexpr std::int64_t NoTime = INT64_MIN;
  struct BlockFree {
    void operator()(FrameEntry* block) const;
  };

  void Add(const FrameEntry& entry, const std::optional<std::int64_t>& receivedMs);
  std::uint32_t Intern(std::string_view call);

  // Looks calls up by string_view, without making a string per frame.
  struct CallHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view call) const { return std::hash<std::string_view>{}(call); }
  };

  std::vector<std::unique_ptr<FrameEntry[], BlockFree>> m_blocks;
  std::size_t m_count = 0;
  // Empty until a frame comes with its reception time, then one a frame.
  std::vector<std::int64_t> m_times;
  bool m_timed = false;
  std::vector<std::string> m_calls;  // index 0 is the empty call
  std::unordered_map<std::string, std::uint32_t, CallHash, std::equal_to<>> m_callIndex;
  std::uint32_t m_lastCall = 0;  // a station's frames tend to come in runs
  std::array<std::uint64_t, FrameVerdictCount> m_byVerdict{};
};

// "N frames read, M beacons decoded, K rejected (a another station, ...)":
// the batch command's summary words, without the log and CSV names.
// cutShortAs, when given, names the frames cut short instead (a live
// source's are cut by a lost connection, not by the end of a file).
std::string LoadSummary(const LoadReport& report, std::string_view cutShortAs = {});

}  // namespace qelta
