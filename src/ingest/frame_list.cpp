/*
 * Records a load's frames compactly and words its totals. AddBeacon and AddRejected build an
 * entry, which Add appends to fixed-size blocks while keeping the times and verdict counts in
 * step. Source calls are stored once and referred to by index, so an entry's detail has to be read
 * according to its verdict. LoadSummary works from the report alone, not from the list.
 */
#include "ingest/frame_list.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace qelta {
namespace {

std::uint16_t StoredLength(std::size_t length, FrameVerdict verdict) {
  // Other lengths stop at 65534, so 70000 is stored as that and 65535 stays the mark of a too-long
  // frame.
  if (verdict == FrameVerdict::TooLong) return FrameEntry::LongerThanKept;
  return static_cast<std::uint16_t>(std::min<std::size_t>(length, FrameEntry::LongerThanKept - 1));
}

constexpr std::size_t BlockBytes = std::size_t{2} << 20;

}  // namespace

// The blocks come from aligned_alloc, which must be paired with free, not delete[].
void FrameList::BlockFree::operator()(FrameEntry* block) const { std::free(block); }

FrameList::FrameList() : m_calls{std::string()} {}
FrameList::~FrameList() = default;
FrameList::FrameList(FrameList&&) noexcept = default;
FrameList& FrameList::operator=(FrameList&&) noexcept = default;

void FrameList::Add(const FrameEntry& entry, const std::optional<std::int64_t>& receivedMs) {
  static_assert(sizeof(FrameEntry) * BlockEntries == BlockBytes);
  // The low 17 bits of the count; 0 means no block has room, as for frame 131072, the first of the
  // second block.
  const std::size_t slot = m_count & (BlockEntries - 1);
  if (slot == 0) {
    void* block = std::aligned_alloc(BlockBytes, BlockBytes);
    if (block == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // One page fault for the block instead of 512; merely advice.
    ::madvise(block, BlockBytes, MADV_HUGEPAGE);
#endif
    m_blocks.emplace_back(static_cast<FrameEntry*>(block));
  }
  m_blocks.back()[slot] = entry;
  // m_count still excludes this frame: if the first dated one follows five undated, five NoTime
  // values go in ahead of its own, keeping times aligned with frames.
  if (receivedMs && !m_timed) {
    m_timed = true;
    m_times.assign(m_count, NoTime);
  }
  if (m_timed) m_times.push_back(receivedMs.value_or(NoTime));
  ++m_count;
  ++m_byVerdict[entry.verdict];
}

void FrameList::AddBeacon(const BeaconFrame& frame, std::uint32_t record) {
  Add(FrameEntry{frame.offset, record, StoredLength(frame.bytes.size(), FrameVerdict::Beacon),
                 static_cast<std::uint8_t>(FrameVerdict::Beacon)},
      frame.receivedMs);
}

void FrameList::AddRejected(const RejectedFrame& frame) {
  Add(FrameEntry{frame.offset, Intern(frame.source), StoredLength(frame.length, frame.reason),
                 static_cast<std::uint8_t>(frame.reason)},
      frame.receivedMs);
}

std::optional<std::int64_t> FrameList::ReceivedMs(std::size_t i) const {
  // m_times is empty until m_timed is set, so the flag has to be tested before indexing.
  if (!m_timed || m_times[i] == NoTime) return std::nullopt;
  return m_times[i];
}

std::uint32_t FrameList::Intern(std::string_view call) {
  if (call.empty()) return 0;
  // Saves the hash lookup within a run of one station. The initial index 0 is the empty call,
  // which cannot match here.
  if (m_calls[m_lastCall] == call) return m_lastCall;
  const auto found = m_callIndex.find(call);
  if (found != m_callIndex.end()) return m_lastCall = found->second;
  const auto index = static_cast<std::uint32_t>(m_calls.size());
  m_calls.emplace_back(call);
  m_callIndex.emplace(std::string(call), index);
  return m_lastCall = index;
}

std::string_view FrameList::Source(const FrameEntry& entry) const {
  // A beacon's detail is a record number, not a call index, so it must not reach the lookup below.
  if (entry.IsBeacon()) return SatelliteCall;
  return entry.detail < m_calls.size() ? std::string_view(m_calls[entry.detail]) : std::string_view();
}

std::size_t FrameList::MemoryBytes() const {
  std::size_t bytes = m_count * sizeof(FrameEntry) + m_times.size() * sizeof(std::int64_t);
  for (const std::string& call : m_calls) bytes += sizeof(std::string) + call.capacity();
  // An estimate: a map node is counted as its string, two pointers and the index.
  return bytes + m_callIndex.size() * (sizeof(std::string) + 2 * sizeof(void*) + sizeof(std::uint32_t));
}

std::string LoadSummary(const LoadReport& report, std::string_view cutShortAs) {
  std::string line = std::to_string(report.framesRead);
  line.append(" frames read, ").append(std::to_string(report.beacons)).append(" beacons decoded, ");
  line.append(std::to_string(report.Rejected())).append(" rejected");
  std::string reasons;
  for (int v = 0; v < FrameVerdictCount; ++v) {
    const auto verdict = static_cast<FrameVerdict>(v);
    const auto n = report.byVerdict[static_cast<std::size_t>(v)];
    // Verdicts without frames are left out, giving for example "3 rejected (2 another station, 1
    // too short)".
    if (verdict == FrameVerdict::Beacon || n == 0) continue;
    if (!reasons.empty()) reasons.append(", ");
    const bool renamed = verdict == FrameVerdict::CutShort && !cutShortAs.empty();
    reasons.append(std::to_string(n)).append(" ").append(renamed ? cutShortAs : Describe(verdict));
  }
  if (!reasons.empty()) line.append(" (").append(reasons).append(")");
  if (report.timestamps > 0) {
    line.append(", ")
        .append(std::to_string(report.timestamps))
        .append(report.timestamps == 1 ? " timestamp" : " timestamps");
  }
  return line;
}

}  // namespace qelta
