// What an operator reaches for around the window's layout: frame keys, Go to
// Frame, copying the frame, the chart following the selector, cancelling a
// long load, reload and recent logs.

#include <QAction>
#include <QCategoryAxis>
#include <QRegularExpression>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QSettings>
#include <QFontMetrics>
#include <QLineSeries>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "export/tlm_writer.h"
#include "log_generator.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/fit_text.h"
#include "ui/info/info_window.h"
#include "ui/panels/frame_selector.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

using testing::ReadFile;

// Fixture for the keyboard, chart and log-handling tests. Its helpers make logs whose content is
// known beforehand, and read the selector and the chart cursor separately, so a test can check
// that the two agree. On the record axis record n stands at X = n, so CursorX() and Position()
// should give the same number.
class OperatorTest : public WindowTest {
 protected:
  // Records whose channel 17 counts are 100, 200, ... (one per record).
  std::string CountingLog(const std::string& name, int records) {
    std::vector<InfoField> infos;
    // The count is 16 bits wide, so values stay distinct up to 655 records (65500); record 656
    // would wrap round to 64.
    for (int n = 1; n <= records; ++n) infos.push_back(CurrentBeacon(static_cast<std::uint16_t>(100 * n)));
    return MakeLog(name, Beacons(infos));
  }
  std::string Generated(const std::string& name, std::uint64_t beacons) {
    genlog::GenOptions options;
    options.beacons = beacons;
    options.seed = 7;
    Bytes log;
    // The generator hands over the log in chunks, which are gathered in memory and written as one
    // file. The seed is fixed so that runs work on the same log.
    genlog::GenerateLog(options,
                        [&log](std::span<const std::uint8_t> c) { log.insert(log.end(), c.begin(), c.end()); });
    return MakeLog(name, log);
  }
  void ShowActive() {
    window->show();
    window->activateWindow();
    // Key clicks go to QApplication::focusWidget(), which is null until the window is active, so
    // tests call this before sending keys. A failed ASSERT leaves this helper but not the calling
    // test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  int Position() const { return Find<QScrollBar>(QStringLiteral("HScroll1"))->value(); }
  ui::ChannelChart* Chart() const { return Find<ui::ChannelChart>(QStringLiteral("MSChart1")); }
  double CursorX() const {
    QLineSeries* cursor = Chart()->Cursor();
    // The cursor is a line of two points, and the first gives its X. Without exactly two points
    // the answer is -1, which no record can have because records count from 1.
    return cursor->count() == 2 ? cursor->at(0).x() : -1;
  }
  // The view position of record n's point.
  QPoint ViewPointOf(double x, double y) const {
    // Goes from axis values to chart coordinates, then to the scene, then to the viewport, since
    // the mouse events are sent to the viewport and take its coordinates.
    const QPointF inChart = Chart()->chart()->mapToPosition(QPointF(x, y), Chart()->Series());
    return Chart()->mapFromScene(Chart()->chart()->mapToScene(inChart));
  }
};

TEST_F(OperatorTest, FrameKeysLandOnTheRightRecordWhereverTheFocusIs) {
  Open(CountingLog("pass.kss", 5));
  ShowActive();
  struct Step {
    QKeyCombination key;
    int expected;
  };
  // From record 1 of 5 the steps go 2, 3, 5, 5, 4, 1, 1: Page Down on the last record and Page Up
  // on the first stay put. Ending on record 1 matters, because the next focus target starts from
  // where this one stopped.
  const Step steps[] = {
      {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3},        {Qt::CTRL | Qt::Key_End, 5}, {Qt::Key_PageDown, 5},
      {Qt::Key_PageUp, 4},   {Qt::CTRL | Qt::Key_Home, 1}, {Qt::Key_PageUp, 1},
  };
  // Scroll bars, text boxes and scroll areas have their own uses for some of these keys, so the
  // frame keys are tried with the focus on different kinds of widget.
  const QString focusTargets[] = {QStringLiteral("HScroll1"), QStringLiteral("Text1_17"),   QStringLiteral("Text5"),
                                  QStringLiteral("Text4"),    QStringLiteral("Option1_17"), QStringLiteral("MSChart1")};
  for (const QString& target : focusTargets) {
    QWidget* widget = Find<QWidget>(target);
    widget->setFocus();
    for (const Step& step : steps) {
      // Sent to whichever widget holds the focus, as a real key press would be, even if the target
      // passed the focus on to another.
      QTest::keyClick(QApplication::focusWidget(), step.key.key(), step.key.keyboardModifiers());
      EXPECT_EQ(Position(), step.expected) << target.toStdString() << " key " << step.key.toCombined();
      EXPECT_EQ(Text("Text2"), "#" + std::to_string(step.expected) + " / 5");
      EXPECT_EQ(CursorX(), step.expected) << target.toStdString();
    }
  }
  // The selector's own arrow keys still step it when it has the focus.
  Find<QWidget>(QStringLiteral("HScroll1"))->setFocus();
  // Starts from record 1, where the last round of steps ended: 2, 3, back to 2, then plain End to
  // 5.
  const std::pair<Qt::Key, int> arrows[] = {
      {Qt::Key_Right, 2}, {Qt::Key_Right, 3}, {Qt::Key_Left, 2}, {Qt::Key_End, 5}};
  for (const auto& [key, expected] : arrows) {
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(Position(), expected) << key;
  }
}

TEST_F(OperatorTest, GoToFrameAsksForOneToTheCountAndLandsThere) {
  Open(CountingLog("pass.kss", 7));
  ShowActive();
  Find<QWidget>(QStringLiteral("Text1_3"))->setFocus();
  // The first request is answered with frame 6, the second is cancelled.
  frameAnswers = {6, std::nullopt};
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(frameAsked.size(), 1u);
  // The pair is the frame on view and the highest one allowed: (1, 7) here, and (6, 7) once the
  // first answer has moved the selector.
  EXPECT_EQ(frameAsked[0], std::make_pair(1, 7));
  EXPECT_EQ(Text("Text2"), "#6 / 7");
  Trigger("MenuViewGoTo");  // cancelled: stays
  EXPECT_EQ(frameAsked.back(), std::make_pair(6, 7));
  EXPECT_EQ(Position(), 6);

  // Without records there is nothing to go to.
  Open(MakeLog("none.kss", OtherStation()));
  Trigger("MenuViewGoTo");
  // Still the two earlier requests: with no records the question is not put at all.
  EXPECT_EQ(frameAsked.size(), 2u);
}

TEST_F(OperatorTest, CtrlCCopiesTheFrameAsTheTlmSnapshotUnlessTextIsSelected) {
  const std::string log = MakeLog("pass.kss", Beacons({FirstBeacon(), SecondBeacon()}));
  Open(log);
  ShowActive();
  // Moves to the second record before writing, so the snapshot compared below is not simply that
  // of the record shown on opening.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  Trigger("WriteTLMFile");
  const std::string tlm = ReadFile(dir.File("pass.tlm"));
  ASSERT_FALSE(tlm.empty());

  for (const char* focus : {"Text1_17", "HScroll1", "Text5"}) {
    // Cleared for each focus target, or the text copied in the previous round would pass for a new
    // copy.
    QApplication::clipboard()->clear();
    Find<QWidget>(QString::fromLatin1(focus))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    // Latin-1 turns each byte into one character, so this compares the clipboard with the file
    // byte for byte.
    EXPECT_EQ(copied, QString::fromLatin1(tlm.data(), static_cast<qsizetype>(tlm.size()))) << focus;
    EXPECT_TRUE(copied.contains(QStringLiteral("2d 07:33:20"))) << focus;
  }
  // Selected text in a box is copied as a box copies it.
  Box(17)->setFocus();
  Box(17)->selectAll();
  QTest::keyClick(Box(17), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "221.95");
}

TEST_F(OperatorTest, ChartClickLandsOnTheNearestRecordAndTheCursorFollows) {
  Open(CountingLog("pass.kss", 9));
  ShowActive();
  // Clicks land at mid-height whatever the value of the record, so the expected records follow
  // from X alone: 4.3 gives 4, 6.6 gives 7.
  const double midY = (Chart()->AxisY()->min() + Chart()->AxisY()->max()) / 2;
  for (const auto& [x, record] : {std::pair{4.3, 4}, {6.6, 7}, {1.0, 1}, {8.9, 9}}) {
    QTest::mouseClick(Chart()->viewport(), Qt::LeftButton, {}, ViewPointOf(x, midY));
    EXPECT_EQ(Position(), record) << x;
    EXPECT_EQ(CursorX(), record) << x;
  }
  // A drag zooms and picks nothing.
  const QPoint from = ViewPointOf(2, midY), to = ViewPointOf(5, Chart()->AxisY()->min());
  QTest::mousePress(Chart()->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(Chart()->viewport(), to);
  QTest::mouseRelease(Chart()->viewport(), Qt::LeftButton, {}, to);
  // Record 9 is where the last click, at 8.9, left the selector; the drag from 2 to 5 must not
  // move it.
  EXPECT_EQ(Position(), 9);
  EXPECT_TRUE(Chart()->IsZoomed());
}

TEST_F(OperatorTest, ZoomedChartPansToKeepTheCursorInSight) {
  Open(Generated("long.kss", 1000));
  ShowActive();
  Chart()->AxisX()->setRange(10, 30);  // as a rubber band does
  const double width = Chart()->AxisX()->max() - Chart()->AxisX()->min();
  // Record 20 is already in sight, 500 and 1000 lie to the right, and 1 lies far back to the left.
  // A view 20 wide that holds record 1 ends at 21 at the latest, so 31 needs another pan.
  for (const int record : {20, 500, 1000, 1, 31}) {
    Find<ui::FrameSelector>(QStringLiteral("FrameSelector"))->MoveTo(record);
    EXPECT_LE(Chart()->AxisX()->min(), record) << record;
    EXPECT_GE(Chart()->AxisX()->max(), record) << record;
    // The view has to move without being widened: stretching the range to reach the record would
    // satisfy the two checks above but lose the zoom.
    EXPECT_DOUBLE_EQ(Chart()->AxisX()->max() - Chart()->AxisX()->min(), width) << record;
    EXPECT_EQ(CursorX(), record);
  }
  EXPECT_TRUE(Chart()->IsZoomed());
}

TEST_F(OperatorTest, EscapeDuringALongLoadLeavesTheEarlierLogOnView) {
  const std::string earlier = CountingLog("pass.kss", 3);
  // Large enough for the load to be still running when the watch timer fires.
  const std::string longLog = Generated("long.kss", 200000);
  // The same window state in one that shows progress from the start.
  seams.progressDelay = std::chrono::milliseconds(0);
  // The delay is changed in the seams before the window is built from them, and the new window
  // replaces the one the fixture made.
  window = std::make_unique<ui::MainWindow>(seams);
  Open(earlier);
  ShowActive();
  // Record 2 and channel 11 give the window a state other than the one it opens with, so the
  // checks after the cancel can tell a kept view from a reset one.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  Select(11);
  bool sawProgress = false;
  QTimer watch;
  // A zero interval fires whenever the event loop gets round to it, including the event processing
  // that goes on inside Open() during the load.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Waits for a status line that begins with "reading: ", and acts once, so that a single Escape
    // has to be enough.
    if (sawProgress || Text("Text4").find("reading: ") != 0) return;
    sawProgress = true;
    EXPECT_NE(Text("Text4").find(" of " + std::to_string(std::filesystem::file_size(longLog)) + " bytes"),
              std::string::npos)
        << Text("Text4");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  watch.start();
  Open(longLog);
  watch.stop();

  // Without this the test could pass on a load that finished before Escape was ever sent.
  EXPECT_TRUE(sawProgress);
  EXPECT_FALSE(window->IsLoading());
  EXPECT_EQ(window->Records().TlmCount(), 3u);
  EXPECT_EQ(window->LogPath().toStdString(), earlier);
  EXPECT_EQ(Text("Text2"), "#2 / 3");
  EXPECT_EQ(BoxText(3), "0");
  EXPECT_EQ(Chart()->PointCount(), 3u);
  EXPECT_EQ(CursorX(), 2);
  EXPECT_NE(Text("Text4").find("cancelled"), std::string::npos);
  // A cancelled load must not leave a partial CSV beside the log.
  EXPECT_FALSE(std::filesystem::exists(dir.File("long.csv")));
  // The window still loads afterwards.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  // F5 reloads the earlier log, which is still the current one, and stays on record 2.
  EXPECT_EQ(Text("Text2"), "#2 / 3");
}

TEST_F(OperatorTest, F5ReloadsTheGrownLogKeepingThePosition) {
  const std::string log = CountingLog("pass.kss", 2);
  Open(log);
  ShowActive();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  {
    std::ofstream more(log, std::ios::binary | std::ios::app);
    const Bytes third = Beacons({SecondBeacon()});
    more.write(reinterpret_cast<const char*>(third.data()), static_cast<std::streamsize>(third.size()));
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  // The one call comes from Open(); reloading does not ask for a file.
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(Text("Text2"), "#2 / 3");
  EXPECT_EQ(window->LogPath().toStdString(), log);
  EXPECT_EQ(Chart()->PointCount(), 3u);
  const std::string csv = ReadFile(dir.File("pass.csv"));
  // Four lines for three records, the extra one being the header: the reload has written the CSV
  // anew with the appended beacon.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
}

TEST_F(OperatorTest, RecentListsTheLastLogsNewestFirstAndTheDialogStartsBesideThem) {
  Trigger("MenuFileOpen");  // cancelled, from nowhere in particular
  EXPECT_EQ(dialogFolders.back(), QString());

  std::filesystem::create_directory(dir.Path() / "b");
  // One log lies in a subfolder, so the folder the dialog starts in shows which log it was taken
  // from.
  const std::string a = CountingLog("a.kss", 1), b = CountingLog("b/b.kss", 2), c = CountingLog("c.kss", 3);
  for (const std::string& log : {a, b, c}) Open(log);
  // This is the dialog that opened c: it started in the folder of b, the log opened just before.
  EXPECT_EQ(dialogFolders.back().toStdString(), (dir.Path() / "b").string());
  auto* recent = Find<QMenu>(QStringLiteral("MenuFileRecent"));
  QStringList listed;
  for (QAction* item : recent->actions()) listed << item->text();
  EXPECT_EQ(listed, (QStringList{QString::fromStdString(c), QString::fromStdString(b), QString::fromStdString(a)}));

  recent->actions().at(2)->trigger();  // a, again
  EXPECT_EQ(window->LogPath().toStdString(), a);
  EXPECT_EQ(Text("Text2"), "#1 / 1");
  EXPECT_EQ(recent->actions().at(0)->text().toStdString(), a);
  // Opening a listed log again moves it to the front and does not add a second entry.
  EXPECT_EQ(recent->actions().size(), 3);

  // Kept for the next start; eight at most.
  for (int n = 0; n < 9; ++n) Open(CountingLog("more" + std::to_string(n) + ".kss", 1));
  ui::WindowSeams seams;
  seams.settingsFile = QString::fromStdString(settingsDir.File("settings.ini"));
  seams.quit = [] {};
  // Built while the first window is still open, so the list has to be stored as logs are opened,
  // not when the window closes.
  ui::MainWindow next(seams);
  auto* nextRecent = next.findChild<QMenu*>(QStringLiteral("MenuFileRecent"));
  ASSERT_EQ(nextRecent->actions().size(), 8);
  EXPECT_EQ(nextRecent->actions().at(0)->text().toStdString(), dir.File("more8.kss"));
  // Twelve different logs were opened and eight are kept, more8 down to more1; more0 and the three
  // earlier ones have dropped off.
  EXPECT_EQ(nextRecent->actions().at(7)->text().toStdString(), dir.File("more1.kss"));
}

// A log opened by a relative path (`qelta pass.kss`) is kept by its
// absolute path, so File > Recent opens the same file from any working
// folder; a relative entry an earlier version kept is left out.
TEST_F(OperatorTest, RecentKeepsAbsolutePaths) {
  const std::string log = CountingLog("relative.kss", 2);
  const QString started = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path().string())));
  window->OpenPath(QStringLiteral("relative.kss"));
  // The working folder belongs to the whole process, so it is restored before the checks that
  // could end the test early.
  ASSERT_TRUE(QDir::setCurrent(started));
  {
    // The settings object lives in its own block: its destructor writes the changed list out
    // before the next window reads it.
    QSettings settings(seams.settingsFile, QSettings::IniFormat);
    QStringList logs = settings.value(QStringLiteral("recentLogs")).toStringList();
    EXPECT_EQ(logs, QStringList{QString::fromStdString(log)});
    logs << QStringLiteral("older.kss");
    settings.setValue(QStringLiteral("recentLogs"), logs);
  }
  ui::MainWindow next(seams);
  auto* recent = next.findChild<QMenu*>(QStringLiteral("MenuFileRecent"));
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions().at(0)->text().toStdString(), log);
  recent->actions().at(0)->trigger();
  // The working folder is no longer the log's own, so the entry opens the file only because its
  // path is absolute.
  EXPECT_EQ(next.LogPath().toStdString(), log);
  EXPECT_EQ(next.Records().TlmCount(), 2u);
}

