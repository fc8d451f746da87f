// A live pass goes into the mission archive as it runs, batch by batch on
// the archive's thread; Stop seals the finished log, so that opening it
// afterwards adds nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "archive/archive.h"
#include "kiss_server.h"
#include "ui/archive/archive_feed.h"
#include "ui/trends/trends_window.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

using testing::KissServer;

constexpr int WaitMs = 20000;

std::vector<InfoField> Counting(int first, int count) {
  std::vector<InfoField> infos;
  for (int n = first; n < first + count; ++n) infos.push_back(CurrentBeacon(static_cast<std::uint16_t>(100 * n)));
  return infos;
}

void AppendTo(const std::string& log, const Bytes& bytes) {
  std::ofstream out(log, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class LiveArchiveTest : public WindowTest {
 protected:
  std::string ArchivePath() const { return seams.archivePath.toStdString(); }
  archive::ArchiveStats Stats() const { return archive::Archive(ArchivePath()).Stats(); }
  std::string Status() const { return Text("Text4"); }
  bool WaitForRecords(std::size_t count) {
    return QTest::qWaitFor([&] { return window->Records().TlmCount() == count; }, WaitMs);
  }
  bool WaitForArchived(std::int64_t beacons) {
    return QTest::qWaitFor([&] { return Stats().beacons == beacons; }, WaitMs);
  }
  // Until the window's adds and batches are done.
  void WaitForFeed() {
    auto* feed = window->findChild<ui::ArchiveFeed*>(QStringLiteral("ArchiveFeed"));
    ASSERT_NE(feed, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->Pending() == 0; }, WaitMs));
  }
  // How many times the status line told of the archive.
  static int TimesTold(const QSignalSpy& statuses) {
    int told = 0;
    for (const auto& arguments : statuses) {
      told += arguments.at(0).toString().contains(QStringLiteral("; not archived: archive '")) ? 1 : 0;
    }
    return told;
  }
  QAction* AddLoaded() const { return window->findChild<QAction*>(QStringLiteral("MenuArchiveAddLoaded")); }
  void Follow(const std::string& log) {
    dialogAnswers.push_back(QString::fromStdString(log));
    Trigger("MenuFileFollow");
    ASSERT_TRUE(window->IsLive()) << Status();
  }
};

// A TNC's beacons are in the archive (and on the open Trends window) before
// Stop is pressed; Stop seals the recorded log: opening it adds nothing.
TEST_F(LiveArchiveTest, ATncPassIsArchivedAsItRunsAndStopSealsItsLog) {
  Trigger("MenuViewTrends");
  auto* trends = window->findChild<ui::TrendsWindow*>(QStringLiteral("TrendsWindow"));
  ASSERT_NE(trends, nullptr);
  KissServer tnc;
  tnc.Listen();
  window->ConnectTo(QStringLiteral("127.0.0.1:%1").arg(tnc.Port()), QString::fromStdString(dir.Path().string()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Status().find("connected to ") != std::string::npos; }, WaitMs));
  ASSERT_TRUE(tnc.Accept());
  const std::size_t pieces[] = {5, 90, 1, 300};
  for (const auto& [first, count] : {std::pair{1, 4}, std::pair{5, 6}}) {
    const Bytes bytes = Beacons(Counting(first, count));
    tnc.Send(bytes, pieces);
    ASSERT_TRUE(WaitForRecords(static_cast<std::size_t>(first + count - 1))) << Status();
    ASSERT_TRUE(WaitForArchived(first + count - 1)) << Status();
    EXPECT_TRUE(window->IsLive());
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return trends->Series().Table().Size() == 10u; }, WaitMs));
  // Another station's frame last: the log grows after the last beacon.
  tnc.Send(framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", 3}, Bytes(30, 0x41))), pieces);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Status().find("11 frames") != std::string::npos; }, WaitMs)) << Status();

  Trigger("MenuFileStop");
  WaitForFeed();
  const std::string log = window->LogPath().toStdString();
  const archive::SourceFile finished = archive::DescribeFile(log, archive::SourceKind::KissLog);
  {
    archive::Archive archive(ArchivePath());
    auto read = archive.Db().Prepare("SELECT path, size, mtime_ns FROM logs");
    ASSERT_TRUE(read->Step());
    EXPECT_EQ(read->Text(0), finished.path);
    EXPECT_EQ(read->Int(1), finished.size);
    EXPECT_EQ(read->Int(2), finished.mtimeNs);
  }
  const archive::ArchiveStats sealed = Stats();
  EXPECT_EQ(sealed.logs, 1);
  EXPECT_EQ(sealed.receptions, 10);
  Open(log);
  WaitForFeed();
  const archive::ArchiveStats after = Stats();
  EXPECT_EQ(after.logs, 1);
  EXPECT_EQ(after.beacons, 10);
  EXPECT_EQ(after.receptions, 10);
}

