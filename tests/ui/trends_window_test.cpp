// View > Trends...: the archive's channels on each x axis, the summary of
// the range in view, the readout, the CSV of the range in view, and the
// reads on the window's reader thread.

#include <gtest/gtest.h>

#include <QCategoryAxis>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QThread>
#include <QValueAxis>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "archive/archive.h"
#include "cli/archive/archive_command.h"
#include "frame_builder.h"
#include "support/temp_dir.h"
#include "ui/trends/trends_window.h"

namespace qelta {
namespace {

using archive::TrendAxis;

// 2026-01-01T00:00:00Z.
constexpr std::int64_t DayZeroMs = 1767225600000;
constexpr std::int64_t HourMs = 3600000;

// Beacon n: satellite time (channel 3) n * 10 s.
framegen::Bytes Beacon(int n) {
  framegen::InfoField info{};
  const auto halfSeconds = static_cast<std::uint32_t>(n) * 20;
  info[4] = static_cast<std::uint8_t>(halfSeconds >> 24);
  info[5] = static_cast<std::uint8_t>(halfSeconds >> 16);
  info[6] = static_cast<std::uint8_t>(halfSeconds >> 8);
  info[7] = static_cast<std::uint8_t>(halfSeconds);
  return framegen::BeaconFrame(info);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Pass {
  std::string name;
  std::vector<std::pair<int, std::optional<std::int64_t>>> beacons;  // n, received
  std::string station = {};
};

void AddPasses(const std::string& archivePath, const testing::TempDir& dir, const std::vector<Pass>& passes) {
  archive::Archive archive(archivePath);
  for (const Pass& pass : passes) {
    archive::SourceFile file{dir.File(pass.name), 100, 1, archive::SourceKind::KissLog};
    archive.AddFile(
        file,
        [&](const archive::Archive::ReceptionSink& sink) {
          std::uint64_t position = 0;
          for (const auto& [n, received] : pass.beacons) {
            const framegen::Bytes frame = Beacon(n);
            sink({frame, 10.0 * n, position++, received});
          }
        },
        pass.station);
  }
}

// Until the reads asked for have come back: on the chart, or failed.
::testing::AssertionResult ReadsDone(const ui::TrendsWindow& window) {
  QElapsedTimer waited;
  waited.start();
  while (window.Reading() && waited.elapsed() < 20000) QTest::qWait(1);
  if (window.Reading()) return ::testing::AssertionFailure() << "the archive is still being read after 20 s";
  return ::testing::AssertionSuccess();
}

// Beacons 1 (received 12:00 on day zero), 2 (36:00), 3 (time unknown), then
// from a second log beacon 4 (06:00): archive order and reception order
// differ, and one beacon has no reception time.
class TrendsWindowTest : public ::testing::Test {
 protected:
  TrendsWindowTest() {
    AddPasses(archivePath, dir,
              {{"one.kss", {{1, DayZeroMs + 12 * HourMs}, {2, DayZeroMs + 36 * HourMs}, {3, std::nullopt}}},
               {"two.kss", {{4, DayZeroMs + 6 * HourMs}}}});
    seams.archivePath = QString::fromStdString(archivePath);
    seams.saveDialog = [this](QWidget*) { return QString::fromStdString(csvAnswer); };
    seams.savePictureDialog = [this](QWidget*, const QString& suggested) {
      pictureSuggested = suggested;
      return QString::fromStdString(pictureAnswer);
    };
    window = std::make_unique<ui::TrendsWindow>(seams);
    window->resize(900, 600);
    window->show();
    window->SetChannels({3});
    EXPECT_TRUE(ReadsDone(*window));
  }

  std::vector<QPointF> Points() const {
    const QList<QPointF> points = window->Chart()->Lines(0).DrawnPoints();
    return {points.begin(), points.end()};
  }

  testing::TempDir dir;
  std::string archivePath = dir.File("archive.sqlite");
  std::string csvAnswer;
  std::string pictureAnswer;
  QString pictureSuggested;
  ui::TrendsSeams seams;
  std::unique_ptr<ui::TrendsWindow> window;
};

TEST_F(TrendsWindowTest, EachAxisPlacesTheBeaconsItKnows) {
  struct Case {
    TrendAxis axis;
    std::vector<QPointF> points;
  };
  const double second = 1.0 / 86400;
  const std::vector<Case> cases = {
      // Days from 00:00 UTC of the first reception day; beacon 3 has no time.
      {TrendAxis::ReceptionTime, {{0.25, 40}, {0.5, 10}, {1.5, 20}}},
      {TrendAxis::SatelliteTime, {{10 * second, 10}, {20 * second, 20}, {30 * second, 30}, {40 * second, 40}}},
      {TrendAxis::ArchiveOrder, {{1, 10}, {2, 20}, {3, 30}, {4, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.axis));
    window->SetAxis(c.axis);
    const std::vector<QPointF> points = Points();
    ASSERT_EQ(points.size(), c.points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i].x(), c.points[i].x()) << i;
      EXPECT_DOUBLE_EQ(points[i].y(), c.points[i].y()) << i;
    }
    // On time, room at either end for the first and last beacons to stand clear.
    const double room = c.axis == TrendAxis::ArchiveOrder ? 0 : (c.points.back().x() - c.points.front().x()) * 0.01;
    EXPECT_DOUBLE_EQ(window->Chart()->AxisX()->min(), c.points.front().x() - room);
    EXPECT_DOUBLE_EQ(window->Chart()->AxisX()->max(), c.points.back().x() + room);
  }
  window->SetAxis(TrendAxis::ReceptionTime);
  EXPECT_EQ(window->Chart()->AxisX()->titleText().toStdString(), "Reception time (UTC, 2026)");
  EXPECT_TRUE(window->Chart()->TimeAxis()->labelsVisible());
}

TEST_F(TrendsWindowTest, SummaryAndExportFollowTheZoom) {
  window->SetAxis(TrendAxis::ArchiveOrder);
  EXPECT_EQ(window->SummaryText(0).toStdString(),
            "3 Satellite Time: minimum 10.00, maximum 40.00, mean 25.00 (4 beacons in view)");
  window->Chart()->AxisX()->setRange(1.5, 4);
  // Beacons 2 to 4, and beacon 1 carrying the line to the left edge.
  EXPECT_EQ(Points().size(), 4u);
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("TrendSummary1"))->text().toStdString(),
            "3 Satellite Time: minimum 20.00, maximum 40.00, mean 30.00 (3 beacons in view)");
  window->Chart()->AxisX()->setRange(4.5, 9);
  EXPECT_EQ(window->SummaryText(0).toStdString(), "3 Satellite Time: no beacons in view");

