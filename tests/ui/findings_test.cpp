// The Frames and Statistics windows: what a load found, and going from there
// to a record.

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "awkward_frames.h"
#include "ui/frames/frames_window.h"
#include "ui/statistics/statistics_window.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

// Every verdict once, a second beacon before the frame cut short at the end.
Bytes LogOfEveryVerdict(std::vector<std::uint64_t>& offsets) {
  std::vector<Bytes> pieces = genlog::FramesOfEachVerdict(FirstBeacon());
  // Inserted before the last piece because the unfinished frame must stay at the very end of the
  // log; with a frame after it, it would no longer be cut short by the end of the file. The second
  // beacon thus becomes the ninth frame of ten.
  pieces.insert(pieces.end() - 1, framegen::KissWrap(framegen::BeaconFrame(SecondBeacon())));
  Bytes log;
  for (const Bytes& piece : pieces) {
    // The size before the piece is appended is the offset at which it starts. Offsets are added to
    // the caller's vector, which should therefore come in empty.
    offsets.push_back(log.size());
    framegen::Append(log, piece);
  }
  return log;
}

// Clicks through real mouse events at the middle of the cell, so the window must be on screen
// first. A failed assertion ends only this helper, not the test that called it.
void DoubleClick(QAbstractItemView* view, const QModelIndex& index) {
  ASSERT_TRUE(index.isValid());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  // Scrolling comes before the position is taken: visualRect is relative to the viewport, and the
  // centre of a cell out of view could lie outside it, where a click would miss.
  view->scrollTo(index);
  const QPoint centre = view->visualRect(index).center();
  // A double-click as a mouse makes it: the view takes the second press as
  // one only after a first press on the same cell.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

// Loads a log with every verdict before opening the Frames window, so the window has to show a
// load that was made before it was opened. The tests then read the table through its model, as the
// current filter leaves it.
class FramesTest : public WindowTest {
 protected:
  void SetUp() override {
    // Building the log also fills the offsets, which the tests compare with the table.
    Open(MakeLog("verdicts.kss", LogOfEveryVerdict(offsets)));
    Trigger("MenuViewFrames");
    frames = window->findChild<ui::FramesWindow*>();
    ASSERT_NE(frames, nullptr);
    table = frames->findChild<QTableView*>(QStringLiteral("FramesTable"));
    ASSERT_NE(table, nullptr);
  }
  std::string Cell(int row, int column) const {
    return table->model()->index(row, column).data().toString().toStdString();
  }
  int Rows() const { return table->model()->rowCount(); }
  std::string Summary() const {
    return frames->findChild<QLabel*>(QStringLiteral("FramesSummary"))->text().toStdString();
  }
  // Picks the first item that begins with the given text, so that whatever follows in the item
  // need not be known. The check for a missing item matters, as index -1 would clear the choice
  // instead of filtering.
  void Filter(const QString& startOfItem) {
    auto* filter = frames->findChild<QComboBox*>(QStringLiteral("FramesFilter"));
    const int item = filter->findText(startOfItem, Qt::MatchStartsWith);
    ASSERT_GE(item, 0) << startOfItem.toStdString();
    filter->setCurrentIndex(item);
  }

  // Where each frame starts, in file order; the index is the table's row only while all frames are
  // shown.
  std::vector<std::uint64_t> offsets;
  ui::FramesWindow* frames = nullptr;
  QTableView* table = nullptr;
};

TEST_F(FramesTest, ListsEveryFrameWithItsOffsetSourceLengthAndVerdict) {
  struct Row {
    const char* source;
    // Null where the length is not checked.
    const char* length;
    const char* verdict;
  };
  // In the order of LogOfEveryVerdict. Record numbers count beacons only, so the ninth frame is
  // "#2".
  const Row expected[] = {
      {"JQ1YGU", "93", "#1"},
      {"N0CALL-3", "47", "another station"},
      {"JQ1YGU-1", "93", "SSID not 0"},
      {"", "93", "not KISS port 0"},
      {"", "93", "destination not J..."},
      {"", "31", "too short"},
      {"", nullptr, "damaged escape"},
      {"", "> 511", "too long"},
      {"JQ1YGU", "93", "#2"},
      {"", nullptr, "cut short by the end of the file"},
  };
  // Stops the test on a wrong count, since the loop uses the row to index both the expected rows
  // and the offsets.
  ASSERT_EQ(Rows(), 10);
  for (int row = 0; row < Rows(); ++row) {
    SCOPED_TRACE(row);
    const Row& want = expected[row];
    EXPECT_EQ(Cell(row, 0), std::to_string(row + 1));
    EXPECT_EQ(Cell(row, 1), std::to_string(offsets[static_cast<std::size_t>(row)]));
    EXPECT_EQ(Cell(row, 2), "");  // the log carries no reception times
    EXPECT_EQ(Cell(row, 3), want.source);
    if (want.length != nullptr) {
      EXPECT_EQ(Cell(row, 4), want.length);
    }
    EXPECT_EQ(Cell(row, 5), want.verdict);
  }
  EXPECT_EQ(Summary(),
            "verdicts.kss: 10 frames read, 2 beacons decoded, 8 rejected (1 another station, 1 SSID not 0, "
            "1 not KISS port 0, 1 destination not J..., 1 too short, 1 damaged escape, 1 too long, "
            "1 cut short by the end of the file)");
}

TEST_F(FramesTest, DoubleClickOnABeaconGoesToItsRecordAndOnOtherFramesDoesNothing) {
  ASSERT_EQ(Text("Text2"), "#1 / 2");
  DoubleClick(table, table->model()->index(8, 3));
  EXPECT_EQ(Text("Text2"), "#2 / 2");
  // Channel 17 tells the two records apart, 110.97 in the first and 221.95 in the second, so the
  // panels are seen to follow and not just the record number.
  EXPECT_EQ(BoxText(17), "221.95");
  // Another station's frame has no record to go to, so the second one stays. The next
  // double-click, in a different column, shows that any move still works from here.
  DoubleClick(table, table->model()->index(1, 5));
  EXPECT_EQ(Text("Text2"), "#2 / 2");
  DoubleClick(table, table->model()->index(0, 0));
  EXPECT_EQ(Text("Text2"), "#1 / 2");
  EXPECT_EQ(BoxText(17), "110.97");
}

TEST_F(FramesTest, FilterShowsOnlyTheChosenVerdicts) {
  Filter(QStringLiteral("beacons"));
  ASSERT_EQ(Rows(), 2);
  // The number is the frame's place in the log, not in the filtered list: the second row shown is
  // still frame 9.
  EXPECT_EQ(Cell(1, 0), "9");
  EXPECT_EQ(Cell(1, 5), "#2");
  // Row 1 of the filtered table is frame 9, but row 1 of the full list is another station's frame.
  // Reaching record 2 shows that the row clicked is translated through the filter.
  DoubleClick(table, table->model()->index(1, 0));
  EXPECT_EQ(Text("Text2"), "#2 / 2");
  EXPECT_NE(Summary().find("; 2 shown"), std::string::npos) << Summary();

  Filter(QStringLiteral("rejected"));
  EXPECT_EQ(Rows(), 8);
  Filter(QStringLiteral("too long"));
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 0), "8");
  Filter(QStringLiteral("all frames"));
  EXPECT_EQ(Rows(), 10);
}

