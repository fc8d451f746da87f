// Station...: the station file the commands share, and a live pass whose
// beacons go to the network database's stand-in while the check is on.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <set>

#include "decoded_bytes.h"
#include "ingest/log_loader.h"
#include "kiss_server.h"
#include "live_frames.h"
#include "network/sids_body.h"
#include "network/station_file.h"
#include "sids_stand_in.h"
#include "ui/station/station_dialog.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

constexpr int WaitMs = 30000;

class StationWindowTest : public WindowTest {
 protected:
  std::string StationFile() const { return settingsDir.File("station.conf"); }
  std::string Status() const { return Text("Text4"); }
};

network::Station TestStation(const std::string& server) {
  network::Station station;
  station.callsign = "JA1ZZZ";
  station.latitude = 35.68;
  station.longitude = 139.76;
  station.norad = 12345;
  station.servers = {server};
  // With the check on, the window forwards; the live test relies on this.
  station.forward = true;
  return station;
}

TEST_F(StationWindowTest, TheDialogWritesTheStationFileTheCommandsRead) {
  std::vector<network::Station> shown;
  // Takes the place of the real dialog: keeps what it was offered and answers with a full station,
  // as OK would.
  seams.stationDialog = [&](QWidget*, const network::Station& current) -> std::optional<network::Station> {
    shown.push_back(current);
    return TestStation("https://example.org/api/telemetry/");
  };
  window.reset();
  window = std::make_unique<ui::MainWindow>(seams);
  Trigger("MenuStationSettings");
  // The second round is the point: what it is offered has to come from what the first one saved.
  Trigger("MenuStationSettings");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_FALSE(shown[0].norad.has_value());  // nothing set yet
  EXPECT_EQ(shown[1].norad, 12345);          // read back from the file
  const network::Station saved = network::ReadStationFile(StationFile());
  EXPECT_EQ(saved.callsign, "JA1ZZZ");
  EXPECT_EQ(saved.servers, std::vector<std::string>{"https://example.org/api/telemetry/"});
  EXPECT_TRUE(saved.forward);
}

// OK keeps only values that can forward when the check is on.
TEST_F(StationWindowTest, TheDialogSaysWhatIsMissingBeforeItCloses) {
  network::Station station;
  station.callsign = "JA1ZZZ";
  ui::StationDialog dialog(station);
  dialog.findChild<QCheckBox*>(QStringLiteral("StationForward"))->setChecked(true);
  dialog.accept();
  // The result of a dialog not yet accepted is Rejected, so this shows that accept() refused to
  // close it.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  const QString problem = dialog.findChild<QLabel*>(QStringLiteral("StationProblem"))->text();
  EXPECT_TRUE(problem.contains(QStringLiteral("NORAD"))) << problem.toStdString();
  dialog.findChild<QLineEdit*>(QStringLiteral("StationNorad"))->setText(QStringLiteral("43803"));
  dialog.findChild<QLineEdit*>(QStringLiteral("StationLatitude"))->setText(QStringLiteral("-33.87"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Chosen().norad, 43803);
  EXPECT_DOUBLE_EQ(dialog.Chosen().latitude, -33.87);
  // No server was entered, so this is the default.
  EXPECT_EQ(dialog.Chosen().servers, std::vector<std::string>{"satnogs"});
}

TEST_F(StationWindowTest, ForwardsEveryBeaconOfALivePassWhenChecked) {
  testing::SidsStandIn server;
  // Written while the window already exists but before it connects, so the settings have to be
  // picked up from the file after the window was built.
  network::WriteStationFile(StationFile(), TestStation(server.Url()));
  testing::KissServer tnc;
  tnc.Listen();
  window->ConnectTo(QStringLiteral("127.0.0.1:") + QString::number(tnc.Port()),
                    QString::fromStdString(dir.Path().string()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tnc.Accept(0); }, WaitMs));
  const auto frames = testing::TncFrames(30);  // 20 beacons
  const std::size_t pieces[] = {100};
  tnc.Send(testing::Joined(frames, 0, frames.size()), pieces);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Status().find("forwarded 20, waiting 0") != std::string::npos; }, WaitMs))
      << Status();
  Trigger("MenuFileStop");
  EXPECT_NE(Status().find("forwarded 20, waiting 0"), std::string::npos) << Status();

  // Multisets ignore the order of arrival yet count repeats, so a beacon posted twice or missed
  // shows up.
  std::multiset<std::string> expected, taken;
  LoadHooks hooks;
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord&) {
    // The body is built from the frame without its first byte. The time is dereferenced unchecked,
    // so each beacon in the recorded log must carry its reception time.
    expected.insert(network::SidsBody(frame.bytes.subspan(1), *frame.receivedMs, TestStation(server.Url())));
  };
  LoadLog(testing::RecordedLog(dir.Path()), hooks);
  for (const auto& post : server.Posts()) taken.insert(post.body);
  // Keeps the comparison below from passing on two empty sets.
  EXPECT_EQ(expected.size(), 20u);
  EXPECT_EQ(taken, expected);
}

}  // namespace
}  // namespace qelta::uitest
