#include "ingest/frame_list.h"

#include <algorithm>

namespace qelta {
namespace {

std::uint16_t StoredLength(std::size_t length, FrameVerdict verdict) {
  if (verdict == FrameVerdict::TooLong) return FrameEntry::LongerThanKept;
  return static_cast<std::uint16_t>(std::min<std::size_t>(length, FrameEntry::LongerThanKept - 1));
}

std::int64_t StoredTime(const std::optional<std::int64_t>& receivedMs) {
  return receivedMs.value_or(FrameEntry::NoTime);
}

}  // namespace

FrameList::FrameList() : m_calls{std::string()} {}

void FrameList::AddBeacon(const BeaconFrame& frame, std::uint32_t record) {
  m_frames.push_back(FrameEntry{frame.offset, StoredTime(frame.receivedMs), record,
                                StoredLength(frame.bytes.size(), FrameVerdict::Beacon),
                                static_cast<std::uint8_t>(FrameVerdict::Beacon)});
  ++m_byVerdict[static_cast<std::size_t>(FrameVerdict::Beacon)];
}

void FrameList::AddRejected(const RejectedFrame& frame) {
  m_frames.push_back(FrameEntry{frame.offset, StoredTime(frame.receivedMs), Intern(frame.source),
                                StoredLength(frame.length, frame.reason), static_cast<std::uint8_t>(frame.reason)});
  ++m_byVerdict[static_cast<std::size_t>(frame.reason)];
}

std::uint32_t FrameList::Intern(std::string_view call) {
  if (call.empty()) return 0;
  std::string key(call);
  const auto found = m_callIndex.find(key);
  if (found != m_callIndex.end()) return found->second;
  const auto index = static_cast<std::uint32_t>(m_calls.size());
  m_calls.push_back(key);
  m_callIndex.emplace(std::move(key), index);
  return index;
}

std::string_view FrameList::Source(const FrameEntry& entry) const {
  if (entry.IsBeacon()) return SatelliteCall;
  return entry.detail < m_calls.size() ? std::string_view(m_calls[entry.detail]) : std::string_view();
}

std::size_t FrameList::MemoryBytes() const {
  std::size_t bytes = m_frames.capacity() * sizeof(FrameEntry);
  for (const std::string& call : m_calls) bytes += sizeof(std::string) + call.capacity();
  return bytes + m_callIndex.size() * (sizeof(std::string) + 2 * sizeof(void*) + sizeof(std::uint32_t));
}

std::string LoadSummary(const LoadReport& report) {
  std::string line = std::to_string(report.framesRead);
  line.append(" frames read, ").append(std::to_string(report.beacons)).append(" beacons decoded, ");
  line.append(std::to_string(report.Rejected())).append(" rejected");
  std::string reasons;
  for (int v = 0; v < FrameVerdictCount; ++v) {
    const auto verdict = static_cast<FrameVerdict>(v);
    const auto n = report.byVerdict[static_cast<std::size_t>(v)];
    if (verdict == FrameVerdict::Beacon || n == 0) continue;
    if (!reasons.empty()) reasons.append(", ");
    reasons.append(std::to_string(n)).append(" ").append(Describe(verdict));
  }
  if (!reasons.empty()) line.append(" (").append(reasons).append(")");
  return line;
}

}  // namespace qelta
