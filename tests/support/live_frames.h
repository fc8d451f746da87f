#pragma once

// What the live tests check a pass against: the frames a TNC sends, the log
// it was recorded into, and the CSV a batch load of that log writes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "export/csv_writer.h"
#include "frame_builder.h"
#include "ingest/kiss_framer.h"
#include "ingest/log_loader.h"

namespace qelta::testing {

// The telemetry of the i-th beacon a test TNC sends.
using BeaconMaker = std::function<framegen::InfoField(int i)>;

// Counter i in one byte: every beacon of a pass differs.
inline framegen::InfoField CountedBeacon(int i) {
  framegen::InfoField info{};
  info[7] = static_cast<std::uint8_t>(i);
  return info;
}

// The frames a TNC sends: beacons among other stations' frames (every third
// frame), with bytes that travel escaped, each as its wire bytes FEND to FEND.
inline std::vector<framegen::Bytes> TncFrames(int count, const BeaconMaker& beacon = CountedBeacon) {
  std::vector<framegen::Bytes> frames;
  for (int i = 0; i < count; ++i) {
    if (i % 3 == 1) {
      const framegen::Bytes body(static_cast<std::size_t>(20 + i % 40), 0xDB);
      frames.push_back(framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", i % 16}, body)));
    } else {
      framegen::InfoField info = beacon(i);
      info[20] = Fend;  // travels escaped
      frames.push_back(framegen::KissWrap(framegen::BeaconFrame(info)));
    }
  }
  return frames;
}

// The log a pass recorded into folder, or "" when there is none.
inline std::string RecordedLog(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".kss" && name.rfind("JQ1YGU-", 0) == 0) return entry.path().string();
  }
  return "";
}

// The CSV a batch load of the log writes, with or without the reception
// column.
inline std::string BatchCsv(const std::string& log, bool receptionColumn = true) {
  StringSink sink;
  CsvWriter writer(sink, '.');
  writer.WriteHeader(receptionColumn);
  LoadHooks hooks;
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord& record) {
    if (receptionColumn) {
      writer.WriteRecord(record, frame.receivedMs);
    } else {
      writer.WriteRecord(record);
    }
  };
  LoadLog(log, hooks);
  writer.Flush();
  return sink.text;
}

}  // namespace qelta::testing