  // The range in view as the archive's export writes those beacons.
  window->Chart()->AxisX()->setRange(1.5, 4);
  csvAnswer = dir.File("visible.csv");
  window->findChild<QPushButton*>(QStringLiteral("TrendExport"))->click();
  EXPECT_EQ(window->ReadoutText().toStdString(), "3 beacons written to '" + csvAnswer + "'");

  cli::ArchiveCommandLine command;
  command.action = cli::ArchiveCommandLine::Action::Export;
  command.db = archivePath;
  command.output = dir.File("all.csv");
  command.utc = true;
  cli::Console console;
  console.out = [](std::string_view) {};
  console.err = [](std::string_view) {};
  ASSERT_EQ(cli::RunArchiveCommand(
                command, [] { return '.'; }, console),
            0);
  const std::string all = ReadAll(command.output);
  // Header and beacons 2 to 4: all but the second line.
  const std::size_t headerEnd = all.find("\r\n") + 2;
  const std::size_t firstEnd = all.find("\r\n", headerEnd) + 2;
  EXPECT_EQ(ReadAll(csvAnswer), all.substr(0, headerEnd) + all.substr(firstEnd));

  // Reset shows everything again.
  window->findChild<QPushButton*>(QStringLiteral("TrendResetZoom"))->click();
  EXPECT_EQ(Points().size(), 4u);
}

