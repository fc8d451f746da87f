// View > Trends...: the archive's channels on each x axis, the summary of
// the range in view, the readout, and the CSV of the range in view.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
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
};

// Beacons 1 (received 12:00 on day zero), 2 (36:00), 3 (time unknown), then
// from a second log beacon 4 (06:00): archive order and reception order
// differ, and one beacon has no reception time.
class TrendsWindowTest : public ::testing::Test {
 protected:
  TrendsWindowTest() {
    archive::Archive archive(archivePath);
    const std::vector<Pass> passes = {
        {"one.kss", {{1, DayZeroMs + 12 * HourMs}, {2, DayZeroMs + 36 * HourMs}, {3, std::nullopt}}},
        {"two.kss", {{4, DayZeroMs + 6 * HourMs}}}};
    for (const Pass& pass : passes) {
      archive::SourceFile file{dir.File(pass.name), 100, 1, archive::SourceKind::KissLog};
      archive.AddFile(file, [&](const archive::Archive::ReceptionSink& sink) {
        std::uint64_t position = 0;
        for (const auto& [n, received] : pass.beacons) {
          const framegen::Bytes frame = Beacon(n);
          sink({frame, 10.0 * n, position++, received});
        }
      });
    }
    ui::TrendsSeams seams;
    seams.archivePath = QString::fromStdString(archivePath);
    seams.saveDialog = [this](QWidget*) { return QString::fromStdString(csvAnswer); };
    window = std::make_unique<ui::TrendsWindow>(seams);
    window->resize(900, 600);
    window->show();
    window->SetChannels({3});
  }

  std::vector<QPointF> Points() const {
    const QList<QPointF> points = window->Chart()->Line(0)->points();
    return {points.begin(), points.end()};
  }

  testing::TempDir dir;
  std::string archivePath = dir.File("archive.sqlite");
  std::string csvAnswer;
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
    EXPECT_DOUBLE_EQ(window->Chart()->AxisX()->min(), c.points.front().x());
    EXPECT_DOUBLE_EQ(window->Chart()->AxisX()->max(), c.points.back().x());
  }
  window->SetAxis(TrendAxis::ReceptionTime);
  EXPECT_EQ(window->Chart()->AxisX()->titleText().toStdString(), "Reception time [days UTC from 2026-01-01]");
}

TEST_F(TrendsWindowTest, SummaryAndExportFollowTheZoom) {
  window->SetAxis(TrendAxis::ArchiveOrder);
  EXPECT_EQ(window->SummaryText(0).toStdString(),
            "3 Satellite Time: minimum 10.00, maximum 40.00, mean 25.00 (4 beacons in view)");
  window->Chart()->AxisX()->setRange(1.5, 4);
  EXPECT_EQ(Points().size(), 3u);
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
  ASSERT_EQ(cli::RunArchiveCommand(command, [] { return '.'; }, console), 0);
  const std::string all = ReadAll(command.output);
  // Header and beacons 2 to 4: all but the second line.
  const std::size_t headerEnd = all.find("\r\n") + 2;
  const std::size_t firstEnd = all.find("\r\n", headerEnd) + 2;
  EXPECT_EQ(ReadAll(csvAnswer), all.substr(0, headerEnd) + all.substr(firstEnd));

  // Reset shows everything again.
  window->findChild<QPushButton*>(QStringLiteral("TrendResetZoom"))->click();
  EXPECT_EQ(Points().size(), 4u);
}

TEST_F(TrendsWindowTest, HoverNamesValueReceptionAndLog) {
  window->SetAxis(TrendAxis::ReceptionTime);
  ui::TrendChart* chart = window->Chart();
  // The middle point: beacon 1, received 12:00 on day zero.
  const QPointF at = chart->chart()->mapToPosition(QPointF(0.5, 10), chart->Line(0));
  const std::optional<ui::TrendHover> hover = chart->HoverAt(at + QPointF(3, -2));
  ASSERT_TRUE(hover.has_value());
  EXPECT_EQ(hover->slot, 0);
  EXPECT_EQ(window->HoverText(*hover).toStdString(),
            "channel 3 = 10, received 2026-01-01T12:00:00.000Z, beacon 1 of " + dir.File("one.kss"));
  EXPECT_FALSE(chart->HoverAt(at + QPointF(40, 40)).has_value());
}

}  // namespace
}  // namespace qelta
