// Saved chart pictures: PNG and SVG that read back, under a title line
// naming the channel, the range in view and where the data came from.

#include <QChartView>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLineSeries>
#include <QSvgRenderer>
#include <QTest>
#include <QValueAxis>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/chart/channel_chart.h"
#include "ui/chart/chart_picture.h"

namespace qelta::uitest {
namespace {

// 2026-12-14T02:00:00Z.
constexpr double Dec14At2Ms = 1797213600000;

class ChartPictureTest : public ::testing::Test {
 protected:
  ChartPictureTest() {
    chart.resize(640, 300);
    // Minutes after 02:00 UTC.
    chart.SetPlacement({{0, 1, 2, 3, 4}, QString(), {ui::TimeKind::Reception, Dec14At2Ms, 60000}});
    chart.ShowSeries({1, 3, 2, 5, 4}, "mA", DisplayKind::Fixed, '.');
    chart.SetSubject(QStringLiteral("Curr Solar Cell 1 [ mA ]"), QStringLiteral("week.kss"));
  }
  testing::TempDir dir;
  ui::ChannelChart chart;
};

TEST_F(ChartPictureTest, TitleNamesChannelRangeInViewAndSource) {
  chart.AxisX()->setRange(1, 3);
  EXPECT_EQ(chart.PictureTitle().toStdString(),
            "Curr Solar Cell 1 [ mA ] | 2026-12-14T02:01:00.000Z to 2026-12-14T02:03:00.000Z | week.kss");
  chart.SetPlacement({});
  chart.ShowSeries({1, 3, 2, 5, 4}, "mA", DisplayKind::Fixed, '.');
  EXPECT_EQ(chart.PictureTitle().toStdString(), "Curr Solar Cell 1 [ mA ] | records 1 to 5 | week.kss");
}

TEST_F(ChartPictureTest, PngAndSvgReadBackWithTheTitleLine) {
  chart.show();  // laid out as on screen
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  const QString png = QString::fromStdString(dir.File("chart.png"));
  EXPECT_EQ(chart.SavePicture(png).toStdString(), "chart saved as '" + png.toStdString() + "'");
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), chart.width());
  EXPECT_GT(image.height(), chart.height());  // the title line above the chart
  // The title line is written: dark pixels in the strip above the chart.
  int dark = 0;
  for (int y = 0; y < image.height() - chart.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
  }
  EXPECT_GT(dark, 50);
  // And the series is drawn in the chart below it, in its own colour.
  const QColor line = chart.Series()->pen().color();
  int drawn = 0;
  for (int y = image.height() - chart.height(); y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel(image.pixel(x, y));
      drawn += std::abs(pixel.red() - line.red()) + std::abs(pixel.green() - line.green()) +
                   std::abs(pixel.blue() - line.blue()) <
               60;
    }
  }
  EXPECT_GT(drawn, 300) << "no line in the picture";

  const QString svg = QString::fromStdString(dir.File("chart.svg"));
  EXPECT_EQ(chart.SavePicture(svg).toStdString(), "chart saved as '" + svg.toStdString() + "'");
  QSvgRenderer renderer(svg);
  EXPECT_TRUE(renderer.isValid());
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains(chart.PictureTitle().toUtf8())) << "no title in the SVG";
  EXPECT_TRUE(text.contains("<polyline")) << "the lines are not lines";
}

// A title wider than the picture wraps onto more lines rather than being
// cut off: the strip above the chart grows, and its last line is written.
TEST_F(ChartPictureTest, ALongTitleWrapsRatherThanBeingCut) {
  const QString png = QString::fromStdString(dir.File("short.png"));
  ASSERT_EQ(chart.SavePicture(png).toStdString(), "chart saved as '" + png.toStdString() + "'");
  const int oneLine = QImage(png).height() - chart.height();
  chart.SetSubject(QStringLiteral("17 Curr Solar Cell 1, 23 Li-Ion Batt Volt, 15 Temp Solar Cell 5, 2 EEPROM ROM addr"),
                   QStringLiteral("/home/operator/.local/share/qelta/archives/of/the/whole/mission/archive.sqlite"));
  const QString wrapped = QString::fromStdString(dir.File("long.png"));
  ASSERT_EQ(chart.SavePicture(wrapped).toStdString(), "chart saved as '" + wrapped.toStdString() + "'");
  const QImage image(wrapped);
  const int strip = image.height() - chart.height();
  EXPECT_GT(strip, oneLine + QFontMetrics(chart.font()).height() / 2);
  int dark = 0;  // in the lower half of the strip: the lines after the first
  for (int y = strip / 2; y < strip; ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
  }
  EXPECT_GT(dark, 50);
}

TEST_F(ChartPictureTest, NothingIsLeftOfAPictureThatCannotBeWritten) {
  const QString path = QString::fromStdString(dir.File("no/such/folder/chart.svg"));
  EXPECT_EQ(chart.SavePicture(path).toStdString().rfind("cannot write '" + path.toStdString() + "'", 0), 0u);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(ui::WithSuffix(QStringLiteral("a"), ui::PictureFormat::Svg).toStdString(), "a.svg");
  EXPECT_EQ(ui::WithSuffix(QStringLiteral("a.PNG"), ui::PictureFormat::Png).toStdString(), "a.PNG");
}

}  // namespace
}  // namespace qelta::uitest