TEST_F(OperatorTest, ChartMenuResetsTheZoomAndSavesAPicture) {
  Open(CountingLog("pass.kss", 9));
  Chart()->AxisX()->setRange(2, 5);
  ASSERT_TRUE(Chart()->IsZoomed());
  Chart()->ContextMenu()->findChild<QAction*>(QStringLiteral("ChartResetZoom"))->trigger();
  EXPECT_FALSE(Chart()->IsZoomed());

  QAction* save = Chart()->ContextMenu()->findChild<QAction*>(QStringLiteral("ChartSavePng"));
  // A path for the first save, then an empty string, which stands for a cancelled dialog.
  pngAnswers = {QString::fromStdString(dir.File("chart.png")), QString()};
  save->trigger();
  EXPECT_EQ(pngSuggested.toStdString(), dir.File("pass-curr_solar_cell_1.png"))
      << "beside the log, after it and the channel";
  // The first four bytes of the PNG signature. The hex escape ends before the P, which is not a
  // hex digit.
  EXPECT_EQ(ReadFile(dir.File("chart.png")).substr(0, 4), "\x89PNG");
  EXPECT_NE(Text("Text4").find("chart.png"), std::string::npos);
  save->trigger();  // cancelled: nothing more
  EXPECT_EQ(testing::Listing(dir.Path()), "chart.png pass.csv pass.kss ");

  pngAnswers = {QString::fromStdString(dir.File("no/such/folder/chart.png"))};
  save->trigger();
  EXPECT_EQ(Text("Text4").rfind("cannot write '", 0), 0u) << Text("Text4");
}

