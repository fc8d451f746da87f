/*
 * Feeds LoadLog logs assembled byte by byte from framegen pieces and checks what comes back
 * through the hooks and in the LoadReport. Beacons arrive at onBeacon or onBeaconFrame, refused
 * frames at onRejected with a reason, while the report counts frames by verdict and timestamps
 * apart from them. Most logs are read from memory; only the file error test goes through paths.
 * The later tests follow a reception time from a timestamp frame to the beacon it dates.
 */
#include "ingest/log_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "frame_builder.h"
#include "ingest/timestamp_frame.h"
#include "model/error.h"

namespace qelta {
namespace {

using framegen::Bytes;
using framegen::InfoField;

// The counter marks a beacon so that a test can tell which one came out. Byte 7 is reported as
// Value[3] at half its size: 1 gives 0.5, 9 gives 4.5 and 0xC0 (192) gives 96.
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
    // The text is copied into a string during the call, so later checks do not depend on how long
    // the frame's own source lasts. Entry i here belongs to rejected[i].
    out.sources.emplace_back(f.source);
  };
  hooks.afterFrame = [&] { ++out.afterFrameCalls; };
  MemoryByteSource source(log);
  out.report = LoadLog(source, hooks);
  return out;
}

TEST(LogLoader, LastBeaconCutShortIsDropped) {
  Bytes log;
  for (std::uint8_t i = 1; i <= 3; ++i)
    framegen::Append(log, framegen::KissWrap(framegen::BeaconFrame(InfoWithCounter(i))));
  // The frame is still counted, under CutShort, which is why framesRead is 3 with two records. Its
  // bytes also count towards bytesRead.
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
  // Another station's frame comes first so that the beacon's offset is not zero; a hook that gave
  // zero or the wrong frame's place would be noticed.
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
  // The six are the other station, the first beacon, SSID 1, the short frame, the damaged one and
  // the last beacon. Two are beacons, which leaves four rejected.
  EXPECT_EQ(r.framesRead, 6u);  // the empty frames between FENDs are not counted
  EXPECT_EQ(r.beacons, 2u);
  EXPECT_EQ(r.Rejected(), 4u);
  ASSERT_EQ(loaded.rejected.size(), 4u);
  EXPECT_EQ(loaded.rejected[0].reason, FrameVerdict::AnotherStation);
  EXPECT_EQ(loaded.sources[0], "N0CALL-3");
  // An offset points at the frame's opening FEND, counted from the start of the input: here just
  // past the two noise bytes.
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
  // Nothing at all, FENDs that enclose only empty frames, and bytes that no FEND ever opens as a
  // frame.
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
  // With no FEND in the input afterFrame never runs, so afterChunk is the caller's only chance to
  // act during the load. Five calls over 5 MiB means at least one for each MiB on average.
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

namespace qelta {
namespace {

// Each beacon's reception time as the loader gives it ("-" for none), the
// timestamps counted apart from frames.
struct DatedCase {
  const char* name;
  std::vector<Bytes> pieces;
  std::string times;
  std::uint64_t timestamps;
  std::uint64_t framesRead;
};

TEST(LogLoader, BeaconsTakeTheTimeOfTheTimestampFrameDirectlyBefore) {
  auto ts = [](std::int64_t ms) {
    Bytes out;
    AppendTimestampFrame(out, ms);
    return out;
  };
  const Bytes beacon = framegen::KissWrap(framegen::BeaconFrame(InfoWithCounter(1)));
  const Bytes other = framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", 0}, Bytes(30, 0x41)));
  const Bytes padding = {Fend, Fend, Fend};
  // 0xC0 and 0xDB among the time's bytes travel escaped.
  const std::int64_t escaped = 0x0000C0DBC0DB0001;
  Bytes command9(20, 0x41);
  command9[0] = KissTimestampCommand;
  const Bytes longCommand9 = framegen::KissWrap(command9);
  // Unescaped, this is the command byte and eight more, with 0x41 kept as one of them. The FESC
  // before 0x41 is what spoils it, not a missing byte.
  const Bytes damaged = {Fend, 0x09, 0, 0, 0, 0, Fesc, 0x41, 0, 0, 1, Fend};
  // Timestamps never add to framesRead. Two timestamps and one beacon give 2 and 1, with only the
  // later time used. The time -1 has all its bits set, so read as an unsigned count it lies beyond
  // the signed range.
  const DatedCase cases[] = {
      {"no timestamps", {beacon, beacon}, "- -", 0, 2},
      {"each beacon dated", {ts(1000), beacon, ts(2000), beacon}, "1000 2000", 2, 2},
      {"escaped time", {ts(escaped), beacon}, std::to_string(escaped), 1, 1},
      {"padding between does not count", {ts(1000), padding, beacon}, "1000", 1, 1},
      {"another frame uses the time up", {ts(1000), other, beacon}, "-", 1, 2},
      {"a later timestamp replaces an earlier one", {ts(1000), ts(2000), beacon}, "2000", 2, 1},
      {"a time is used once", {ts(1000), beacon, beacon}, "1000 -", 1, 2},
      {"command 9 of another length is a frame", {longCommand9, beacon}, "-", 0, 2},
      {"a damaged timestamp is a frame", {damaged, beacon}, "-", 0, 2},
      {"a timestamp at the end dates nothing", {beacon, ts(1000)}, "-", 1, 1},
      // Only times from 1970 to the end of 9999 are taken; any other is a
      // timestamp that dates nothing, and still uses up the one before it.
      {"1970 is the first time", {ts(0), beacon}, "0", 1, 1},
      {"the end of 9999 is the last time", {ts(LatestTimestampMs), beacon}, "253402300799999", 1, 1},
      {"year 10000 dates nothing", {ts(LatestTimestampMs + 1), beacon}, "-", 1, 1},
      {"the largest signed count dates nothing", {ts(std::numeric_limits<std::int64_t>::max()), beacon}, "-", 1, 1},
      {"a count past the signed ones dates nothing", {ts(-1), beacon}, "-", 1, 1},
      {"a time out of range replaces an earlier one", {ts(1000), ts(LatestTimestampMs + 1), beacon}, "-", 2, 1},
  };
  for (const auto& c : cases) {
    Bytes log;
    for (const auto& piece : c.pieces) framegen::Append(log, piece);
    std::string times;
    LoadHooks hooks;
    hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord&) {
      times += (times.empty() ? "" : " ") + (frame.receivedMs ? std::to_string(*frame.receivedMs) : "-");
    };
    std::vector<FrameVerdict> rejected;
    hooks.onRejected = [&](const RejectedFrame& f) { rejected.push_back(f.reason); };
    MemoryByteSource source(log);
    const LoadReport report = LoadLog(source, hooks);
    EXPECT_EQ(times, c.times) << c.name;
    EXPECT_EQ(report.timestamps, c.timestamps) << c.name;
    EXPECT_EQ(report.framesRead, c.framesRead) << c.name;
    // Each counted frame is either a beacon or rejected, so the two must add up: the other
    // station's frame and one beacon make 2 frames and 1 rejection.
    EXPECT_EQ(report.Rejected(), c.framesRead - report.beacons) << c.name;
    // The row is picked by the start of its name, so renaming it would silently drop this check.
    // Its long frame comes before the beacon, hence index 0.
    if (std::string(c.name).find("command 9") == 0) {
      EXPECT_EQ(rejected.at(0), FrameVerdict::NotPort0);
    }
  }
}

TEST(LogLoader, ACutShortFrameUsesTheTimeUp) {
  Bytes log;
  AppendTimestampFrame(log, 5000);
  // The timestamp's closing FEND also opens the next frame, so this single byte is enough to start
  // one that never closes.
  log.push_back(0x01);  // a frame the end cuts short
  const Bytes beacon = framegen::KissWrap(framegen::BeaconFrame(InfoWithCounter(1)));
  MemoryByteSource source(log);
  LoadReport report = LoadLog(source, {});
  EXPECT_EQ(report.timestamps, 1u);
  EXPECT_EQ(report.byVerdict[static_cast<std::size_t>(FrameVerdict::CutShort)], 1u);
  // And a time handed in from before the input dates its first beacon.
  std::optional<std::int64_t> seen;
  LoadHooks hooks;
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord&) { seen = frame.receivedMs; };
  MemoryByteSource second(beacon);
  // The third argument acts as if a timestamp of 7000 stood just before the first byte; the log
  // itself holds none.
  LoadLog(second, hooks, 7000);
  EXPECT_EQ(seen, 7000);
}

}  // namespace
}  // namespace qelta
