// The window's archive on a PostgreSQL server: chosen in Archive
// Settings..., added to by loads and live passes, read by Trends, and
// watched for what other stations add, with its password never shown.

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <fstream>

#include "archive/archive.h"
#include "postgres_test_database.h"
#include "ui/archive/archive_feed.h"
#include "ui/trends/archive_watch.h"
#include "ui/trends/trends_window.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

constexpr int WaitMs = 20000;
constexpr std::chrono::milliseconds QuickWatch{20};
// libpq reads the password from the URI when the server asks; the test
// cluster trusts its user and never asks, so the URI can carry one that
// must not be seen anywhere.
const std::string Password = "s3cret";

std::vector<InfoField> Counting(int from, int count) {
  std::vector<InfoField> infos;
  for (int n = from; n < from + count; ++n) infos.push_back(CurrentBeacon(static_cast<std::uint16_t>(100 * n)));
  return infos;
}

void AppendTo(const std::string& log, const Bytes& bytes) {
  std::ofstream out(log, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ServerArchiveTest : public WindowTest {
 protected:
  void SetUp() override {
    m_database = testing::PostgresTestDatabase::Make();
    if (!m_database) QELTA_SKIP_OR_FAIL_WITHOUT_POSTGRES();
    uri = m_database->Uri() + "&password=" + Password;
    seams.archiveDialog = [this](QWidget*, const ui::ArchivePlace&) -> std::optional<QString> {
      return QString::fromStdString(uri);
    };
    seams.archivePath.clear();
    window.reset();
    window = std::make_unique<ui::MainWindow>(seams);
  }
  void TearDown() override { window.reset(); }

  archive::Archive Server() const { return archive::Archive(m_database->Connect()); }
  void WaitForFeed() const {
    auto* feed = window->findChild<ui::ArchiveFeed*>(QStringLiteral("ArchiveFeed"));
    ASSERT_NE(feed, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->Pending() == 0; }, WaitMs));
  }
  std::string Status() const { return Text("Text4"); }
  std::string Shown() const { return m_database->Uri(); }  // the URI without the password

  std::string uri;

 private:
  std::unique_ptr<testing::PostgresTestDatabase> m_database;
};

TEST_F(ServerArchiveTest, TheWindowAddsToAServerAndAnOpenTrendsWindowFollowsIt) {
  Trigger("MenuViewTrends");
  auto* trends = window->findChild<ui::TrendsWindow*>(QStringLiteral("TrendsWindow"));
  ASSERT_NE(trends, nullptr);
  Trigger("MenuArchiveSettings");
  WaitForFeed();
  EXPECT_EQ(Status(), "archive now '" + Shown() + "' (new: made by the first add)");

  Open(MakeLog("a.kss", Beacons(Counting(1, 3))));
  WaitForFeed();
  EXPECT_EQ(Server().Stats().beacons, 3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return trends->Series().Table().Size() == 3u; }, WaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !trends->Reading(); }, WaitMs));
  EXPECT_EQ(trends->ReadoutText().toStdString(), "3 beacons in the archive '" + Shown() + "'");

  // Another station adds to the server: the watch notices.
  Server().AddLog(MakeLog("other.kss", Beacons(Counting(3, 4))));
  EXPECT_TRUE(QTest::qWaitFor([&] { return trends->Series().Table().Size() == 6u; }, WaitMs));

  for (const std::string& text :
       {Status(), trends->ReadoutText().toStdString(), trends->PictureTitle().toStdString()}) {
    EXPECT_EQ(text.find(Password), std::string::npos) << text;
  }
}

// The pass goes in batch by batch, and Stop records the finished log, so
// that opening it later adds nothing.
TEST_F(ServerArchiveTest, ALivePassGoesIntoTheServerArchiveAsItRuns) {
  Trigger("MenuArchiveSettings");
  WaitForFeed();
  const std::string log = MakeLog("pass.kss", Beacons(Counting(1, 3)));
  dialogAnswers.push_back(QString::fromStdString(log));
  Trigger("MenuFileFollow");
  ASSERT_TRUE(window->IsLive()) << Status();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Server().Stats().beacons == 3; }, WaitMs)) << Status();
  AppendTo(log, Beacons(Counting(4, 2)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Server().Stats().beacons == 5; }, WaitMs)) << Status();
  Trigger("MenuFileStop");
  WaitForFeed();
  Open(log);
  WaitForFeed();
  const archive::ArchiveStats stats = Server().Stats();
  EXPECT_EQ(stats.logs, 1);
  EXPECT_EQ(stats.receptions, 5);
  EXPECT_EQ(Status().find("not archived"), std::string::npos) << Status();
}

class ServerArchiveWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_database = testing::PostgresTestDatabase::Make();
    if (!m_database) QELTA_SKIP_OR_FAIL_WITHOUT_POSTGRES();
  }
  std::string Log(const std::string& name, int from, int count) const {
    const std::string path = m_dir.File(name);
    WriteBytes(path, Beacons(Counting(from, count)));
    return path;
  }

  std::unique_ptr<testing::PostgresTestDatabase> m_database;
  qelta::testing::TempDir m_dir;
};

TEST_F(ServerArchiveWatchTest, NoticesWhatAnotherConnectionAddsAndRemoves) {
  ui::ArchiveWatch watch(QString::fromStdString(m_database->Uri()), QuickWatch);
  QSignalSpy changed(&watch, &ui::ArchiveWatch::changed);
  QTest::qWait(300);
  EXPECT_EQ(changed.count(), 0);  // no tables yet: as first seen

  archive::Archive other(m_database->Connect());
  other.AddLog(Log("a.kss", 1, 3));
  ASSERT_TRUE(changed.wait(WaitMs));
  QTest::qWait(200);
  changed.clear();
  QTest::qWait(200);
  EXPECT_EQ(changed.count(), 0);  // nothing new: nothing told

  // Beacons all known before still make a reception each.
  other.AddLog(Log("again.kss", 1, 3));
  ASSERT_TRUE(changed.wait(WaitMs));
  QTest::qWait(200);
  changed.clear();
  other.Remove(std::int64_t{2});
  EXPECT_TRUE(changed.wait(WaitMs));
}

// A server that does not answer holds neither the window nor the watch:
// once it answers, the archive counts as changed (reads meanwhile failed).
TEST_F(ServerArchiveWatchTest, AServerThatDoesNotAnswerIsWatchedOnceItDoes) {
  const std::string cluster = qelta::testing::TestPostgresUri();
  const std::string name = "qelta_w" + std::to_string(::getpid());
  const std::string uri = cluster + "&dbname=" + name;
  auto admin = archive::ConnectPostgres(cluster);
  admin->Execute("DROP DATABASE IF EXISTS " + name);
  {
    ui::ArchiveWatch watch(QString::fromStdString(uri), QuickWatch);
    QSignalSpy changed(&watch, &ui::ArchiveWatch::changed);
    QElapsedTimer waited;
    waited.start();
    QTest::qWait(300);
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_EQ(changed.count(), 0);

    admin->Execute("CREATE DATABASE " + name);
    EXPECT_TRUE(changed.wait(WaitMs));
  }
  admin->Execute("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

}  // namespace
}  // namespace qelta::uitest