// Beacons archived before without a time, heard again live: no beacon is
// new, but each now has a reception time, and the open Trends window
// places them on that axis.
TEST_F(LiveArchiveTest, BeaconsHeardAgainLiveAreDatedOnTheTrendsWindow) {
  const std::string earlier = dir.File("earlier.kss");
  AppendTo(earlier, Beacons(Counting(1, 4)));
  archive::Archive(ArchivePath()).AddLog(earlier);
  Trigger("MenuViewTrends");
  auto* trends = window->findChild<ui::TrendsWindow*>(QStringLiteral("TrendsWindow"));
  ASSERT_NE(trends, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !trends->Reading(); }, WaitMs));
  trends->SetAxis(archive::TrendAxis::ReceptionTime);
  EXPECT_EQ(trends->Series().Placed(), 0u);

  KissServer tnc;
  tnc.Listen();
  window->ConnectTo(QStringLiteral("127.0.0.1:%1").arg(tnc.Port()), QString::fromStdString(dir.Path().string()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Status().find("connected to ") != std::string::npos; }, WaitMs));
  ASSERT_TRUE(tnc.Accept());
  const std::size_t pieces[] = {300};
  tnc.Send(Beacons(Counting(1, 4)), pieces);
  ASSERT_TRUE(WaitForRecords(4)) << Status();
  EXPECT_TRUE(QTest::qWaitFor([&] { return trends->Series().Placed() == 4u; }, WaitMs))
      << trends->Series().Placed() << " placed";
  EXPECT_EQ(Stats().beacons, 4);
  Trigger("MenuFileStop");
  WaitForFeed();
}

// Add Loaded Logs turned on during a pass waits for the next pass; turned
// off, it stops the pass's batches unsealed, so that adding the log later
// adds the rest.
TEST_F(LiveArchiveTest, TurningAddLoadedLogsOnOrOffMidPass) {
  AddLoaded()->trigger();  // off
  const std::string first = MakeLog("first.kss", Beacons(Counting(1, 2)));
  Follow(first);
  ASSERT_TRUE(WaitForRecords(2));
  AddLoaded()->trigger();  // on: not for this pass
  AppendTo(first, Beacons(Counting(3, 1)));
  ASSERT_TRUE(WaitForRecords(3));
  Trigger("MenuFileStop");
  WaitForFeed();
  EXPECT_EQ(Stats().beacons, 0);

  const std::string second = MakeLog("second.kss", Beacons(Counting(11, 2)));
  Follow(second);
  ASSERT_TRUE(WaitForRecords(2));
  ASSERT_TRUE(WaitForArchived(2));
  AddLoaded()->trigger();  // off: no more batches for this pass
  AppendTo(second, Beacons(Counting(13, 3)));
  ASSERT_TRUE(WaitForRecords(5));
  Trigger("MenuFileStop");
  WaitForFeed();
  EXPECT_EQ(Stats().beacons, 2);
  const archive::AddReport rest = archive::Archive(ArchivePath()).AddLog(second);
  EXPECT_FALSE(rest.alreadyArchived);
  EXPECT_EQ(rest.added, 3u);
}

// A followed log cut back and written anew: its first content stays a log
// of its own, the new content becomes another, sealed at Stop.
TEST_F(LiveArchiveTest, AFollowedLogThatStartsOverBecomesANewLog) {
  const std::string log = MakeLog("pass.kss", Beacons(Counting(1, 3)));
  Follow(log);
  ASSERT_TRUE(WaitForArchived(3));
  MakeLog("pass.kss", Beacons(Counting(3, 2)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Stats().beacons == 4; }, WaitMs)) << Status();
  EXPECT_EQ(window->Records().TlmCount(), 2u);
  Trigger("MenuFileStop");
  WaitForFeed();
  const archive::ArchiveStats stats = Stats();
  EXPECT_EQ(stats.logs, 2);
  EXPECT_EQ(stats.receptions, 5);
  EXPECT_TRUE(archive::Archive(ArchivePath()).AddLog(log).alreadyArchived);
}

