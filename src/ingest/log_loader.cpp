#include "ingest/log_loader.h"

#include "ingest/kiss_reader.h"
#include "ingest/telemetry_decoder.h"

namespace qelta {
namespace {

void Reject(const LoadHooks& hooks, LoadReport& report, const KissReader& reader, FrameVerdict verdict) {
  ++report.byVerdict[static_cast<std::size_t>(verdict)];
  if (!hooks.onRejected) return;
  RejectedFrame rejected{reader.FrameOffset(), verdict, {}, reader.Data().size(), std::nullopt};
  std::string source;
  if (verdict == FrameVerdict::AnotherStation || verdict == FrameVerdict::SsidNotZero) {
    source = SourceCall(reader.Data());
    rejected.source = source;
  }
  hooks.onRejected(rejected);
}

void TakeFrame(const LoadHooks& hooks, LoadReport& report, const KissReader& reader, TelemetryRecord& record) {
  const auto frame = reader.Data();
  // Two FENDs in a row are padding, not a frame; a lone FESC between them
  // leaves no byte but is a damaged frame all the same.
  if (frame.empty() && reader.Fault() == FrameFault::None) return;
  ++report.framesRead;
  const FrameVerdict verdict = ClassifyFrame(frame, reader.Fault());
  if (verdict != FrameVerdict::Beacon) {
    Reject(hooks, report, reader, verdict);
    return;
  }
  ++report.beacons;
  ++report.byVerdict[static_cast<std::size_t>(FrameVerdict::Beacon)];
  DecodeTelemetry(frame, record);
  if (hooks.onBeacon) hooks.onBeacon(record);
  if (hooks.onBeaconFrame) hooks.onBeaconFrame(BeaconFrame{frame, reader.FrameOffset(), std::nullopt}, record);
}

}  // namespace

LoadReport LoadLog(ByteSource& source, const LoadHooks& hooks) {
  LoadReport report;
  KissReader reader(source, hooks.afterChunk);
  TelemetryRecord record;
  for (;;) {
    const FrameOutcome outcome = reader.ReadKissFrame();
    if (outcome == FrameOutcome::EndOfInput) break;
    if (outcome == FrameOutcome::Complete) {
      TakeFrame(hooks, report, reader, record);
    } else {
      ++report.framesRead;
      Reject(hooks, report, reader, FrameVerdict::CutShort);
    }
    if (hooks.afterFrame) hooks.afterFrame();
  }
  report.bytesRead = reader.BytesRead();
  return report;
}

LoadReport LoadLog(const std::string& path, const LoadHooks& hooks) {
  FileByteSource source(path);
  return LoadLog(source, hooks);
}

}  // namespace qelta