TEST_F(OperatorTest, InfoWindowClosesWithEscape) {
  ShowActive();
  Trigger("MnuInfo");
  auto* info = window->findChild<ui::InfoWindow*>();
  ASSERT_NE(info, nullptr);
  // Becomes null if closing deletes the window, so the check below does not touch a dangling
  // pointer.
  QPointer<ui::InfoWindow> guard(info);
  info->activateWindow();
  QApplication::setActiveWindow(info);  // offscreen, activateWindow alone does not
  QTest::keyClick(info, Qt::Key_Escape);
  // Deletion through deleteLater() waits for an event loop to deliver it; here it is delivered at
  // once. Deleted or merely hidden, the window counts as closed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(OperatorTest, CounterShowsTenMillionWholeInItsBox) {
  auto* selector = Find<ui::FrameSelector>(QStringLiteral("FrameSelector"));
  auto* counter = Find<QLineEdit>(QStringLiteral("Text2"));
  const QFont fullFont = counter->font();
  // Runs from the longest text to the shortest, so the font has to shrink first and then grow back
  // for the check after the loop.
  for (const int count : {10000000, 9999999, 123456, 5}) {
    selector->SetCount(count);
    selector->MoveTo(count);
    const QString text = counter->text();
    EXPECT_EQ(text, QStringLiteral("#%1 / %1").arg(count));
    // Fitting is not enough by itself: the next check sets a lower limit on the font size, so the
    // text cannot be made to fit by becoming unreadable.
    EXPECT_LE(QFontMetrics(counter->font()).horizontalAdvance(text), ui::TextRoom(counter)) << count;
    EXPECT_GE(counter->font().pointSizeF(), ui::MinCounterPoints) << count;
  }
  // A short count reads at full size again.
  EXPECT_EQ(counter->font().pointSizeF(), fullFont.pointSizeF());
}

}  // namespace
}  // namespace qelta::uitest

