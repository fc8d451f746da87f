#pragma once

// What the live command tests check a run against: the frames a TNC sent,
// the recorded log without its timestamp frames, the batch CSV of a log.
#include <filesystem>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "decoded_bytes.h"
#include "frame_builder.h"
#include "ingest/kiss_framer.h"
#include "ingest/timestamp_frame.h"
#include "temp_dir.h"

namespace qelta::testing {

using framegen::Bytes;

// The frames a TNC sends: beacons (counter i) among other stations' frames,
// escapes and padding, each as its wire bytes FEND to FEND.
inline std::vector<Bytes> TncFrames(int count) {
  std::vector<Bytes> frames;
  for (int i = 0; i < count; ++i) {
    framegen::InfoField info{};
    info[7] = static_cast<std::uint8_t>(i);
    info[20] = Fend;  // travels escaped
    if (i % 3 == 1) {
      frames.push_back(framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", i % 16}, Bytes(20 + i % 40, 0xDB))));
    } else {
      frames.push_back(framegen::KissWrap(framegen::BeaconFrame(info)));
    }
  }
  return frames;
}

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

inline std::string RecordedLog(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".kss") return entry.path().string();
  }
  return "";
}

// The batch command's CSV of a log, with the reception column.
inline std::string BatchCsv(const std::string& log, const std::string& csv, bool utc = true) {
  const cli::Console console{[](std::string_view) {}, [](std::string_view) {}, -1, {}};
  std::vector<std::string> args = {"-o", csv, log};
  if (utc) args.insert(args.begin(), "--utc");
  cli::RunCommand(cli::ParseCommandLine(args), '.', console);
  return ReadFile(csv);
}

inline std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace qelta::testing
