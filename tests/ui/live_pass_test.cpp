// The live pass the window listens to: beacons in a burst reach the window
// together, not one update each.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "archive/archive.h"
#include "ingest/log_loader.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "test_logs.h"
#include "ui/live/live_pass.h"

namespace qelta::uitest {
namespace {

// A source the test speaks for.
class ScriptedSource final : public tnc::LiveSource {
 public:
  void Start() override {}
  void Stop() override {}
  QString Name() const override { return QStringLiteral("scripted"); }
  void Deliver(const Bytes& bytes) {
    emit bytesReceived(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  }
};

TEST(LivePass, ABurstOfBeaconsIsOneUpdate) {
  testing::TempDir dir;
  auto owned = std::make_unique<ScriptedSource>();
  ScriptedSource* source = owned.get();
  LiveSessionOptions options;
  options.followedLog = dir.File("burst.kss");
  ui::LivePass pass(std::move(owned), options);
  QSignalSpy updates(&pass, &ui::LivePass::updated);
  pass.Start();

  for (int round = 1; round <= 2; ++round) {
    for (std::uint16_t i = 0; i < 500; ++i) source->Deliver(Beacons({CurrentBeacon(i)}));
    ASSERT_TRUE(updates.wait(2000));
    QTest::qWait(3 * ui::LivePass::UpdateMs);
    EXPECT_EQ(updates.count(), round);
    const ui::LiveArrivals arrivals = pass.TakeArrivals();
    ASSERT_EQ(arrivals.records.size(), 500u);
    EXPECT_EQ(arrivals.receivedMs.size(), 500u);
    EXPECT_FALSE(arrivals.startedOver);
  }
  EXPECT_EQ(pass.StatusLine(), "following scripted: 1000 beacons, 1000 frames");
  emit source->startedOver(QStringLiteral("'burst.kss' shrank; starting over from its beginning"));
  source->Deliver(Beacons({CurrentBeacon(1)}));
  ASSERT_TRUE(updates.wait(2000));
  const ui::LiveArrivals after = pass.TakeArrivals();
  EXPECT_TRUE(after.startedOver);
  EXPECT_EQ(after.records.size(), 1u);
  EXPECT_EQ(pass.StatusLine(), "'burst.kss' shrank; starting over from its beginning: 1 beacon, 1 frame");
}

// A pass that the disk cannot take any more ends, and what goes to the
// archive is what the recorded log holds: each beacon at its offset, the
// last batch describing the log as it was left. The CSV (its lines longer
// than the frames) fills first, unless a long frame of another station
// fills the log first.
TEST(LivePass, TheArchiveGetsWhatTheRecordedLogHolds) {
  for (const bool longFrame : {false, true}) {
    SCOPED_TRACE(longFrame ? "the log fills first" : "the CSV fills first");
    testing::TempDir dir;
    auto owned = std::make_unique<ScriptedSource>();
    ScriptedSource* source = owned.get();
    LiveSessionOptions options;
    options.recordFolder = dir.Path().string();
    ui::LivePass pass(std::move(owned), options);
    pass.SetArchiving(true);
    pass.Start();
    std::vector<archive::LiveBatch> batches;
    testing::WithFileSizeLimit(longFrame ? 3000 : 4000, [&] {
      for (std::uint16_t i = 0; i < 100 && pass.Running(); ++i) {
        Bytes piece = Beacons({CurrentBeacon(i)});
        if (longFrame && i == 3) {
          framegen::Append(piece, framegen::KissWrap(framegen::UiFrame({"CQ", 0}, {"N0CALL", 0}, Bytes(3000, 0x41))));
          framegen::Append(piece, Beacons({CurrentBeacon(1000)}));
        }
        source->Deliver(piece);
        if (i % 2 == 0) {
          for (archive::LiveBatch& batch : pass.TakeArchiveBatches()) batches.push_back(std::move(batch));
        }
      }
    });
    ASSERT_FALSE(pass.Running());
    for (archive::LiveBatch& batch : pass.TakeArchiveBatches()) batches.push_back(std::move(batch));

    std::vector<std::uint64_t> archived, inLog;
    for (const archive::LiveBatch& batch : batches) {
      for (const archive::LiveReception& reception : batch.receptions) archived.push_back(reception.offset);
    }
    LoadHooks hooks;
    hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord&) { inLog.push_back(frame.offset); };
    const std::string log = pass.LogPath().toStdString();
    LoadLog(log, hooks);
    EXPECT_GE(inLog.size(), 3u);
    EXPECT_EQ(archived, inLog);
    ASSERT_FALSE(batches.empty());
    const archive::SourceFile left = archive::DescribeFile(log, archive::SourceKind::KissLog);
    EXPECT_EQ(batches.back().log.size, left.size);
    EXPECT_EQ(batches.back().log.mtimeNs, left.mtimeNs);
  }
}

}  // namespace
}  // namespace qelta::uitest
