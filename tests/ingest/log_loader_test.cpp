#include "ingest/log_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "frame_builder.h"
#include "model/error.h"

namespace qelta {
namespace {

using framegen::Bytes;
using framegen::InfoField;

InfoField InfoWithCounter(std::uint8_t counter) {
  InfoField info{};
  info[7] = counter;
  return info;
}

struct Loaded {
  LoadReport report;
  std::vector<TelemetryRecord> records;
  std::vector<RejectedFrame> rejected;
  std::vector<std::string> sources;
  int afterFrameCalls = 0;
};

Loaded Load(const Bytes& log) {
  Loaded out;
  LoadHooks hooks;
  hooks.onBeacon = [&](const TelemetryRecord& r) { out.records.push_back(r); };
  hooks.onRejected = [&](const RejectedFrame& f) {
    out.rejected.push_back(f);
    out.sources.emplace_back(f.source);
  };
  hooks.afterFrame = [&] { ++out.afterFrameCalls; };
  MemoryByteSource source(log);
  out.report = LoadLog(source, hooks);
  return out;
}

TEST(LogLoader, LastBeaconCutShortIsDropped) {
  Bytes log;
  for (std::uint8_t i = 1; i <= 3; ++i) framegen::Append(log, framegen::KissWrap(framegen::BeaconFrame(InfoWithCounter(i))));
  log.pop_back();  // the third beacon loses its closing FEND
  const auto loaded = Load(log);
  ASSERT_EQ(loaded.records.size(), 2u);
  EXPECT_EQ(loaded.records[0].Value[3], 0.5);
  EXPECT_EQ(loaded.records[1].Value[3], 1.0);
  EXPECT_EQ(loaded.report.framesRead, 3u);
  EXPECT_EQ(loaded.report.byVerdict[static_cast<std::size_t>(FrameVerdict::CutShort)], 1u);
  EXPECT_EQ(loaded.report.bytesRead, log.size());
}

TEST(LogLoader, BeaconFrameGivesTheBeaconsOwnBytesAndOffset) {
  Bytes log;
  framegen::Append(log, framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", 3}, Bytes(30, 0x41))));
  const std::uint64_t beaconOffset = log.size();
  // 0xC0 in the telemetry arrives escaped; the hook must see it unescaped.
  const Bytes beacon = framegen::BeaconFrame(InfoWithCounter(0xC0));
  framegen::Append(log, framegen::KissWrap(beacon));
  std::vector<std::pair<Bytes, std::uint64_t>> seen;
  std::vector<double> counters;
  LoadHooks hooks;
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord& record) {
    seen.emplace_back(Bytes(frame.bytes.begin(), frame.bytes.end()), frame.offset);
    counters.push_back(record.Value[3]);
    EXPECT_FALSE(frame.receivedMs.has_value());
  };
  MemoryByteSource source(log);
  LoadLog(source, hooks);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, beacon);
  EXPECT_EQ(seen[0].second, beaconOffset);
  EXPECT_EQ(counters, std::vector<double>{96.0});
}

TEST(LogLoader, CountsEveryFrameByVerdictAndNamesWhereItStood) {
  Bytes log = {0x42, 0x42};  // noise before the first FEND
  framegen::Append(log, framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", 3}, Bytes(30, 0x41))));
  const std::uint64_t beaconOffset = log.size();
  framegen::Append(log, framegen::KissWrap(framegen::BeaconFrame(InfoWithCounter(0xC0))));
  const std::uint64_t ssidOffset = log.size();
  framegen::Append(log, framegen::KissWrap(framegen::UiFrame({"JBEACN", 0}, {"JQ1YGU", 1}, Bytes(76, 0))));
  // A short frame from the satellite right after a full beacon: the bytes
  // it lacks must not come from the beacon before it.
  framegen::Append(log, framegen::KissWrap(framegen::UiFrame({"JBEACN", 0}, {"JQ1YGU", 0}, Bytes(20, 0))));
  // A damaged escape must not spoil the beacon after it.
  framegen::Append(log, Bytes{0xC0, 0x00, 0xDB, 0xC0});
  framegen::Append(log, framegen::KissWrap(framegen::BeaconFrame(InfoWithCounter(9))));

  const auto loaded = Load(log);
  ASSERT_EQ(loaded.records.size(), 2u);
  EXPECT_EQ(loaded.records[0].Value[3], 96.0);
  EXPECT_EQ(loaded.records[1].Value[3], 4.5);
  const auto& r = loaded.report;
  EXPECT_EQ(r.framesRead, 6u);  // the empty frames between FENDs are not counted
  EXPECT_EQ(r.beacons, 2u);
  EXPECT_EQ(r.Rejected(), 4u);
  ASSERT_EQ(loaded.rejected.size(), 4u);
  EXPECT_EQ(loaded.rejected[0].reason, FrameVerdict::AnotherStation);
  EXPECT_EQ(loaded.sources[0], "N0CALL-3");
  EXPECT_EQ(loaded.rejected[0].offset, 2u);
  EXPECT_EQ(loaded.rejected[1].reason, FrameVerdict::SsidNotZero);
  EXPECT_EQ(loaded.sources[1], "JQ1YGU-1");
  EXPECT_EQ(loaded.rejected[1].offset, ssidOffset);
  EXPECT_EQ(loaded.rejected[2].reason, FrameVerdict::TooShort);
  EXPECT_EQ(loaded.rejected[3].reason, FrameVerdict::DamagedEscape);
  EXPECT_GT(ssidOffset, beaconOffset);
  // Called after every FEND-delimited frame, the empty ones included.
  EXPECT_EQ(loaded.afterFrameCalls, 11);
}

TEST(LogLoader, InputWithoutFramesIsNoError) {
  for (const Bytes& log : {Bytes{}, Bytes(1000, 0xC0), Bytes(1000, 0x55)}) {
    const auto loaded = Load(log);
    EXPECT_EQ(loaded.report.framesRead, 0u);
    EXPECT_EQ(loaded.report.beacons, 0u);
  }
}

TEST(LogLoader, AnswersItsCallerInsideLongStretchesWithoutFrames) {
  Bytes log(5 << 20, 0x55);  // 5 MiB and not one FEND
  int chunks = 0, frames = 0;
  LoadHooks hooks;
  hooks.afterChunk = [&] { ++chunks; };
  hooks.afterFrame = [&] { ++frames; };
  MemoryByteSource source(log);
  LoadLog(source, hooks);
  EXPECT_GE(chunks, 5);
  EXPECT_EQ(frames, 0);
}

TEST(LogLoader, FileErrorsNameTheFile) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string missing = (dir / "qelta-no-such-log.kss").string();
  try {
    LoadLog(missing, {});
    FAIL() << "no error";
  } catch (const QeltaError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot open log '" + missing + "': No such file or directory");
  }
  try {
    LoadLog(dir.string(), {});
    FAIL() << "no error";
  } catch (const QeltaError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot read log '" + dir.string() + "': it is a directory");
  }
}

}  // namespace
}  // namespace qelta