TEST_F(FramesTest, FollowsEveryLoadKeepingTheFilter) {
  Filter(QStringLiteral("rejected"));
  // Three beacons, then one foreign frame: under the filter kept from before, only frame 4
  // remains. The repeated beacon is a frame and a record of its own, "#3".
  Bytes log = Beacons({SecondBeacon(), FirstBeacon(), FirstBeacon()});
  framegen::Append(log, OtherStation());
  Open(MakeLog("beacons.kss", log));
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 0), "4");
  EXPECT_EQ(Cell(0, 3), "N0CALL-7");
  Filter(QStringLiteral("all frames"));
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(Cell(2, 5), "#3");

  // With no frames the summary also leaves out the brackets that list the reasons.
  Open(MakeLog("empty.kss", Bytes{}));
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(Summary(), "empty.kss: 0 frames read, 0 beacons decoded, 0 rejected");
}

TEST(FramesWindowAlone, ShowsReceptionTimesInUtcOnlyForLogsThatHaveThem) {
  ui::FramesWindow frames(nullptr);
  auto* table = frames.findChild<QTableView*>(QStringLiteral("FramesTable"));
  const std::uint8_t bytes[93] = {};
  auto timed = std::make_shared<FrameList>();
  // A frame without a time beside one that has it: a single time is enough to show the column, and
  // this frame's cell stays empty.
  timed->AddRejected(RejectedFrame{0, FrameVerdict::TooShort, {}, 5, std::nullopt});
  // The time is in milliseconds since 1970: 1,700,000,000 seconds is 22:13:20 UTC on 14 November
  // 2023, and the remaining 123 are the fraction. On a machine in another time zone, local time
  // would give a different text.
  timed->AddBeacon(BeaconFrame{bytes, 7, 1'700'000'000'123}, 1);
  LoadReport report;
  report.framesRead = 2;
  report.beacons = 1;
  frames.SetLoad(timed, report, QStringLiteral("timed.kss"));
  EXPECT_FALSE(table->isColumnHidden(2));
  EXPECT_EQ(table->model()->index(0, 2).data().toString().toStdString(), "");
  EXPECT_EQ(table->model()->index(1, 2).data().toString().toStdString(), "2023-11-14 22:13:20.123");

  auto untimed = std::make_shared<FrameList>();
  untimed->AddBeacon(BeaconFrame{bytes, 0, std::nullopt}, 1);
  // The same window takes a second load, so the column must be hidden again and not only start
  // hidden.
  frames.SetLoad(untimed, report, QStringLiteral("plain.kss"));
  EXPECT_TRUE(table->isColumnHidden(2));
}