TEST_F(TrendsWindowTest, SavesTheChartAsPngAndSvgUnderItsTitleLine) {
  window->SetAxis(TrendAxis::ArchiveOrder);
  window->Chart()->AxisX()->setRange(1.5, 4);
  const std::string title = "3 Satellite Time [sec] | beacons 2 to 4 | " + archivePath;
  EXPECT_EQ(window->PictureTitle().toStdString(), title);
  const std::string answer = pictureAnswer = dir.File("trend");
  window->findChild<QPushButton*>(QStringLiteral("TrendSavePng"))->click();
  EXPECT_EQ(window->ReadoutText().toStdString(), "chart saved as '" + answer + ".png'");
  const QImage image(QString::fromStdString(answer + ".png"));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.height(), window->Chart()->height());
  window->findChild<QPushButton*>(QStringLiteral("TrendSaveSvg"))->click();
  EXPECT_EQ(pictureSuggested, QDir::home().filePath(QStringLiteral("trends-satellite_time.svg")));
  EXPECT_TRUE(QSvgRenderer(QString::fromStdString(answer + ".svg")).isValid());
  EXPECT_NE(ReadAll(answer + ".svg").find(title), std::string::npos);
}

// The readout names the point under the mouse until the view changes: its
// channel, value, time, and where it was first received, the station too
// where the archive knows it.
TEST_F(TrendsWindowTest, HoverNamesValueReceptionAndSource) {
  AddPasses(archivePath, dir, {{"three.kss", {{5, DayZeroMs + 40 * HourMs}}, "JA1YXP"}});
  window->Refresh();
  ASSERT_TRUE(ReadsDone(*window));
  window->SetAxis(TrendAxis::ReceptionTime);
  ui::TrendChart* chart = window->Chart();
  const auto pointAt = [&](double days, double value) {
    return chart->chart()->mapToPosition(QPointF(days, value), chart->Line(0)) + QPointF(3, -2);
  };
  // Beacon 1, received 12:00 on day zero; beacon 5 at 16:00 on day one.
  const std::optional<ui::TrendHover> first = chart->HoverAt(pointAt(0.5, 10));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->slot, 0);
  EXPECT_EQ(window->HoverText(*first).toStdString(),
            "3 Satellite Time = 10 sec, received 2026-01-01T12:00:00.000Z, first archived from one.kss, beacon 1 of "
            "the archive");
  const std::optional<ui::TrendHover> heard = chart->HoverAt(pointAt(40.0 / 24, 50));
  ASSERT_TRUE(heard.has_value());
  EXPECT_EQ(
      window->HoverText(*heard).toStdString(),
      "3 Satellite Time = 50 sec, received 2026-01-02T16:00:00.000Z, first archived from station JA1YXP (three.kss),"
      " beacon 5 of the archive");
  EXPECT_FALSE(chart->HoverAt(pointAt(0.5, 10) + QPointF(40, 40)).has_value());

  // Over a band: its passes counted in words, its end without the date
  // where that is the day it began.
  ui::TrendHover band{0, first->beacon, series::PassBand{}};
  band.band->firstX = 0.5;
  band.band->lastX = 0.5 + 10.0 / 1440;
  band.band->minY = 10;
  band.band->meanY = 15;
  band.band->maxY = 20;
  band.band->count = 2;
  band.band->passes = 1;
  EXPECT_EQ(window->HoverText(band).toStdString(),
            "3 Satellite Time: min 10 sec, mean 15 sec, max 20 sec over 2 beacons in 1 pass,"
            " 2026-01-01T12:00:00.000Z to 12:10:00.000Z, first archived from one.kss");
  band.band->lastX = 1.5;
  band.band->passes = 3;
  EXPECT_NE(
      window->HoverText(band).toStdString().find("in 3 passes, 2026-01-01T12:00:00.000Z to 2026-01-02T12:00:00.000Z"),
      std::string::npos);

  QTest::mouseMove(chart->viewport(), pointAt(0.5, 10).toPoint());
  EXPECT_EQ(window->ReadoutText(), window->HoverText(*first));
  chart->ZoomX(0.5, 1);
  EXPECT_EQ(window->ReadoutText().toStdString(), "5 beacons in the archive '" + archivePath + "'");
}

