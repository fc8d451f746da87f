#include "live/live_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "export/csv_writer.h"
#include "frame_builder.h"
#include "ingest/timestamp_frame.h"
#include "live_frames.h"
#include "log_generator.h"
#include "model/error.h"
#include "temp_dir.h"

namespace qelta {
namespace {

using framegen::Bytes;
using testing::BatchCsv;
using testing::ReadFile;
using testing::TempDir;

Bytes GeneratedLog(std::uint64_t beacons, std::uint64_t seed) {
  Bytes bytes;
  genlog::GenerateLog({beacons, 1.5, seed, true}, [&](std::span<const std::uint8_t> chunk) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  });
  return bytes;
}

// Piece sizes that put cuts everywhere: inside escapes, on FENDs, across
// several frames at once.
std::vector<std::size_t> OddPieces(std::size_t total) {
  std::vector<std::size_t> sizes;
  const std::size_t pattern[] = {1, 2, 3, 7, 64, 1, 300, 5, 1500, 2};
  for (std::size_t at = 0, i = 0; at < total; ++i) {
    sizes.push_back(std::min(pattern[i % 10], total - at));
    at += sizes.back();
  }
  return sizes;
}

// What a TNC sends (a generated log with awkward frames and a cut-short
// end) arrives in odd pieces over three connections, two of them lost in
// the middle of a frame: every complete frame is recorded once, each with
// its reception time, the frames cut off are counted and not recorded, and
// the CSV is the batch CSV of the recorded log.
TEST(LiveSession, RecordsEveryCompleteFrameOnceAndKeepsTheCsvOfTheRecord) {
  TempDir dir;
  const Bytes sent = GeneratedLog(300, 5);
  const std::size_t drops[] = {sent.size() / 3, 2 * sent.size() / 3};
  std::vector<std::uint64_t> numbers;
  LiveSessionOptions options;
  options.recordFolder = dir.Path().string();
  options.receptionColumn = true;
  options.startMs = 1'797'208'496'789;
  LiveSession session(options, {[&](const LiveBeacon& b) { numbers.push_back(b.number); }, {}, {}});
  std::size_t at = 0;
  std::int64_t now = options.startMs;
  for (const std::size_t size : OddPieces(sent.size())) {
    session.Receive(std::span(sent).subspan(at, size), now += 3);
    at += size;
    for (const std::size_t drop : drops) {
      if (at - size < drop && drop <= at) session.ConnectionLost();
    }
  }
  session.Finish();

  EXPECT_EQ(session.LogPath(), dir.File("JQ1YGU-20261214-003456Z.kss"));
  EXPECT_EQ(session.CsvPath(), dir.File("JQ1YGU-20261214-003456Z.csv"));
  // Loaded again, the record holds the same frames, each dated, none cut.
  LoadReport again = LoadLog(session.LogPath(), {});
  const LoadReport& live = session.Report();
  const auto cutShort = static_cast<std::size_t>(FrameVerdict::CutShort);
  EXPECT_EQ(again.timestamps, again.framesRead);
  EXPECT_EQ(again.framesRead + live.byVerdict[cutShort], live.framesRead);
  EXPECT_EQ(again.framesRead, session.FramesRecorded());
  EXPECT_EQ(again.byVerdict[cutShort], 0u);
  EXPECT_GE(live.byVerdict[cutShort], 2u);  // both drops fall inside frames
  EXPECT_EQ(again.beacons, live.beacons);
  EXPECT_GT(live.beacons, 250u);
  EXPECT_EQ(numbers.size(), live.beacons);
  EXPECT_EQ(numbers.back(), live.beacons);
  const std::string csv = ReadFile(session.CsvPath());
  EXPECT_EQ(csv, BatchCsv(session.LogPath()));
  EXPECT_EQ(csv.find(";;"), std::string::npos);  // every beacon has its time
}

// The same bytes in a followed log give the same frames, offsets and CSV
// as the batch load of the whole file, however they arrive.
TEST(LiveSession, AFollowedLogGivesWhatTheBatchLoadGives) {
  TempDir dir;
  Bytes log;
  AppendTimestampFrame(log, 1000);
  framegen::Append(log, GeneratedLog(100, 9));
  const std::string path = dir.File("pass.kss");
  testing::WriteFile(path, std::string(log.begin(), log.end()));
  std::string liveRejections, batchRejections;
  auto line = [](std::string& out) {
    return [&out](const RejectedFrame& f) { out += std::to_string(f.offset) + std::string(Describe(f.reason)) + "\n"; };
  };
  LiveSessionOptions options;
  options.followedLog = path;
  options.receptionColumn = true;
  {
    LiveSession session(options, {{}, line(liveRejections), {}});
    std::size_t at = 0;
    for (const std::size_t size : OddPieces(log.size())) {
      session.Receive(std::span(log).subspan(at, size), 0);
      at += size;
    }
    session.Finish();
    EXPECT_EQ(session.CsvPath(), dir.File("pass.csv"));
  }
  LoadHooks hooks;
  hooks.onRejected = line(batchRejections);
  LoadLog(path, hooks);
  EXPECT_EQ(liveRejections, batchRejections);
  EXPECT_EQ(ReadFile(dir.File("pass.csv")), BatchCsv(path));
}

// Each beacon handed over live carries its bytes and the offset a load of
// the recorded or followed log reports for it, whatever the pieces.
TEST(LiveSession, ABeaconsFrameAndOffsetAreTheLoadedLogs) {
  for (const bool recording : {true, false}) {
    SCOPED_TRACE(recording ? "recorded" : "followed");
    TempDir dir;
    const Bytes sent = GeneratedLog(120, 11);
    LiveSessionOptions options;
    if (recording) {
      options.recordFolder = dir.Path().string();
    } else {
      options.followedLog = dir.File("pass.kss");
      testing::WriteFile(options.followedLog, std::string(sent.begin(), sent.end()));
    }
    std::vector<std::pair<std::uint64_t, Bytes>> live, loaded;
    LiveSession session(
        options,
        {[&](const LiveBeacon& b) { live.emplace_back(b.offset, Bytes(b.frame.begin(), b.frame.end())); }, {}, {}});
    std::size_t at = 0;
    for (const std::size_t size : OddPieces(sent.size())) {
      session.Receive(std::span(sent).subspan(at, size), 0);
      at += size;
    }
    session.Finish();
    LoadHooks hooks;
    hooks.onBeaconFrame = [&](const BeaconFrame& f, const TelemetryRecord&) {
      loaded.emplace_back(f.offset, Bytes(f.bytes.begin(), f.bytes.end()));
    };
    LoadLog(session.LogPath(), hooks);
    EXPECT_GT(live.size(), 100u);
    EXPECT_EQ(live, loaded);
  }
}

TEST(LiveSession, StartingOverEmptiesTheCsvToItsHeader) {
  TempDir dir;
  const Bytes beacon = framegen::KissWrap(framegen::BeaconFrame({}));
  LiveSessionOptions options;
  options.followedLog = dir.File("pass.kss");
  LiveSession session(options, {});
  session.Receive(beacon, 0);
  session.Receive(beacon, 0);
  session.Receive({beacon.data(), 40}, 0);  // the log is cut, then started anew
  session.StartOver();
  session.Receive(beacon, 0);
  session.Finish();
  EXPECT_EQ(session.Report().beacons, 1u);
  EXPECT_EQ(session.Report().framesRead, 1u);
  const std::string csv = ReadFile(dir.File("pass.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
}

// A peer sending a frame without end costs no memory beyond the cap; what
// is recorded still reads back as too long.
TEST(LiveSession, AnEndlessFrameIsRecordedCappedAndTooLong) {
  TempDir dir;
  LiveSessionOptions options;
  options.recordFolder = dir.Path().string();
  LiveSession session(options, {});
  const Bytes open = {Fend, 0x00};
  session.Receive(open, 0);
  const Bytes chunk(100'000, 0x41);
  for (int i = 0; i < 20; ++i) session.Receive(chunk, 0);
  const Bytes close = {Fend};
  session.Receive(close, 0);
  session.Receive(framegen::KissWrap(framegen::BeaconFrame({})), 0);
  session.Finish();
  EXPECT_LT(std::filesystem::file_size(session.LogPath()), MaxRecordedFrame + 200);
  const LoadReport again = LoadLog(session.LogPath(), {});
  EXPECT_EQ(again.byVerdict[static_cast<std::size_t>(FrameVerdict::TooLong)], 1u);
  EXPECT_EQ(again.beacons, 1u);
}

}  // namespace
}  // namespace qelta
