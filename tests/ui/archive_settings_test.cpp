// Archive > Archive Settings...: where the window's archive is, kept in the
// settings, looked at before it is used, and never shown with a password.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "archive/archive.h"
#include "archive/archive_file.h"
#include "ui/archive/archive_feed.h"
#include "ui/archive/archive_settings_dialog.h"
#include "ui/live/window_start.h"
#include "ui/trends/trends_window.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

constexpr int WaitMs = 20000;

// A server that cannot answer: no socket in that folder. The password must
// never be seen.
const std::string Unreachable = "postgresql://qelta:s3cret@/nothing?host=/nonexistent-qelta-socket-folder";

class ArchiveSettingsTest : public WindowTest {
 protected:
  ArchiveSettingsTest() {
    seams.archiveDialog = [this](QWidget*, const ui::ArchivePlace& place) -> std::optional<QString> {
      placesShown.push_back(place);
      if (placeAnswers.empty()) return std::nullopt;
      std::optional<QString> answer = placeAnswers.front();
      placeAnswers.pop_front();
      return answer;
    };
    seams.archivePath.clear();  // the place chosen, not one given for the run
    Remember(first);
    Restart();
  }
  void Restart() {
    window.reset();
    window = std::make_unique<ui::MainWindow>(seams);
  }
  // As if chosen in an earlier run.
  void Remember(const std::string& place) const {
    QSettings(seams.settingsFile, QSettings::IniFormat)
        .setValue(QStringLiteral("archive/location"), QString::fromStdString(place));
  }
  std::string Remembered() const {
    return QSettings(seams.settingsFile, QSettings::IniFormat)
        .value(QStringLiteral("archive/location"))
        .toString()
        .toStdString();
  }
  // Chooses place in the dialog and waits for the window to look at it.
  void Choose(const std::string& place) {
    placeAnswers.push_back(QString::fromStdString(place));
    Trigger("MenuArchiveSettings");
    WaitForFeed();
  }
  void WaitForFeed() const {
    auto* feed = window->findChild<ui::ArchiveFeed*>(QStringLiteral("ArchiveFeed"));
    ASSERT_NE(feed, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->Pending() == 0; }, WaitMs));
  }
  std::string InUse() const {
    return window->findChild<ui::ArchiveFeed*>(QStringLiteral("ArchiveFeed"))->ArchivePath().toStdString();
  }
  std::string CountingLog(const std::string& name, int from, int count) {
    std::vector<InfoField> infos;
    for (int n = from; n < from + count; ++n) infos.push_back(CurrentBeacon(static_cast<std::uint16_t>(100 * n)));
    return MakeLog(name, Beacons(infos));
  }
  static std::int64_t Archived(const std::string& place) { return archive::Archive(place).Stats().beacons; }
  std::string Status() const { return Text("Text4"); }
  ui::TrendsWindow* OpenTrends() {
    Trigger("MenuViewTrends");
    auto* trends = window->findChild<ui::TrendsWindow*>(QStringLiteral("TrendsWindow"));
    EXPECT_NE(trends, nullptr);
    return trends;
  }
  static bool WaitForTrends(const ui::TrendsWindow& trends, std::size_t beacons) {
    return QTest::qWaitFor([&] { return !trends.Reading() && trends.Series().Table().Size() == beacons; }, WaitMs);
  }

  const std::string first = settingsDir.File("first.sqlite");
  std::deque<std::optional<QString>> placeAnswers;
  std::vector<ui::ArchivePlace> placesShown;
};