// Four channels with long names, their summaries and a readout naming a log
// deep in folders: the window keeps the size the user gave it.
TEST_F(TrendsWindowTest, KeepsItsSizeWhateverItShows) {
  window->resize(640, 480);
  QTest::qWait(50);
  window->SetChannels({33, 34, 35, 36});
  ASSERT_TRUE(ReadsDone(*window));
  window->findChild<QLineEdit*>(QStringLiteral("TrendReadout"))
      ->setText(QStringLiteral("beacon 1 of ") + QString(300, QLatin1Char('x')));
  QTest::qWait(50);
  EXPECT_EQ(window->width(), 640);
  EXPECT_LE(window->minimumSizeHint().width(), 640);
}

// The channels, axis and size of the last run come back with the next;
// a settings file with nonsense in it gives the first run's choices.
TEST_F(TrendsWindowTest, RemembersChannelsAxisAndSizeBetweenRuns) {
  const auto picked = [](const ui::TrendsWindow& w, const char* name) {
    return w.findChild<QComboBox*>(QString::fromLatin1(name))->currentData().toInt();
  };
  const std::string settingsPath = dir.File("settings.ini");
  seams.settingsFile = QString::fromStdString(settingsPath);
  {
    ui::TrendsWindow first(seams);
    first.show();
    first.SetChannels({5, 17, 30});
    first.SetAxis(TrendAxis::ArchiveOrder);
    first.resize(720, 530);
    ASSERT_TRUE(ReadsDone(first));
  }
  {
    ui::TrendsWindow again(seams);
    EXPECT_EQ(picked(again, "TrendChannel1"), 5);
    EXPECT_EQ(picked(again, "TrendChannel2"), 17);
    EXPECT_EQ(picked(again, "TrendChannel3"), 30);
    EXPECT_EQ(picked(again, "TrendChannel4"), -1);
    EXPECT_EQ(static_cast<TrendAxis>(picked(again, "TrendAxis")), TrendAxis::ArchiveOrder);
    EXPECT_EQ(again.size(), QSize(720, 530));
    ASSERT_TRUE(ReadsDone(again));
    EXPECT_EQ(again.Series().Slots(), 3);
  }
  {
    QSettings settings(QString::fromStdString(settingsPath), QSettings::IniFormat);
    settings.setValue("trends/channels", QStringList{"x", "99", "-4"});
    settings.setValue("trends/axis", 7);
    settings.setValue("trends/size", QSize(3, 3));
  }
  ui::TrendsWindow fresh(seams);
  EXPECT_EQ(picked(fresh, "TrendChannel1"), ui::TrendsWindow::FirstChannel);
  EXPECT_EQ(picked(fresh, "TrendChannel2"), -1);
  EXPECT_EQ(static_cast<TrendAxis>(picked(fresh, "TrendAxis")), TrendAxis::ReceptionTime);
  EXPECT_EQ(fresh.size(), QSize(1000, 640));
  ASSERT_TRUE(ReadsDone(fresh));
}

TEST_F(TrendsWindowTest, ABurstOfChoicesShowsOnlyTheLastAfterOneMoreRead) {
  std::vector<std::vector<int>> shown;
  QObject::connect(window.get(), &ui::TrendsWindow::shown, window.get(),
                   [&] { shown.push_back(window->Series().Table().channels); });
  const int before = window->Reads();
  auto* second = window->findChild<QComboBox*>(QStringLiteral("TrendChannel2"));
  for (int channel = 0; channel < 20; ++channel) second->setCurrentIndex(second->findData(channel));
  window->SetChannels({17, 5, 3});
  ASSERT_TRUE(ReadsDone(*window));
  // The read under way when the burst began, then the newest request; the
  // first result was stale and never reached the chart.
  EXPECT_EQ(window->Reads() - before, 2);
  EXPECT_EQ(shown, (std::vector<std::vector<int>>{{17, 5, 3}}));
  EXPECT_TRUE(window->Chart()->Line(2)->isVisible());
  EXPECT_FALSE(window->Chart()->Line(3)->isVisible());
}

