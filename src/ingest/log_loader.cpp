/*
 * Drives a load by pulling frames from the reader one at a time and handing each to an intake that
 * shares the hooks and the report.
 */
#include "ingest/log_loader.h"

#include "ingest/frame_intake.h"
#include "ingest/kiss_reader.h"

namespace qelta {

LoadReport LoadLog(ByteSource& source, const LoadHooks& hooks, std::optional<std::int64_t> timeBefore) {
  LoadReport report;
  KissReader reader(source, hooks.afterChunk);
  FrameIntake intake(hooks, report);
  intake.SetPendingTime(timeBefore);
  for (;;) {
    const FrameOutcome outcome = reader.ReadKissFrame();
    // Only EndOfInput leaves the loop, so after a cut-short frame the reader is asked once more.
    if (outcome == FrameOutcome::EndOfInput) break;
    if (outcome == FrameOutcome::Complete) {
      intake.Take(reader.Data(), reader.Fault(), reader.FrameOffset());
    } else {
      intake.TakeCutShort(reader.FrameOffset());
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
