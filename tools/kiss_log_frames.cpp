/*
 * Reads the log frame by frame until the end of input and sorts each outcome into kept, counted as
 * skipped, or ignored.
 */
#include "kiss_log_frames.h"

#include "ingest/beacon_check.h"
#include "ingest/kiss_reader.h"

namespace qelta::afsk {

LogFrames KissDataFrames(std::span<const std::uint8_t> log) {
  MemoryByteSource source(log);
  KissReader reader(source);
  LogFrames out;
  for (FrameOutcome outcome; (outcome = reader.ReadKissFrame()) != FrameOutcome::EndOfInput;) {
    const std::span<const std::uint8_t> data = reader.Data();
    // Tested before emptiness, so a cut-off frame counts even without data.
    if (outcome == FrameOutcome::CutShort) {
      ++out.skipped;
    } else if (data.empty()) {
      continue;
    } else if (data.front() != KissDataPort0 || reader.Fault() != FrameFault::None || data.size() == 1) {
      // A command byte alone has no frame behind it and counts as skipped.
      ++out.skipped;
    } else {
      out.frames.emplace_back(data.begin() + 1, data.end());
    }
  }
  return out;
}

}  // namespace qelta::afsk