TEST_F(TrendsWindowTest, WhileAReadRunsTheWindowWorksOnWhatItHas) {
  window->SetAxis(TrendAxis::ArchiveOrder);
  window->Chart()->AxisX()->setRange(1.5, 3);
  QSignalSpy shown(window.get(), &ui::TrendsWindow::shown);
  window->Refresh();
  ASSERT_TRUE(window->Reading());
  // A refresh does not blank the readout while it reads.
  EXPECT_EQ(window->ReadoutText().toStdString(), "4 beacons in the archive '" + archivePath + "'");
  // The previous table: zoom, summary, hover and export go on with it.
  // Beacons 2 and 3 and one beyond each edge.
  EXPECT_EQ(Points().size(), 4u);
  EXPECT_EQ(window->Chart()->AxisX()->max(), 3);
  window->Chart()->ZoomX(2, 2);  // 1 to 4
  EXPECT_EQ(Points().size(), 4u);
  EXPECT_EQ(window->SummaryText(0).toStdString(),
            "3 Satellite Time: minimum 10.00, maximum 40.00, mean 25.00 (4 beacons in view)");
  csvAnswer = dir.File("while-reading.csv");
  EXPECT_EQ(window->ExportVisible(QString::fromStdString(csvAnswer)).toStdString(),
            "4 beacons written to '" + csvAnswer + "'");
  ASSERT_TRUE(ReadsDone(*window));
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(window->ReadoutText().toStdString(), "4 beacons in the archive '" + archivePath + "'");
}

// A live pass adds beacons every second or so: the refreshes after them
// are spaced, none is lost, and the last brings every beacon in.
TEST_F(TrendsWindowTest, RefreshesDuringAPassAreSpacedAndTheLastBringsEverything) {
  const int before = window->Reads();
  QElapsedTimer pass;
  pass.start();
  for (int n = 5; n < 25; ++n) {
    AddPasses(archivePath, dir, {{"live" + std::to_string(n) + ".kss", {{n, std::nullopt}}}});
    window->Refresh();
    QTest::qWait(100);
  }
  const qint64 passMs = pass.elapsed();
  ASSERT_TRUE(ReadsDone(*window));
  EXPECT_EQ(window->Series().Table().Size(), 24u);
  EXPECT_GE(window->Reads() - before, 1);
  EXPECT_LE(window->Reads() - before, passMs / 1000 + 2) << passMs << " ms";
}

TEST_F(TrendsWindowTest, ARefreshKeepsTheZoomAndAChoiceOfChannelsItsTime) {
  struct Case {
    const char* what;
    bool choose;  // channels chosen before the refresh
  };
  const std::vector<Case> cases = {{"refresh", false}, {"channels, then refresh", true}};
  int next = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->SetChannels({3});
    ASSERT_TRUE(ReadsDone(*window));
    window->SetAxis(TrendAxis::ArchiveOrder);
    window->Chart()->AxisX()->setRange(1.5, 3);
    window->Chart()->AxisY(0)->setRange(12, 28);
    QSignalSpy shown(window.get(), &ui::TrendsWindow::shown);
    if (c.choose) window->SetChannels({3, 17});
    window->Refresh();
    // A beacon arrives during the read: the refresh asked for after it
    // waits for the read under way and brings it in.
    AddPasses(archivePath, dir, {{"more" + std::to_string(next) + ".kss", {{next, std::nullopt}}}});
    window->Refresh();
    ASSERT_TRUE(ReadsDone(*window));
    // The channels' read comes in first; the refresh follows it.
    EXPECT_EQ(shown.count(), c.choose ? 2 : 1);
    EXPECT_EQ(window->Series().Table().Size(), static_cast<std::size_t>(next));
    EXPECT_EQ(window->Series().Slots(), c.choose ? 2 : 1);
    // The range zoomed to stays; other channels fit their values in it.
    EXPECT_DOUBLE_EQ(window->Chart()->VisibleX().min, 1.5);
    EXPECT_DOUBLE_EQ(window->Chart()->VisibleX().max, 3);
    if (c.choose) {  // fitted to the values in view: 20 and 30
      EXPECT_GT(window->Chart()->AxisY(0)->min(), 12);
      EXPECT_LE(window->Chart()->AxisY(0)->min(), 20);
      EXPECT_GE(window->Chart()->AxisY(0)->max(), 30);
    } else {
      EXPECT_DOUBLE_EQ(window->Chart()->AxisY(0)->min(), 12);
      EXPECT_DOUBLE_EQ(window->Chart()->AxisY(0)->max(), 28);
    }
    ++next;
  }
}

