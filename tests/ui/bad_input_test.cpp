// Bad input given to File > Open: for each case the exact status line and
// what the window shows afterwards, what is left in the log's folder, and
// that a good CSV an earlier load left is never replaced by a broken one.

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QScrollBar>
#include <filesystem>

#include "bad_files.h"
#include "export/output_path.h"
#include "root_access.h"
#include "ui/chart/channel_chart.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

namespace fs = std::filesystem;
using testing::ExpandPaths;
using testing::Listing;
using testing::MakeSparse;
using testing::RandomBytes;
using testing::ReadFile;
using testing::TwoHundredMegabytes;
using testing::WriteFile;

// Record 2 reads channel 0 "00000000", 17 "221.95".
Bytes GoodLog() { return Beacons({FirstBeacon(), SecondBeacon(), FirstBeacon()}); }
// The log on view when the bad one is opened; record 2 reads channel 0
// "10010011", 17 "110.97".
Bytes ShownLog() { return Beacons({SecondBeacon(), FirstBeacon()}); }

void WriteGoodLog(const std::string& log) { WriteBytes(log, GoodLog()); }

// What the window shows afterwards.
enum class ViewAfter {
  Earlier,  // the log on view before, untouched
  Empty,    // the bad log, which held no beacon
  BadLog,   // the bad log's records: only its CSV failed
};

// What is left where the bad log's CSV goes.
enum class CsvAfter { Earlier, HeaderOnly, EmptyFolder, TheLog };

struct BadOpen {
  const char* name;
  const char* log;  // relative to a fresh folder
  // Replaces the good log of the earlier load by the bad input.
  void (*makeBadLog)(const std::string& log);
  bool permissions = false;  // relies on file permissions
  const char* status = "";   // Text4; {log} and {csv} stand for the paths
  ViewAfter view = ViewAfter::Earlier;
  CsvAfter csv = CsvAfter::Earlier;
  const char* listing = "";  // of the CSV's folder
};

const char* const NoBeacon = "no beacon of JQ1YGU found in '{log}'";

