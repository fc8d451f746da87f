#include "ingest/frame_intake.h"

#include <string>

#include "ingest/telemetry_decoder.h"
#include "ingest/timestamp_frame.h"

namespace qelta {

void FrameIntake::Reject(std::span<const std::uint8_t> frame, FrameVerdict verdict, std::uint64_t offset) {
  ++m_report.byVerdict[static_cast<std::size_t>(verdict)];
  if (!m_hooks.onRejected) return;
  RejectedFrame rejected{offset, verdict, {}};
  std::string source;
  if (verdict == FrameVerdict::AnotherStation || verdict == FrameVerdict::SsidNotZero) {
    source = SourceCall(frame);
    rejected.source = source;
  }
  m_hooks.onRejected(rejected);
}

FrameUse FrameIntake::Take(std::span<const std::uint8_t> frame, FrameFault fault, std::uint64_t offset) {
  // Two FENDs in a row are padding, not a frame; a lone FESC between them
  // leaves no byte but is a damaged frame all the same.
  if (frame.empty() && fault == FrameFault::None) return FrameUse::Padding;
  if (IsTimestampFrame(frame, fault)) {
    ++m_report.timestamps;
    m_time = TimestampOf(frame);
    if (m_hooks.onTimestamp) m_hooks.onTimestamp(offset, m_time);
    return FrameUse::Timestamp;
  }
  // Whatever this frame is, the time was its own.
  const std::optional<std::int64_t> time = m_time;
  m_time.reset();
  ++m_report.framesRead;
  const FrameVerdict verdict = ClassifyFrame(frame, fault);
  if (verdict != FrameVerdict::Beacon) {
    Reject(frame, verdict, offset);
    return FrameUse::Rejected;
  }
  ++m_report.beacons;
  ++m_report.byVerdict[static_cast<std::size_t>(FrameVerdict::Beacon)];
  DecodeTelemetry(frame, m_record);
  m_lastReceived = time;
  if (m_hooks.onBeacon) m_hooks.onBeacon(m_record);
  if (m_hooks.onBeaconFrame) m_hooks.onBeaconFrame(BeaconFrame{frame, offset, time}, m_record);
  return FrameUse::Beacon;
}

void FrameIntake::TakeCutShort(std::uint64_t offset) {
  m_time.reset();
  ++m_report.framesRead;
  Reject({}, FrameVerdict::CutShort, offset);
}

}  // namespace qelta
