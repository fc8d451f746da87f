#pragma once

// What the live command tests check a run against, beside the frames a TNC
// sent (live_frames.h): the recorded log without its timestamp frames.
#include <filesystem>
#include <string>
#include <vector>

#include "cli/decode/decode_command.h"
#include "decoded_bytes.h"
#include "frame_builder.h"
#include "ingest/kiss_framer.h"
#include "ingest/timestamp_frame.h"
#include "live_frames.h"
#include "text_count.h"
#include "temp_dir.h"

namespace qelta::testing {

using framegen::Bytes;

// The recorded log without its timestamp frames, which must stand before
// every frame; false when one is missing.
inline bool WithoutTimestamps(const std::string& log, Bytes& frames, std::size_t& timestamps) {
  const std::string text = ReadFile(log);
  const Bytes bytes(text.begin(), text.end());
  KissFramer framer;
  framer.Push(bytes);
  bool dated = false;
  timestamps = 0;
  while (framer.Next()) {
    const auto open = static_cast<std::ptrdiff_t>(framer.FrameOffset());
    const auto close = static_cast<std::ptrdiff_t>(framer.BytesRead());
    if (IsTimestampFrame(framer.Data(), framer.Fault())) {
      ++timestamps;
      dated = true;
    } else if (!framer.Data().empty()) {
      if (!dated) return false;
      frames.insert(frames.end(), bytes.begin() + open, bytes.begin() + close);
      dated = false;
    }
  }
  return !framer.Finish();
}

}  // namespace qelta::testing