TEST_F(ArchiveSettingsTest, TheChoiceIsUsedFromThenOnAndKeptForTheNextStart) {
  EXPECT_EQ(InUse(), first);
  const std::string place = settingsDir.File("mission/archive.sqlite");  // its folder is not there yet
  Choose(place);
  EXPECT_EQ(Status(), "archive now '" + place + "' (new: made by the first add)");
  EXPECT_EQ(Remembered(), place);
  Open(CountingLog("a.kss", 1, 3));
  WaitForFeed();
  EXPECT_EQ(Archived(place), 3);
  EXPECT_FALSE(std::filesystem::exists(first));

  // The next start is there, and the dialog shows it.
  Restart();
  EXPECT_EQ(InUse(), place);
  Trigger("MenuArchiveSettings");  // cancelled
  ASSERT_EQ(placesShown.size(), 2u);
  EXPECT_EQ(placesShown[1].chosen.toStdString(), place);
  EXPECT_EQ(placesShown[1].defaultPath.toStdString(), archive::DefaultArchivePath());
  EXPECT_TRUE(placesShown[1].given.isEmpty());
  EXPECT_EQ(Remembered(), place);

  // An existing archive is named as it is; empty goes back to the user's own.
  Choose(first);
  EXPECT_EQ(Status(), "archive now '" + first + "' (new: made by the first add)");
  Choose(place);
  EXPECT_EQ(Status(), "archive now '" + place + "'");
  Choose("");
  EXPECT_EQ(InUse(), archive::DefaultArchivePath());
  EXPECT_EQ(Remembered(), "");
}

TEST_F(ArchiveSettingsTest, AnOpenTrendsWindowFollowsTheNewPlace) {
  archive::Archive(first).AddLog(CountingLog("two.kss", 1, 2));
  const std::string other = settingsDir.File("other.sqlite");
  archive::Archive(other).AddLog(CountingLog("five.kss", 10, 5));
  ui::TrendsWindow* trends = OpenTrends();
  ASSERT_TRUE(WaitForTrends(*trends, 2));
  Choose(other);
  ASSERT_TRUE(WaitForTrends(*trends, 5));
  EXPECT_EQ(trends->ReadoutText().toStdString(), "5 beacons in the archive '" + other + "'");
  // And it watches the new place: another program's add shows.
  archive::Archive(other).AddLog(CountingLog("one.kss", 20, 1));
  EXPECT_TRUE(WaitForTrends(*trends, 6));

  // A place with nothing to read yet shows nothing of the one before.
  const std::string fresh = settingsDir.File("fresh.sqlite");
  Choose(fresh);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !trends->Reading(); }, WaitMs));
  EXPECT_EQ(trends->Series().Table().Size(), 0u);
  EXPECT_EQ(trends->ReadoutText().toStdString(),
            "cannot read the archive '" + fresh + "': no archive at '" + fresh + "'");
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

// A pass under way holds its earlier batches in the archive it began in:
// it ends there; what comes after goes to the new place.
TEST_F(ArchiveSettingsTest, APassUnderWayStaysWithTheArchiveItBeganIn) {
  const std::string log = CountingLog("pass.kss", 1, 2);
  dialogAnswers.push_back(QString::fromStdString(log));
  Trigger("MenuFileFollow");
  ASSERT_TRUE(window->IsLive()) << Status();
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(first) && Archived(first) == 2; }, WaitMs));
  const std::string place = settingsDir.File("next.sqlite");
  Choose(place);
  {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    const Bytes more = uitest::Beacons({CurrentBeacon(300), CurrentBeacon(400)});
    out.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Records().TlmCount() == 4u; }, WaitMs));
  Trigger("MenuFileStop");
  WaitForFeed();
  EXPECT_EQ(Archived(first), 4);
  EXPECT_FALSE(std::filesystem::exists(place));
  Open(CountingLog("after.kss", 10, 3));
  WaitForFeed();
  EXPECT_EQ(Archived(place), 3);
}

