// Archive > Add Loaded Logs: what the window loads reaches the mission
// archive behind the load's back, and a broken archive never stops a load.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include "archive/archive.h"
#include "ui/archive/archive_feed.h"
#include "ui/trends/trends_window.h"
#include "window_fixture.h"

namespace qelta {
namespace {

using uitest::Beacons;
using uitest::CurrentBeacon;
using uitest::InfoField;

class ArchiveMenuTest : public uitest::WindowTest {
 protected:
  std::string CountingLog(const std::string& name, int first, int records) {
    std::vector<InfoField> infos;
    for (int n = first; n < first + records; ++n) infos.push_back(CurrentBeacon(static_cast<std::uint16_t>(100 * n)));
    return MakeLog(name, Beacons(infos));
  }
  // Until the window's adds are done.
  static void WaitForArchive(const ui::MainWindow& w) {
    auto* feed = w.findChild<ui::ArchiveFeed*>(QStringLiteral("ArchiveFeed"));
    ASSERT_NE(feed, nullptr);
    QElapsedTimer waited;
    waited.start();
    while (feed->Pending() > 0 && waited.elapsed() < 20000) QTest::qWait(5);
    ASSERT_EQ(feed->Pending(), 0);
  }
  // Until the Trends window's reads are on its chart.
  static void WaitForTrends(const ui::TrendsWindow& trends) {
    QElapsedTimer waited;
    waited.start();
    while (trends.Reading() && waited.elapsed() < 20000) QTest::qWait(5);
    ASSERT_FALSE(trends.Reading());
  }
  archive::ArchiveStats Stats() { return archive::Archive(seams.archivePath.toStdString()).Stats(); }
  QAction* AddLoaded(const ui::MainWindow& w) { return w.findChild<QAction*>(QStringLiteral("MenuArchiveAddLoaded")); }
};

TEST_F(ArchiveMenuTest, LoadedLogsAreAddedWhileCheckedAndTheChoiceIsKept) {
  ASSERT_TRUE(AddLoaded(*window)->isChecked());  // on by default
  Open(CountingLog("a.kss", 1, 3));
  WaitForArchive(*window);
  archive::ArchiveStats stats = Stats();
  EXPECT_EQ(stats.beacons, 3);
  EXPECT_EQ(stats.logs, 1);

  // A second log sharing two beacons adds only the new one.
  Open(CountingLog("b.kss", 2, 3));
  WaitForArchive(*window);
  stats = Stats();
  EXPECT_EQ(stats.beacons, 4);
  EXPECT_EQ(stats.receptions, 6);
  EXPECT_EQ(stats.logs, 2);

  AddLoaded(*window)->trigger();
  Open(CountingLog("c.kss", 10, 2));
  WaitForArchive(*window);
  EXPECT_EQ(Stats().beacons, 4);
  EXPECT_EQ(Text("Text2"), "#1 / 2");

  // The next start remembers the choice.
  ui::MainWindow next(seams);
  EXPECT_FALSE(AddLoaded(next)->isChecked());
  AddLoaded(next)->trigger();
  ui::MainWindow third(seams);
  EXPECT_TRUE(AddLoaded(third)->isChecked());
}

TEST_F(ArchiveMenuTest, AnArchiveThatCannotBeOpenedIsToldOnceAndTheLoadGoesOn) {
  const std::string folder = dir.File("a-folder");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  const std::string text =
      MakeLog("notes.txt", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e', '\n'});
  for (const std::string& bad : {folder, text}) {
    SCOPED_TRACE(bad);
    ui::WindowSeams badSeams = seams;
    badSeams.archivePath = QString::fromStdString(bad);
    ui::MainWindow other(badSeams);
    auto* status = other.findChild<QLineEdit*>(QStringLiteral("Text4"));
    auto* position = other.findChild<QLineEdit*>(QStringLiteral("Text2"));

    dialogAnswers.push_back(QString::fromStdString(CountingLog("one.kss", 1, 2)));
    other.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    EXPECT_EQ(position->text().toStdString(), "#1 / 2");
    WaitForArchive(other);
    const std::string told = status->text().toStdString();
    EXPECT_EQ(told.rfind(dir.File("one.kss") + "; not archived: archive '" + bad + "'", 0), 0u) << told;

    const std::string second = CountingLog("two.kss", 5, 3);
    dialogAnswers.push_back(QString::fromStdString(second));
    other.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    WaitForArchive(other);
    EXPECT_EQ(position->text().toStdString(), "#1 / 3");
    EXPECT_EQ(status->text().toStdString(), second);
  }
}

TEST_F(ArchiveMenuTest, TrendsWindowFollowsTheArchiveAsLogsAreAdded) {
  Trigger("MenuViewTrends");
  auto* trends = window->findChild<ui::TrendsWindow*>(QStringLiteral("TrendsWindow"));
  ASSERT_NE(trends, nullptr);
  EXPECT_TRUE(trends->isVisible());
  WaitForTrends(*trends);
  EXPECT_EQ(trends->Series().Table().Size(), 0u);
  Open(CountingLog("a.kss", 1, 3));
  WaitForArchive(*window);
  WaitForTrends(*trends);
  EXPECT_EQ(trends->Series().Table().Size(), 3u);
  // A second View > Trends... brings the same window forward.
  Trigger("MenuViewTrends");
  EXPECT_EQ(window->findChildren<ui::TrendsWindow*>().size(), 1);
}

}  // namespace
}  // namespace qelta
