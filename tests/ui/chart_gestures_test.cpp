// The zoom gestures both charts share, played on each: the same gesture
// moves the x range in view alike in the window's chart and in Trends.

#include <QApplication>
#include <QChart>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "ui/chart/channel_chart.h"
#include "ui/trends/trend_chart.h"
#include "ui/trends/trend_series.h"

namespace qelta::uitest {
namespace {

// One channel with a row per record and the same sine values that the fixture gives the window's
// chart. Orders start at 1, so on archive order the x values count up as record numbers do.
archive::TrendTable Table(std::size_t count) {
  archive::TrendTable table;
  table.channels = {17};
  table.logPaths = {"one.kss"};
  table.values.resize(1);
  for (std::size_t i = 0; i < count; ++i) {
    table.order.push_back(static_cast<std::int64_t>(i) + 1);
    table.receivedMs.push_back(archive::NoTime);
    table.satTime.push_back(static_cast<double>(i));
    table.logId.push_back(0);
    table.values[0].push_back(std::sin(static_cast<double>(i) * 0.01));
  }
  return table;
}

// Takes a point in the chart's own coordinates through the scene to viewport pixels. mapFromScene
// gives whole pixels, so a position can be off by a fraction of one.
QPoint ViewPos(ui::ZoomView& view, QPointF inChart) { return view.mapFromScene(view.chart()->mapToScene(inChart)); }

// `held` is the button state after the event: a press includes its own button, a release no longer
// does. sendEvent delivers before it returns, so callers can check the chart at once, and the
// event may live on the stack.
void Mouse(QWidget* viewport, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, modifiers);
  QApplication::sendEvent(viewport, &event);
}

// Goes to the viewport, where a graphics view receives its mouse events. Equal ends are allowed
// and make a plain click.
void Drag(ui::ZoomView& view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) {
  QWidget* viewport = view.viewport();
  Mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
  // A move changes no button, hence NoButton, while the left one stays held.
  Mouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
  Mouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
  Mouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

// A gesture and the x range it must leave, from the range before it (the
// whole one) and the plot area.
struct Gesture {
  const char* what;
  std::function<void(ui::ZoomView&, QRectF plot)> play;
  // Works on x alone; what a gesture does to the y range is not compared.
  std::function<ui::AxisRange(ui::AxisRange before, QRectF plot)> expect;
};

std::vector<Gesture> Gestures() {
  const auto key = [](Qt::Key k) { return [k](ui::ZoomView& view, QRectF) { QTest::keyClick(&view, k); }; };
  // Scales about the middle: 0 to 100 becomes 10 to 90 with 0.8, and -12.5 to 112.5 with 1.25. The
  // result is not clamped, so zooming out from the whole range must go past its ends.
  const auto widthTimes = [](double factor) {
    return [factor](ui::AxisRange x, QRectF) {
      const double middle = (x.min + x.max) / 2, half = (x.max - x.min) / 2 * factor;
      return ui::AxisRange{middle - half, middle + half};
    };
  };
  // A share of the present width, positive to the right: 0 to 100 with 0.1 becomes 10 to 110,
  // again past the end of the data.
  const auto shiftedBy = [](double share) {
    return [share](ui::AxisRange x, QRectF) {
      const double shift = (x.max - x.min) * share;
      return ui::AxisRange{x.min + shift, x.max + shift};
    };
  };
  const auto same = [](ui::AxisRange x, QRectF) { return x; };
  return {
      {"+ zooms in about the middle", key(Qt::Key_Plus), widthTimes(0.8)},
      {"- zooms out about the middle", key(Qt::Key_Minus), widthTimes(1.25)},
      {"right arrow pans right", key(Qt::Key_Right), shiftedBy(0.1)},
      {"left arrow pans left", key(Qt::Key_Left), shiftedBy(-0.1)},
      {"wheel zooms in about the mouse",
       [](ui::ZoomView& view, QRectF plot) {
         const QPoint at = ViewPos(view, {plot.left() + plot.width() / 4, plot.center().y()});
         // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user.
         QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
         QApplication::sendEvent(view.viewport(), &wheel);
       },
       [](ui::AxisRange x, QRectF) {
         // The value under the mouse must stay where it is on screen. For 0 to 100 the anchor is
         // 25 and the range becomes 5 to 85, a quarter of it still left of the anchor.
         const double anchor = x.min + (x.max - x.min) / 4;
         return ui::AxisRange{anchor - (anchor - x.min) * 0.8, anchor + (x.max - anchor) * 0.8};
       }},
      {"shift-drag pans with the mouse",
       [](ui::ZoomView& view, QRectF plot) {
         // The mouse goes left by a fifth of the plot and the content follows it, so the range in
         // view moves right: 0 to 100 becomes 20 to 120.
         Drag(view, ViewPos(view, plot.center()), ViewPos(view, plot.center() - QPointF(plot.width() / 5, 0)),
              Qt::ShiftModifier);
       },
       shiftedBy(0.2)},
      {"a rectangle zooms into it",
       [](ui::ZoomView& view, QRectF plot) {
         // The 10 pixel insets keep both corners inside the plot.
         Drag(view, ViewPos(view, {plot.left() + plot.width() * 0.25, plot.top() + 10}),
              ViewPos(view, {plot.left() + plot.width() * 0.5, plot.bottom() - 10}), Qt::NoModifier);
       },
       [](ui::AxisRange x, QRectF) {
         const double w = x.max - x.min;
         return ui::AxisRange{x.min + w * 0.25, x.min + w * 0.5};
       }},
      {"a click is no zoom",
       [](ui::ZoomView& view, QRectF plot) {
         // A press and release 2 pixels across and 1 down still count as a click, so a slightly
         // unsteady hand leaves the range alone.
         Drag(view, ViewPos(view, plot.center()), ViewPos(view, plot.center() + QPointF(2, 1)), Qt::NoModifier);
       },
       same},
  };
}

// Both charts side by side, each showing everything.
class ChartGesturesTest : public ::testing::Test {
 protected:
  ChartGesturesTest() {
    std::vector<double> values;
    for (int i = 0; i < 5000; ++i) values.push_back(std::sin(i * 0.01));
    channelChart.resize(800, 400);
    channelChart.ShowSeries(values, "V", DisplayKind::Fixed, '.');
    trendSeries.Take(Table(5000), archive::TrendAxis::ArchiveOrder);
    trendChart.resize(800, 400);
    trendChart.Show(&trendSeries, ui::KeptView::Nothing);
    for (ui::ZoomView* view : Views()) {
      view->show();
      // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    }
  }
  std::vector<ui::ZoomView*> Views() { return {&channelChart, &trendChart}; }

  ui::ChannelChart channelChart;
  // Declared before trendChart, so it is destroyed after the chart that was given its address.
  ui::TrendSeries trendSeries;
  ui::TrendChart trendChart;
};

TEST_F(ChartGesturesTest, EachGestureMovesBothChartsAlike) {
  for (ui::ZoomView* view : Views()) {
    for (const Gesture& gesture : Gestures()) {
      SCOPED_TRACE(std::string(view->metaObject()->className()) + ": " + gesture.what);
      // Each gesture starts from the whole range, whatever the one before it left in view.
      view->ResetZoom();
      const ui::AxisRange before = view->VisibleX();
      const QRectF plot = view->chart()->plotArea();
      gesture.play(*view, plot);
      const ui::AxisRange expected = gesture.expect(before, plot);
      // Within a pixel or two: a drag's ends are whole pixels.
      const double pixel = (before.max - before.min) / plot.width();
      EXPECT_NEAR(view->VisibleX().min, expected.min, 2 * pixel);
      EXPECT_NEAR(view->VisibleX().max, expected.max, 2 * pixel);
    }
  }
}

TEST_F(ChartGesturesTest, HomeAndDoubleClickShowEverythingAgain) {
  for (ui::ZoomView* view : Views()) {
    SCOPED_TRACE(view->metaObject()->className());
    view->ResetZoom();
    const ui::AxisRange whole = view->VisibleX();
    const auto expectWhole = [&] {
      EXPECT_DOUBLE_EQ(view->VisibleX().min, whole.min);
      EXPECT_DOUBLE_EQ(view->VisibleX().max, whole.max);
    };
    view->ZoomX(0.1, (whole.min + whole.max) / 2);
    // Makes sure the zoom took effect; otherwise the check after Home would pass without Home
    // doing anything.
    ASSERT_LT(view->VisibleX().max - view->VisibleX().min, (whole.max - whole.min) / 2);
    QTest::keyClick(view, Qt::Key_Home);
    expectWhole();
    view->ZoomX(0.1, whole.min);
    const QPoint middle = ViewPos(*view, view->chart()->plotArea().center());
    Mouse(view->viewport(), QEvent::MouseButtonDblClick, middle, Qt::LeftButton, Qt::LeftButton);
    expectWhole();
  }
}

TEST_F(ChartGesturesTest, TheWindowsChartStillPicksARecordByClickAndZoomsNoFurtherThanTwoRecords) {
  std::size_t picked = 0;
  QObject::connect(&channelChart, &ui::ChannelChart::recordClicked, [&](std::size_t record) { picked = record; });
  const QRectF plot = channelChart.chart()->plotArea();
  const QPoint at = ViewPos(channelChart, plot.center());
  Drag(channelChart, at, at, Qt::NoModifier);
  EXPECT_EQ(picked, channelChart.RecordAt(at));
  // The middle of 5000 records is near 2500. Zero would mean that the signal never came.
  EXPECT_GT(picked, 2000u);
  EXPECT_LT(picked, 3000u);

  // Each press keeps 0.8 of the width, so without a limit some 36 presses would take 5000 records
  // below a width of 2; 100 go well beyond that. The 1e-9 allows for rounding.
  for (int i = 0; i < 100; ++i) QTest::keyClick(&channelChart, Qt::Key_Plus);
  EXPECT_GE(channelChart.VisibleX().max - channelChart.VisibleX().min, 2 - 1e-9);
}

}  // namespace
}  // namespace qelta::uitest