// Closing the window during a pass waits for the batches asked for and
// seals the log, without waiting on the window's side first.
TEST_F(LiveArchiveTest, ClosingTheWindowMidPassLosesNothing) {
  const std::string log = MakeLog("pass.kss", Beacons(Counting(1, 40)));
  Follow(log);
  ASSERT_TRUE(WaitForRecords(40));
  window->close();
  window.reset();
  EXPECT_EQ(Stats().beacons, 40);
  EXPECT_TRUE(archive::Archive(ArchivePath()).AddLog(log).alreadyArchived);
}

// An archive that cannot be opened while a pass runs is told once on the
// status line, however many batches fail; the pass goes on, and once the
// archive is put right the batches held back go in, in order, and Stop
// seals the log.
TEST_F(LiveArchiveTest, ABrokenArchiveIsToldOnceAndThePassGoesOn) {
  const std::string path = ArchivePath();
  const std::string notes = "not an archive at all\n";
  testing::WriteFile(path, notes);
  QSignalSpy statuses(Find<QLineEdit>(QStringLiteral("Text4")), &QLineEdit::textChanged);
  QSignalSpy failures(window->findChild<ui::ArchiveFeed*>(QStringLiteral("ArchiveFeed")), &ui::ArchiveFeed::failed);
  const std::string log = MakeLog("pass.kss", Beacons(Counting(1, 2)));
  Follow(log);
  ASSERT_TRUE(WaitForRecords(2));
  for (int n = 3; n <= 5; ++n) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() == n - 2; }, WaitMs)) << Status();
    AppendTo(log, Beacons(Counting(n, 1)));
    ASSERT_TRUE(WaitForRecords(static_cast<std::size_t>(n))) << Status();
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() == 4; }, WaitMs)) << Status();
  EXPECT_EQ(TimesTold(statuses), 1);
  EXPECT_TRUE(window->IsLive());
  EXPECT_EQ(testing::ReadFile(path), notes);  // never changed

  std::filesystem::remove(path);  // put right: a new archive is made
  AppendTo(log, Beacons(Counting(6, 1)));
  ASSERT_TRUE(WaitForRecords(6));
  ASSERT_TRUE(WaitForArchived(6));
  Trigger("MenuFileStop");
  WaitForFeed();
  EXPECT_TRUE(archive::Archive(path).AddLog(log).alreadyArchived);
  EXPECT_EQ(Stats().receptions, 6);
}

// An archive deleted while a pass goes into it lacks the pass's first
// beacons: the pass is told once and not archived further, and its log,
// left unsealed, goes in whole with a later add.
TEST_F(LiveArchiveTest, AnArchiveReplacedMidPassLeavesTheLogForALaterAdd) {
  const std::string log = MakeLog("pass.kss", Beacons(Counting(1, 2)));
  Follow(log);
  ASSERT_TRUE(WaitForArchived(2));
  WaitForFeed();
  const std::string path = ArchivePath();
  for (const char* extra : {"", "-wal", "-shm"}) std::filesystem::remove(path + extra);
  QSignalSpy statuses(Find<QLineEdit>(QStringLiteral("Text4")), &QLineEdit::textChanged);
  for (int n = 3; n <= 4; ++n) {
    AppendTo(log, Beacons(Counting(n, 1)));
    ASSERT_TRUE(WaitForRecords(static_cast<std::size_t>(n))) << Status();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TimesTold(statuses) == 1; }, WaitMs)) << Status();
  }
  WaitForFeed();
  EXPECT_EQ(TimesTold(statuses), 1);
  EXPECT_TRUE(window->IsLive());
  Trigger("MenuFileStop");
  WaitForFeed();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(archive::Archive(path).AddLog(log).added, 4u);
}

}  // namespace
}  // namespace qelta::uitest
