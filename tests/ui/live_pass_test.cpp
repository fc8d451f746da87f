// The live pass the window listens to: beacons in a burst reach the window
// together, not one update each.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "support/temp_dir.h"
#include "test_logs.h"
#include "ui/live/live_pass.h"

namespace qelta::uitest {
namespace {

// A source the test speaks for.
class ScriptedSource final : public live::LiveSource {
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

}  // namespace
}  // namespace qelta::uitest