// An archive of an older schema is a place to add to: choosing it changes
// nothing in it, the next add upgrades it.
TEST_F(ArchiveSettingsTest, AnOlderArchiveIsTakenAndLeftAsItIsUntilTheNextAdd) {
  const std::string older = settingsDir.File("older.sqlite");
  std::filesystem::copy_file(std::string(QELTA_TEST_DATA_DIR) + "/archives/schema4.sqlite", older);
  const std::string before = qelta::testing::ReadFile(older);
  Choose(older);
  EXPECT_EQ(Status(), "archive now '" + older + "' (older: the next add upgrades it)");
  EXPECT_EQ(qelta::testing::ReadFile(older), before);
  Open(CountingLog("a.kss", 1, 2));
  WaitForFeed();
  const archive::ArchiveStats stats = archive::Archive(older, archive::ArchiveAccess::Read).Stats();
  EXPECT_EQ(stats.beacons, 4 + 2);  // the fixture's four (schema4.stats.txt) and the new ones
  EXPECT_EQ(stats.logs, 3 + 1);
}

TEST_F(ArchiveSettingsTest, AnArchiveGivenForTheRunWinsAndTheChoiceWaitsForTheNextStart) {
  const std::string given = settingsDir.File("given.sqlite");
  seams.archivePath = QString::fromStdString(given);
  Restart();
  const std::string place = settingsDir.File("chosen.sqlite");
  Choose(place);
  EXPECT_EQ(Status(), "archive '" + place + "' from the next start (new: made by the first add); this run keeps '" +
                          given + "', given with --db");
  EXPECT_EQ(placesShown.back().given.toStdString(), given);
  Open(CountingLog("a.kss", 1, 2));
  WaitForFeed();
  EXPECT_EQ(Archived(given), 2);
  EXPECT_FALSE(std::filesystem::exists(place));
  seams.archivePath.clear();
  Restart();
  EXPECT_EQ(InUse(), place);
}

// Nothing is changed at a place that cannot be used, and the one before
// stays in use and in the settings.
TEST_F(ArchiveSettingsTest, APlaceThatCannotBeUsedIsToldAndThePlaceBeforeStays) {
  const std::string notes = MakeLog("notes.txt", {'n', 'o', 't', 'e', 's', '\n'});
  struct Case {
    std::string place;
    std::string told;  // after the place that stays
  };
  const Case cases[] = {
      {notes, "archive '" + notes + "': not a QELTA archive (not an SQLite database); left unchanged"},
      {notes + "/archive.sqlite", "archive '" + notes + "/archive.sqlite': '" + notes + "' is not a folder"},
      {"/proc/qelta-nowhere/archive.sqlite",
       "archive '/proc/qelta-nowhere/archive.sqlite': nothing can be made in '/proc' (No such file or directory)"},
      {Unreachable,
       "archive 'postgresql://qelta@/nothing?host=/nonexistent-qelta-socket-folder': connection to server on socket "
       "\"/nonexistent-qelta-socket-folder/.s.PGSQL.5432\" failed: No such file or directory"},
      // Another scheme is no path to make folders of.
      {"mysql://qelta:s3cret@db/team",
       "archive 'mysql://qelta@db/team': not an archive place (a file path, or a postgresql:// URI)"},
      {"POSTGRESQL://qelta:s3cret@/team?host=/tmp",
       "archive 'POSTGRESQL://qelta@/team?host=/tmp': not an archive place (a file path, or a postgresql:// URI)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    Choose(c.place);
    EXPECT_EQ(Status(), "archive settings not changed: " + c.told + "; the archive stays '" + first + "'");
    EXPECT_EQ(InUse(), first);
    EXPECT_EQ(Remembered(), first);
    EXPECT_EQ(qelta::testing::ReadFile(notes), "notes\n");
  }
  Open(CountingLog("a.kss", 1, 2));
  WaitForFeed();
  EXPECT_EQ(Archived(first), 2);
}

// A server's password is in no message, wherever the place is named.
TEST_F(ArchiveSettingsTest, AnUnreachableServerGivenForTheRunIsToldWithoutItsPassword) {
  seams.archivePath = QString::fromStdString(Unreachable);
  Restart();
  ui::TrendsWindow* trends = OpenTrends();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !trends->Reading(); }, WaitMs));
  Open(CountingLog("a.kss", 1, 2));
  WaitForFeed();
  const std::string shown = "postgresql://qelta@/nothing?host=/nonexistent-qelta-socket-folder";
  EXPECT_NE(Status().find("; not archived: archive '" + shown + "': connection to server"), std::string::npos)
      << Status();
  EXPECT_EQ(trends->ReadoutText().toStdString().rfind("cannot read the archive '" + shown + "': ", 0), 0u)
      << trends->ReadoutText().toStdString();
  for (const std::string& text : {Status(), trends->ReadoutText().toStdString(), trends->PictureTitle().toStdString(),
                                  trends->windowTitle().toStdString(), window->windowTitle().toStdString()}) {
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  }
}