namespace qelta::uitest {
namespace {

// Records with satellite times and, for some, reception times, as a log
// with timestamp frames would give them.
RecordStore TimedRecords(bool withReception) {
  RecordStore store;
  // Three records a minute apart at day 1 (86400 s), then two at day 3 (259200 s), which leaves a
  // gap of almost two days.
  const double satSeconds[] = {86400, 86460, 86520, 259200, 259260};
  const std::int64_t dayStart = 1765670400000;  // 2025-12-14 00:00 UTC
  for (std::size_t i = 0; i < std::size(satSeconds); ++i) {
    TelemetryRecord record{};
    record.Value[3] = satSeconds[i];
    record.Value[17] = 10.0 * static_cast<double>(i);
    std::optional<std::int64_t> received;
    // The third record has no reception time; the others get 06:00, 07:00, 09:00 and 10:00, so
    // record 4 (i = 3) was received at 09:00.
    if (withReception && i != 2) received = dayStart + 3600000 * static_cast<std::int64_t>(6 + i);
    store.Add(record, received);
  }
  return store;
}

TEST_F(OperatorTest, XAxisShowsRecordSatelliteOrReceptionTime) {
  QAction* byRecord = window->findChild<QAction*>(QStringLiteral("MenuXAxisRecord"));
  QAction* bySatTime = window->findChild<QAction*>(QStringLiteral("MenuXAxisSatTime"));
  QAction* byReception = window->findChild<QAction*>(QStringLiteral("MenuXAxisReception"));
  EXPECT_TRUE(byRecord->isChecked());
  EXPECT_FALSE(byReception->isEnabled());

  window->ShowRecords(TimedRecords(true));
  Select(17);
  Find<ui::FrameSelector>(QStringLiteral("FrameSelector"))->MoveTo(4);
  EXPECT_TRUE(byReception->isEnabled());
  EXPECT_EQ(CursorX(), 4);

  bySatTime->trigger();
  EXPECT_EQ(Chart()->AxisX()->titleText().toStdString(), "Satellite time (days and clock time)");
  EXPECT_TRUE(Chart()->TimeAxis()->isVisible());
  EXPECT_DOUBLE_EQ(CursorX(), 3.0);  // 259200 s
  // The satellite axis counts in days: the first record's 86400 s stand at 1.0, and its channel 17
  // value is 0.
  EXPECT_EQ(Chart()->Lines().DrawnPoints().at(0), QPointF(1.0, 0));
  EXPECT_LT(Chart()->AxisX()->min(), 1.0);
  EXPECT_GT(Chart()->AxisX()->max(), 3.0);

  byReception->trigger();
  EXPECT_EQ(Chart()->AxisX()->titleText().toStdString(), "Reception time (UTC, 2025)");
  // On the reception axis the unit is hours from midnight UTC, so record 4, received at 09:00,
  // stands at 9.0.
  EXPECT_DOUBLE_EQ(CursorX(), 9.0);
  // Clock times on the ticks, the date on the first.
  const QStringList labels = Chart()->TimeAxis()->categoriesLabels();
  ASSERT_GE(labels.size(), 2);
  EXPECT_TRUE(labels.front().startsWith(QStringLiteral("Dec 14 0"))) << labels.join('|').toStdString();
  for (qsizetype i = 1; i < labels.size(); ++i) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:00$")).match(labels[i]).hasMatch())
        << labels[i].toStdString();
  }
  EXPECT_EQ(Chart()->Lines().DrawnPoints().size(), 4);  // the record without a time is left out

  // A log without reception times falls back to the record number.
  window->ShowRecords(TimedRecords(false));
  Select(17);
  EXPECT_FALSE(byReception->isEnabled());
  // The reception axis was still chosen when these records arrived, so the choice has to move back
  // along with the action being disabled.
  EXPECT_TRUE(byRecord->isChecked());
  EXPECT_EQ(Chart()->AxisX()->titleText().toStdString(), "Record");
}

}  // namespace
}  // namespace qelta::uitest