const BadOpen Cases[] = {
    {.name = "MissingLog",
     .log = "pass.kss",
     .makeBadLog = [](const std::string&) {},
     .status = "cannot open log '{log}': No such file or directory",
     .listing = "pass.csv "},
    {.name = "LogIsAFolder",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { fs::create_directory(log); },
     .status = "cannot read log '{log}': it is a directory",
     .listing = "pass.csv pass.kss "},
    {.name = "LogWithoutReadPermission",
     .log = "pass.kss",
     .makeBadLog =
         [](const std::string& log) {
           WriteGoodLog(log);
           fs::permissions(log, fs::perms::none);
         },
     .permissions = true,
     .status = "cannot open log '{log}': Permission denied",
     .listing = "pass.csv pass.kss "},
    {.name = "EmptyLog",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { WriteFile(log, ""); },
     .status = NoBeacon,
     .view = ViewAfter::Empty,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    {.name = "RandomBytes",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { WriteFile(log, RandomBytes()); },
     .status = NoBeacon,
     .view = ViewAfter::Empty,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    {.name = "OnlyFends",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { WriteFile(log, std::string(4096, '\xC0')); },
     .status = NoBeacon,
     .view = ViewAfter::Empty,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    {.name = "TwoHundredMegabytesWithoutFend",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { ASSERT_TRUE(MakeSparse(log, "", TwoHundredMegabytes)); },
     .status = NoBeacon,
     .view = ViewAfter::Empty,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    {.name = "TwoHundredMegabytesAfterOneFend",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { ASSERT_TRUE(MakeSparse(log, "\xC0", TwoHundredMegabytes)); },
     .status = NoBeacon,
     .view = ViewAfter::Empty,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    // Its CSV would be the log itself: there is no earlier CSV to keep.
    {.name = "LogNamedLikeItsCsv",
     .log = "x.csv",
     .makeBadLog = WriteGoodLog,
     .status = "cannot write '{csv}': it would replace the log itself",
     .view = ViewAfter::BadLog,
     .csv = CsvAfter::TheLog,
     .listing = "x.csv "},
    {.name = "ReadOnlyOutputFolder",
     .log = "ro/pass.kss",
     .makeBadLog =
         [](const std::string& log) {
           WriteGoodLog(log);
           fs::permissions(fs::path(log).parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
         },
     .permissions = true,
     .status = "cannot write '{csv}': Permission denied",
     .view = ViewAfter::BadLog,
     .listing = "pass.csv pass.kss "},
    {.name = "CsvIsAFolder",
     .log = "pass.kss",
     .makeBadLog =
         [](const std::string& log) {
           const std::string csv = DeriveOutputPath(log, ".csv");
           fs::remove(csv);
           fs::create_directory(csv);
           WriteGoodLog(log);
         },
     .status = "cannot write '{csv}': Is a directory",
     .view = ViewAfter::BadLog,
     .csv = CsvAfter::EmptyFolder,
     .listing = "pass.csv pass.kss "},
};

// Names the case in test listings instead of dumping its fields.
void PrintTo(const BadOpen& c, std::ostream* os) { *os << c.name; }

std::string FirstLines(const std::string& text, int lines) {
  std::size_t end = 0;
  for (int i = 0; i < lines; ++i) end = text.find("\r\n", end) + 2;
  return text.substr(0, end);
}

class BadOpenTest : public WindowTest, public ::testing::WithParamInterface<BadOpen> {
 protected:
  std::string ChartCaption() const { return Find<QGroupBox>(QStringLiteral("Frame1"))->title().toStdString(); }
  std::size_t ChartPoints() const { return Find<ui::ChannelChart>(QStringLiteral("MSChart1"))->PointCount(); }
  QScrollBar* Selector() const { return Find<QScrollBar>(QStringLiteral("HScroll1")); }

  // An earlier load of a good log at the bad log's path left a good CSV, cut
  // to its first record so that keeping it and writing it anew differ.
  // Returns that CSV, or nothing when the log would be its own CSV.
  std::string LoadGoodLogFirst(const std::string& log, const std::string& csv) {
    if (csv == log) return {};
    WriteGoodLog(log);
    Open(log);
    EXPECT_EQ(Text("Text2"), "#1 / 3");
    const std::string earlier = FirstLines(ReadFile(csv), 2);
    WriteFile(csv, earlier);
    fs::remove(log);
    return earlier;
  }

  // Then another log is on view, on its second record, channel 30 charted.
  std::string ShowOtherLog() {
    const std::string shown = otherDir.File("shown.kss");
    WriteBytes(shown, ShownLog());
    Open(shown);
    Selector()->setValue(2);
    Select(30);
    return shown;
  }

  void ExpectView(ViewAfter view, const std::string& shown, const std::string& log) {
    switch (view) {
      case ViewAfter::Earlier:
        EXPECT_EQ(window->LogPath().toStdString(), shown);
        EXPECT_EQ(Text("Text2"), "#2 / 2");
        EXPECT_EQ(BoxText(0), "10010011");  // boxes 0 to 2 are shown again
        EXPECT_EQ(BoxText(17), "110.97");
        EXPECT_EQ(Text("Text5"), "0d 00:00:02");
        EXPECT_TRUE(Selector()->isEnabled());
        EXPECT_EQ(ChartCaption(), "Geomagn Sensor Z  [ gauss ]");
        EXPECT_EQ(ChartPoints(), 2u);
        break;
      case ViewAfter::Empty:
        EXPECT_EQ(window->LogPath().toStdString(), log);
        EXPECT_EQ(Text("Text2"), "#0 / 0");
        for (int ch = 0; ch < ChannelCount; ++ch) EXPECT_EQ(BoxText(ch), "") << ch;
        EXPECT_EQ(Text("Text5"), "");
        EXPECT_FALSE(Selector()->isEnabled());
        EXPECT_EQ(ChartCaption(), "Curr Solar Cell 1 [ mA ]");
        EXPECT_EQ(ChartPoints(), 0u);
        break;
      case ViewAfter::BadLog:
        EXPECT_EQ(window->LogPath().toStdString(), log);
        EXPECT_EQ(Text("Text2"), "#2 / 3");
        EXPECT_EQ(BoxText(0), "00000000");
        EXPECT_EQ(BoxText(17), "221.95");
        EXPECT_EQ(Text("Text5"), "2d 07:33:20");
        EXPECT_TRUE(Selector()->isEnabled());
        EXPECT_EQ(ChartCaption(), "Curr Solar Cell 1 [ mA ]");
        EXPECT_EQ(ChartPoints(), 3u);
        break;
    }
  }

  void ExpectCsv(CsvAfter after, const std::string& csv, const std::string& earlier) {
    const std::string decoded = ReadFile(otherDir.File("shown.csv"));
    switch (after) {
      case CsvAfter::Earlier:
        EXPECT_EQ(ReadFile(csv), earlier);
        break;
      case CsvAfter::HeaderOnly:
        EXPECT_EQ(ReadFile(csv), FirstLines(decoded, 1));
        break;
      case CsvAfter::EmptyFolder:
        EXPECT_TRUE(fs::is_directory(csv));
        EXPECT_TRUE(fs::is_empty(csv));
        break;
      case CsvAfter::TheLog: {
        const Bytes log = GoodLog();
        EXPECT_EQ(ReadFile(csv), std::string(log.begin(), log.end()));
        break;
      }
    }
  }

  testing::TempDir otherDir;  // keeps the shown log out of the listings
};

TEST_P(BadOpenTest, ExactOutcomeAndTheEarlierCsvIsNeverBroken) {
  const BadOpen& c = GetParam();
  const std::string log = dir.File(c.log);
  const std::string csv = DeriveOutputPath(log, ".csv");
  fs::create_directories(fs::path(log).parent_path());
  const std::string earlier = LoadGoodLogFirst(log, csv);
  const std::string shown = ShowOtherLog();

  c.makeBadLog(log);
  {
    const WithoutRootAccess asUser;
    if (c.permissions && !asUser.Held()) GTEST_SKIP() << "root that cannot give up its access to every file";
    Open(log);
  }
  fs::permissions(fs::path(csv).parent_path(), fs::perms::owner_all);

  EXPECT_EQ(Text("Text4"), ExpandPaths(c.status, log, csv));
  ExpectView(c.view, shown, log);
  ExpectCsv(c.csv, csv, earlier);
  EXPECT_EQ(Listing(fs::path(csv).parent_path()), c.listing);
  // The load is over whichever way it ended.
  EXPECT_FALSE(window->IsLoading());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(WindowOpen, BadOpenTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelta::uitest
