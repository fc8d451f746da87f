// The window and the archive when things stand in the way: an archive that
// cannot be had, another program holding it locked as the window exits, and
// another program adding to it while Trends is open.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#include "archive/archive.h"
#include "ingest/log_loader.h"
#include "model/error.h"
#include "ui/archive/archive_feed.h"
#include "ui/archive/archive_trouble.h"
#include "ui/trends/trends_window.h"
#include "window_fixture.h"

namespace qelta {
namespace {

using uitest::Beacons;
using uitest::Bytes;
using uitest::CurrentBeacon;
using uitest::InfoField;

constexpr int WaitMs = 20000;

class ArchiveTroubleTest : public uitest::WindowTest {
 protected:
  std::string CountingLog(const std::string& name, int first, int records) {
    std::vector<InfoField> infos;
    for (int n = first; n < first + records; ++n) infos.push_back(CurrentBeacon(static_cast<std::uint16_t>(100 * n)));
    return MakeLog(name, Beacons(infos));
  }
  static bool WaitForFeed(const ui::MainWindow& w) {
    auto* feed = w.findChild<ui::ArchiveFeed*>(QStringLiteral("ArchiveFeed"));
    return feed != nullptr && QTest::qWaitFor([&] { return feed->Pending() == 0; }, WaitMs);
  }
  std::string ArchivePath() const { return seams.archivePath.toStdString(); }
};

// Sets an environment variable, or takes it away, for a scope.
class EnvironmentScope {
 public:
  EnvironmentScope(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvironmentScope() {
    if (m_old) {
      ::setenv(m_name, m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// The load's own words stay first on the status line; the archive's
// trouble follows once, naming the archive once, with advice that fits the
// window.
TEST_F(ArchiveTroubleTest, StatusLineKeepsTheLoadsWordsAndAddsTheArchivesTrouble) {
  const std::string folder = dir.File("a-folder");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  const std::string notes = MakeLog("notes.txt", Bytes{'n', 'o', 't', 'e', 's', '\n'});
  struct Trouble {
    const char* what;
    std::string archivePath;  // empty: the default, with no home to put it in
  };
  const Trouble troubles[] = {{"a folder", folder}, {"not an archive", notes}, {"no home", ""}};
  const std::string good = CountingLog("good.kss", 1, 2);
  const std::string empty = MakeLog("empty.kss", uitest::OtherStation());
  struct Load {
    std::string log;
    std::string words;
  };
  const Load loads[] = {{good, good}, {empty, "no beacon of JQ1YGU found in '" + empty + "'"}};

  const EnvironmentScope noXdg("XDG_DATA_HOME", nullptr);
  for (const Trouble& trouble : troubles) {
    for (const Load& load : loads) {
      SCOPED_TRACE(std::string(trouble.what) + ", " + load.log);
      const EnvironmentScope noHome("HOME", trouble.archivePath.empty() ? nullptr : std::getenv("HOME"));
      ui::WindowSeams troubled = seams;
      troubled.archivePath = QString::fromStdString(trouble.archivePath);
      ui::MainWindow other(troubled);
      dialogAnswers.push_back(QString::fromStdString(load.log));
      other.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
      ASSERT_TRUE(WaitForFeed(other));
      const std::string status = other.findChild<QLineEdit*>(QStringLiteral("Text4"))->text().toStdString();
      const std::string expected = load.words + "; not archived: " +
                                   (trouble.archivePath.empty() ? ui::NoArchivePathTrouble().toStdString()
                                                                : "archive '" + trouble.archivePath + "': ");
      EXPECT_EQ(status.rfind(expected, 0), 0u) << status;
      if (!trouble.archivePath.empty()) {
        EXPECT_EQ(status.find(trouble.archivePath), status.rfind(trouble.archivePath)) << status;  // named once
      }
      EXPECT_EQ(status.find("--db"), std::string::npos) << status;
      EXPECT_EQ(status.find("not archived"), status.rfind("not archived")) << status;
    }
  }
}

// Another program holds the archive in a write transaction while the window
// adds a log: Exit quits the event loop, and the feed gives up within a
// second instead of waiting out the lock. The add is rolled back whole; the
// log is added afterwards as a whole.
TEST_F(ArchiveTroubleTest, ExitEndsAtOnceWhileAnotherProgramHoldsTheArchive) {
  Open(CountingLog("first.kss", 1, 3));
  ASSERT_TRUE(WaitForFeed(*window));
  ASSERT_EQ(archive::Archive(ArchivePath()).Stats().beacons, 3);

  std::promise<void> locked, released;
  std::thread holder([&, done = released.get_future()] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(ArchivePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    locked.set_value();
    // Let go in the end even when Exit waits, so a failure does not hang.
    done.wait_for(std::chrono::seconds(5));
    if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  });
  locked.get_future().wait();

  QEventLoop loop;
  seams.quit = [&loop] { loop.exit(7); };
  window = std::make_unique<ui::MainWindow>(seams);
  const std::string second = CountingLog("second.kss", 10, 400);
  Open(second);
  auto* feed = window->findChild<ui::ArchiveFeed*>(QStringLiteral("ArchiveFeed"));
  QTest::qWait(300);
  EXPECT_EQ(feed->Pending(), 1);  // waiting for the lock

  QElapsedTimer took;
  took.start();
  QTimer::singleShot(0, window.get(), [this] { Trigger("MenuFileExit"); });
  EXPECT_EQ(loop.exec(), 7);
  window.reset();
  EXPECT_LT(took.elapsed(), 1000);
  released.set_value();
  holder.join();

  archive::Archive archive(ArchivePath());
  EXPECT_EQ(archive.Db().QueryInt("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
  const archive::ArchiveStats stats = archive.Stats();
  EXPECT_EQ(stats.beacons, 3);
  EXPECT_EQ(stats.logs, 1);
  const archive::AddReport added = archive.AddLog(second);
  EXPECT_EQ(added.added, 400u);
  EXPECT_FALSE(added.alreadyArchived);
}

// An add given up half way through its receptions leaves the archive as it
// was, and the same file is added whole afterwards.
TEST(ArchiveGiveUp, AnAddGivenUpHalfWayIsRolledBackWhole) {
  testing::TempDir dir;
  const std::string path = dir.File("archive.sqlite");
  std::vector<InfoField> infos;
  for (int n = 1; n <= 2000; ++n) infos.push_back(CurrentBeacon(static_cast<std::uint16_t>(n)));
  const std::string log = dir.File("pass.kss");
  uitest::WriteBytes(log, Beacons(infos));
  struct Kept {
    std::vector<std::uint8_t> frame;
    double satTime;
    std::uint64_t offset;
  };
  std::vector<Kept> kept;
  LoadHooks hooks;
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord& record) {
    kept.push_back({{frame.bytes.begin(), frame.bytes.end()}, record.Value[3], frame.offset});
  };
  LoadLog(log, hooks);
  ASSERT_EQ(kept.size(), infos.size());
  const archive::SourceFile file = archive::DescribeFile(log, archive::SourceKind::KissLog);

  std::atomic<bool> giveUp = false;
  {
    const archive::GiveUpScope scope(giveUp);
    archive::Archive archive(path);
    std::size_t handed = 0;
    EXPECT_THROW(archive.AddFile(file,
                                 [&](const archive::Archive::ReceptionSink& sink) {
                                   for (const Kept& k : kept) {
                                     sink({k.frame, k.satTime, k.offset, std::nullopt});
                                     if (++handed == kept.size() / 2) giveUp = true;
                                   }
                                 }),
                 QeltaError);
  }
  archive::Archive archive(path);
  EXPECT_EQ(archive.Stats().beacons, 0);
  EXPECT_EQ(archive.Stats().logs, 0);
  EXPECT_EQ(archive.AddLog(log).added, kept.size());
}

// Trends follows the archive whoever writes it: a log another program adds
// while the window is open is charted without reopening it, and the
// window's own reads do not make it read again and again.
TEST(TrendsFollowsTheArchive, AnotherProgramsAddsAreCharted) {
  testing::TempDir dir;
  const std::string path = dir.File("archive.sqlite");
  ui::TrendsSeams seams;
  seams.archivePath = QString::fromStdString(path);
  seams.watchInterval = std::chrono::milliseconds(50);
  ui::TrendsWindow trends(seams);
  trends.show();
  const auto settled = [&] { return QTest::qWaitFor([&] { return !trends.Reading(); }, WaitMs); };
  ASSERT_TRUE(settled());
  EXPECT_EQ(trends.Series().Table().Size(), 0u);

  for (const int records : {3, 5}) {
    SCOPED_TRACE(records);
    std::vector<InfoField> infos;
    for (int n = 0; n < records; ++n) infos.push_back(CurrentBeacon(static_cast<std::uint16_t>(10 * records + n)));
    const std::string log = dir.File("pass" + std::to_string(records) + ".kss");
    uitest::WriteBytes(log, Beacons(infos));
    const std::size_t before = trends.Series().Table().Size();
    archive::Archive(path).AddLog(log);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trends.Series().Table().Size() == before + records; }, WaitMs));
  }
  ASSERT_TRUE(settled());
  QTest::qWait(400);  // eight looks at the files
  const int reads = trends.Reads();
  QTest::qWait(400);
  EXPECT_EQ(trends.Reads(), reads);
}

}  // namespace
}  // namespace qelta