class StatisticsTest : public WindowTest {
 protected:
  void SetUp() override {
    // The first and third records are equal, so each channel has a tie for one of its extremes;
    // the tests expect the earlier record to be named.
    Open(MakeLog("three.kss", Beacons({FirstBeacon(), SecondBeacon(), FirstBeacon()})));
    Trigger("MenuViewStatistics");
    auto* stats = window->findChild<ui::StatisticsWindow*>();
    ASSERT_NE(stats, nullptr);
    table = stats->findChild<QTableWidget*>(QStringLiteral("StatisticsTable"));
    ASSERT_NE(table, nullptr);
  }
  std::vector<std::string> Row(int channel) const {
    std::vector<std::string> cells;
    // Counts on the columns from Minimum to Mean being next to each other in the order value,
    // record, value, record, mean.
    for (int c = ui::StatisticsWindow::Minimum; c <= ui::StatisticsWindow::Mean; ++c) {
      cells.push_back(table->item(channel, c)->text().toStdString());
    }
    return cells;
  }

  QTableWidget* table = nullptr;
};

using Cells = std::vector<std::string>;

TEST_F(StatisticsTest, RowsMatchValuesWorkedByHandInEachChannelsForm) {
  // Channel 17 from counts 1000, 2000, 1000 at 5 / 4096 * 90.90909 a count:
  // 110.973, 221.946 and the mean 147.964; channel 0 from 147, 0, 147 (mean
  // 98, 01100010); channel 2 from 0x1234, 0, 0x1234 (mean 3106.7, C23).
  EXPECT_EQ(Row(17), (Cells{"110.97", "#1", "221.95", "#2", "147.96"}));
  EXPECT_EQ(Row(0), (Cells{"00000000", "#2", "10010011", "#1", "01100010"}));
  // The mean is rounded, not cut: 9320 / 3 is 3106.67, shown as 3107, which is C23; cutting would
  // give C22.
  EXPECT_EQ(Row(2), (Cells{"0", "#2", "1234", "#1", "C23"}));
  EXPECT_EQ(table->item(17, ui::StatisticsWindow::Unit)->text().toStdString(), "mA");
}

TEST_F(StatisticsTest, DoubleClickOnAnExtremeGoesToItsRecord) {
  DoubleClick(table, table->model()->index(17, ui::StatisticsWindow::Maximum));
  EXPECT_EQ(Text("Text2"), "#2 / 3");
  DoubleClick(table, table->model()->index(0, ui::StatisticsWindow::MaximumRecord));
  EXPECT_EQ(Text("Text2"), "#1 / 3");
  // A mean belongs to no single record, so the window stays where the last double-click left it.
  DoubleClick(table, table->model()->index(0, ui::StatisticsWindow::Mean));
  EXPECT_EQ(Text("Text2"), "#1 / 3");
  DoubleClick(table, table->model()->index(2, ui::StatisticsWindow::Minimum));
  EXPECT_EQ(Text("Text2"), "#2 / 3");
}

TEST_F(StatisticsTest, FollowsEveryLoadAndEmptiesWithoutRecords) {
  Open(MakeLog("one.kss", Beacons({SecondBeacon()})));
  EXPECT_EQ(Row(17), (Cells{"221.95", "#1", "221.95", "#1", "221.95"}));
  // A load without beacons leaves the cells in place with empty text; Row reads each item without
  // a null check.
  Open(MakeLog("none.kss", OtherStation()));
  EXPECT_EQ(Row(17), (Cells{"", "", "", "", ""}));
  DoubleClick(table, table->model()->index(17, ui::StatisticsWindow::Minimum));
  EXPECT_EQ(Text("Text2"), "#0 / 0");
}

}  // namespace
}  // namespace qelta::uitest