TEST_F(TrendsWindowTest, ClosingOrDeletingDuringAReadLeavesNothingBehind) {
  // Long enough a read to be under way when the window goes.
  std::vector<std::pair<int, std::optional<std::int64_t>>> many;
  for (int n = 10; n < 20010; ++n) many.push_back({n, DayZeroMs + n * 1000});
  AddPasses(archivePath, dir, {{"many.kss", many}});
  const auto threads = [] { return QCoreApplication::instance()->findChildren<QThread*>(); };
  std::vector<QPointer<QThread>> readers;
  for (int round = 0; round < 8; ++round) {
    const QList<QThread*> before = threads();
    auto* other = new ui::TrendsWindow(seams);
    for (QThread* thread : threads()) {
      if (!before.contains(thread)) readers.emplace_back(thread);
    }
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    other->SetChannels({3, 17, 20, 30});
    ASSERT_TRUE(other->Reading());
    QTest::qWait(round * 3);  // into the read, or past it
    if (round % 2 == 0) {
      other->close();
    } else {
      delete other;
    }
  }
  // Each read finishes on its own thread, which then ends and goes.
  QElapsedTimer waited;
  waited.start();
  const auto gone = [&] {
    return std::all_of(readers.begin(), readers.end(), [](const QPointer<QThread>& t) { return t.isNull(); });
  };
  ASSERT_EQ(readers.size(), 8u);
  while (!gone() && waited.elapsed() < 20000) QTest::qWait(5);
  EXPECT_TRUE(gone());
}

TEST_F(TrendsWindowTest, AnArchiveThatCannotBeReadIsToldInTheReadout) {
  const std::string folder = dir.File("a-folder");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  const std::string text = dir.File("notes.txt");
  std::ofstream(text) << "not an archive\n";
  const std::string missing = dir.File("none/archive.sqlite");  // reading makes neither file nor folder
  for (const std::string& bad : {folder, text, missing}) {
    SCOPED_TRACE(bad);
    ui::TrendsSeams badSeams = seams;
    badSeams.archivePath = QString::fromStdString(bad);
    ui::TrendsWindow other(badSeams);
    QSignalSpy shown(&other, &ui::TrendsWindow::shown);
    other.show();
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (attempt > 0) other.SetChannels({3, 17});
      ASSERT_TRUE(ReadsDone(other));
      const std::string told = other.ReadoutText().toStdString();
      EXPECT_EQ(told.rfind("cannot read the archive '" + bad + "': ", 0), 0u) << told;
      if (bad != missing) {  // "no archive at" names it as its reason
        EXPECT_EQ(told.find(bad, told.find(bad) + bad.size()), std::string::npos) << "named twice: " << told;
      }
      EXPECT_EQ(other.Series().Table().Size(), 0u);
      // An empty chart reads no time off its axis.
      EXPECT_FALSE(other.Chart()->TimeAxis()->labelsVisible());
      EXPECT_EQ(other.Chart()->TimeAxis()->titleText().toStdString(), "Reception time (UTC)");
    }
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(ReadAll(text), "not an archive\n");
  }
  EXPECT_FALSE(QDir(QString::fromStdString(dir.File("none"))).exists());
}

TEST(TrendsWindowStart, WithoutReceptionTimesTheFirstReadTurnsToSatelliteTime) {
  testing::TempDir dir;
  const std::string archivePath = dir.File("archive.sqlite");
  AddPasses(archivePath, dir, {{"old.kss", {{1, std::nullopt}, {2, std::nullopt}}}});
  ui::TrendsSeams seams;
  seams.archivePath = QString::fromStdString(archivePath);
  ui::TrendsWindow window(seams);
  window.show();
  ASSERT_TRUE(ReadsDone(window));
  EXPECT_EQ(window.Series().Axis(), TrendAxis::SatelliteTime);
  EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("TrendAxis"))->currentText().toStdString(), "Satellite time");
  EXPECT_EQ(window.Chart()->Lines(0).Drawn().size(), 2u);
}

}  // namespace
}  // namespace qelta