TEST(ArchiveSettingsDialogTest, BrowseFillsThePlaceAndAPasswordStaysUnseen) {
  std::vector<QString> browsedFrom;
  QString browseAnswer;
  const auto browse = [&](QWidget*, const QString& startFolder) {
    browsedFrom.push_back(startFolder);
    return browseAnswer;
  };
  const QString server = QStringLiteral("postgresql://ops:s3cret@db.example.org/mission");
  ui::ArchiveSettingsDialog dialog({server, QStringLiteral("/home/op/.local/share/qelta/archive.sqlite"),
                                    QStringLiteral("postgres://ops:other@db/x")},
                                   browse);
  auto* place = dialog.findChild<QLineEdit*>(QStringLiteral("ArchiveLocation"));
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->text().toStdString(), "postgresql://ops@db.example.org/mission");
  EXPECT_EQ(dialog.Chosen(), server);  // left as shown: kept, password and all
  const QString given = dialog.findChild<QLabel*>(QStringLiteral("ArchiveGiven"))->text();
  EXPECT_TRUE(given.contains(QStringLiteral("'postgres://ops@db/x'"))) << given.toStdString();
  EXPECT_FALSE(given.contains(QStringLiteral("other")));

  auto* button = dialog.findChild<QPushButton*>(QStringLiteral("ArchiveBrowse"));
  button->click();  // cancelled: the place stays
  EXPECT_EQ(dialog.Chosen(), server);
  browseAnswer = QStringLiteral("/data/team/archive.sqlite");
  button->click();
  EXPECT_EQ(place->text(), browseAnswer);
  EXPECT_EQ(dialog.Chosen(), browseAnswer);
  button->click();
  // Nowhere in particular while a server is chosen, then the file's folder.
  EXPECT_EQ(browsedFrom, (std::vector<QString>{{}, {}, QStringLiteral("/data/team")}));
  place->setText(QStringLiteral("  "));
  EXPECT_TRUE(dialog.Chosen().isEmpty());
}

TEST(ArchiveSettingsDialogTest, TheWindowTakesAnArchiveForTheRun) {
  QString error;
  const auto start = ui::ParseWindowStart({"--db", "postgresql://ops@db/x", "pass.kss"}, &error);
  ASSERT_TRUE(start) << error.toStdString();
  EXPECT_EQ(start->archive.toStdString(), "postgresql://ops@db/x");
  EXPECT_EQ(start->log.toStdString(), "pass.kss");
  EXPECT_EQ(ui::ParseWindowStart({"--follow", "a.kss", "--db", "/srv/a.sqlite"}, &error)->archive.toStdString(),
            "/srv/a.sqlite");
  EXPECT_FALSE(ui::ParseWindowStart({"--db"}, &error));
  EXPECT_EQ(error.toStdString(), "--db needs a value");
  EXPECT_FALSE(ui::ParseWindowStart({"--db", ""}, &error));
  EXPECT_EQ(error.toStdString(), "--db needs a path or a postgresql:// URI");
  EXPECT_FALSE(ui::ParseWindowStart({"--db", "sqlite://ops:s3cret@/a.sqlite", "pass.kss"}, &error));
  EXPECT_EQ(error.toStdString(),
            "'sqlite://ops@/a.sqlite': not an archive place (a file path, or a postgresql:// URI)");
}

}  // namespace
}  // namespace qelta::uitest
