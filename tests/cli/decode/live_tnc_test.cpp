// qelta-decode --listen on Dire Wolf as the real TNC: a pass put on the air
// by the modulator is heard, recorded and decoded as it comes.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "afsk_modulator.h"
#include "decode_process.h"
#include "live_frames.h"
#include "direwolf_tnc.h"
#include "generated_log.h"
#include "kiss_log_frames.h"
#include "temp_dir.h"

namespace qelta::testing {
namespace {

using namespace std::chrono_literals;
using framegen::Bytes;
using testing::RecordedLog;

// Beacons whose telemetry holds both bytes KISS escapes, among other
// stations' frames.
constexpr genlog::GenOptions PlantedPass{.beacons = 6, .othersRatio = 1.0, .seed = 40};

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(LiveTnc, ListenRecordsAndDecodesWhatDireWolfHears) {
  const genlog::GeneratedLog planted = genlog::Generate(PlantedPass);
  const afsk::LogFrames onAir = afsk::KissDataFrames(planted.bytes);
  bool escapedFend = false, escapedFesc = false;
  for (const Bytes& f : onAir.frames) {
    if (f.size() != BeaconLength - 1) continue;
    escapedFend |= std::find(f.begin(), f.end(), Fend) != f.end();
    escapedFesc |= std::find(f.begin(), f.end(), Fesc) != f.end();
  }
  ASSERT_TRUE(escapedFend && escapedFesc);

  TempDir dir;
  DireWolfTnc tnc;
  RunningDecode decode({"--listen", tnc.KissAddress(), "--record", dir.Path().string()});
  ASSERT_TRUE(tnc.WaitForClients(1, 10s)) << tnc.Output() << decode.Err();
  tnc.Feed(afsk::ModulateFrames(onAir.frames));

  // Every beacon's CSV line, then the end as a station ends it.
  const std::size_t beacons = planted.tally.beacons;
  std::string log, csvPath;
  for (int i = 0; i < 600; ++i) {
    log = RecordedLog(dir.Path());
    if (!log.empty()) csvPath = dir.File(std::filesystem::path(log).stem().string() + ".csv");
    if (!csvPath.empty() && Lines(ReadFile(csvPath)) == beacons + 1) break;
    std::this_thread::sleep_for(50ms);
  }
  const Process run = decode.Stop(SIGTERM);
  tnc.Stop();
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(log.empty()) << run.err;
  const std::string liveCsv = ReadFile(csvPath);
  ASSERT_EQ(Lines(liveCsv), beacons + 1) << run.err << "\ndirewolf said:\n" << tnc.Output();

  const genlog::ReadBack want = genlog::ReadLog(planted.bytes);
  const std::string recorded = ReadFile(log);
  const genlog::ReadBack got = genlog::ReadLog(Bytes(recorded.begin(), recorded.end()));
  ASSERT_EQ(got.records.size(), want.records.size());
  for (std::size_t i = 0; i < want.records.size(); ++i) EXPECT_EQ(got.records[i].Value, want.records[i].Value) << i;

  // The recorded log decodes to the same CSV by the batch command.
  const Process batch = RunDecode({"-o", dir.File("batch.out"), log});
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(ReadFile(dir.File("batch.out")), liveCsv);
}

}  // namespace
}  // namespace qelta::testing
