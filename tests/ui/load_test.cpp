// Loading a log through File > Open or a drop: the CSV, the refresh of the
// window after the load, and the window's state during a load. Logs and
// output paths that fail are in bad_input_test.cpp.

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include <QLineSeries>

#include "ui/chart/channel_chart.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

using testing::ReadFile;

// Backgrounds of the channel boxes: light yellow marks the channel on the chart, white the others.
const QColor White(255, 255, 255);
const QColor LightYellow(255, 255, 192);

// Counts line ends, so a last line without one would not count. For the CSV that makes the header
// line plus one line per record.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class LoadTest : public WindowTest {
 protected:
  // Another station's frame stands between the two beacons, so the log has three frames but two
  // records. A load that numbered frames instead of beacons would show up as "#1 / 3".
  std::string TwoBeaconLog(const std::string& name = "pass.kss") {
    Bytes log = Beacons({FirstBeacon()});
    framegen::Append(log, OtherStation());
    framegen::Append(log, Beacons({SecondBeacon()}));
    return MakeLog(name, log);
  }
  QScrollBar* Selector() const { return Find<QScrollBar>(QStringLiteral("HScroll1")); }
  ui::ChannelChart* Chart() const { return Find<ui::ChannelChart>(QStringLiteral("MSChart1")); }
  std::string ChartCaption() const { return Find<QGroupBox>(QStringLiteral("Frame1"))->title().toStdString(); }
};

// The first load in a fresh window: the expected texts are those of FirstBeacon, and the chart
// holds both records although one is on view.
TEST_F(LoadTest, OpenShowsFirstRecordChartsChannel17AndWritesCsv) {
  const std::string log = TwoBeaconLog();
  Open(log);

  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(Text("Text4"), log);
  EXPECT_EQ(Text("Text2"), "#1 / 2");
  EXPECT_TRUE(Selector()->isEnabled());
  EXPECT_EQ(Selector()->minimum(), 1);
  EXPECT_EQ(Selector()->maximum(), 2);
  EXPECT_EQ(BoxText(0), "10010011");
  EXPECT_EQ(BoxText(2), "1234");
  EXPECT_EQ(BoxText(3), "2");
  EXPECT_EQ(BoxText(11), "26.14");
  EXPECT_EQ(BoxText(17), "110.97");
  EXPECT_EQ(Text("Text5"), "0d 00:00:02");
  for (int ch = 0; ch < ChannelCount; ++ch) EXPECT_EQ(BoxColour(ch), ch == 17 ? LightYellow : White) << ch;
  EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("Option1_17"))->isChecked());
  EXPECT_EQ(ChartCaption(), "Curr Solar Cell 1 [ mA ]");
  EXPECT_EQ(Chart()->PointCount(), 2u);
  EXPECT_EQ(Chart()->Lines().DrawnPoints().size(), 2);

  const std::string csv = ReadFile(dir.File("pass.csv"));
  // The header and two records; the other station's frame adds no line.
  EXPECT_EQ(CountLines(csv), 3);
  EXPECT_EQ(csv.rfind("Data Type          ;", 0), 0u);
  EXPECT_FALSE(window->IsLoading());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Position 3 does not fit the two-record log, so the selector falls back to 2. That fits the
// three-record log again and stays 2 there rather than returning to 3. Channel 17 proves that the
// boxes follow: record 2 is SecondBeacon (221.95) in one log and FirstBeacon (110.97) in the
// other.
TEST_F(LoadTest, SelectorKeepsItsPositionWhenInRangeAndMovesToTheLastRecordOtherwise) {
  const std::string three = MakeLog("three.kss", Beacons({FirstBeacon(), FirstBeacon(), SecondBeacon()}));
  const std::string two = TwoBeaconLog();
  Open(three);
  Selector()->setValue(3);
  Open(two);
  EXPECT_EQ(Text("Text2"), "#2 / 2");
  EXPECT_EQ(BoxText(17), "221.95");
  Open(three);
  EXPECT_EQ(Text("Text2"), "#2 / 3");
  EXPECT_EQ(BoxText(17), "110.97");
}

TEST_F(LoadTest, ReloadChartsChannel17WhateverWasSelected) {
  const std::string log = TwoBeaconLog();
  Open(log);
  Select(30);
  ASSERT_EQ(ChartCaption(), "Geomagn Sensor Z  [ gauss ]");
  Open(log);
  EXPECT_EQ(ChartCaption(), "Curr Solar Cell 1 [ mA ]");
  EXPECT_EQ(BoxColour(17), LightYellow);
  EXPECT_EQ(BoxColour(30), White);
}

// The selector and the chosen channel are first moved off their defaults, so that the emptied view
// and the return to channel 17 must come from the second load.
TEST_F(LoadTest, LogWithoutBeaconsEmptiesTheViewAndSaysSo) {
  Open(TwoBeaconLog());
  Selector()->setValue(2);
  Select(30);
  const std::string log = MakeLog("quiet.kss", OtherStation());
  Open(log);

  EXPECT_EQ(Text("Text2"), "#0 / 0");
  EXPECT_FALSE(Selector()->isEnabled());
  for (int ch = 0; ch < ChannelCount; ++ch) EXPECT_EQ(BoxText(ch), "") << ch;
  EXPECT_EQ(Text("Text5"), "");
  EXPECT_EQ(ChartCaption(), "Curr Solar Cell 1 [ mA ]");
  EXPECT_EQ(Chart()->PointCount(), 0u);
  EXPECT_EQ(Chart()->Lines().DrawnPoints().size(), 0);
  EXPECT_EQ(Text("Text4"), "no beacon of JQ1YGU found in '" + log + "'");
  // Only the header: a log without beacons still gets its CSV.
  EXPECT_EQ(CountLines(ReadFile(dir.File("quiet.csv"))), 1);

  // A later log with beacons frees the selector again, from its first record.
  Open(TwoBeaconLog());
  EXPECT_TRUE(Selector()->isEnabled());
  EXPECT_EQ(Text("Text2"), "#1 / 2");
}

// A long log, so that the load yields to the event loop many times.
Bytes LongLog() {
  // Channel 17's raw value is the beacon's index, 0 to 399, so the records differ from each other.
  std::vector<InfoField> infos;
  for (int i = 0; i < 400; ++i) infos.push_back(CurrentBeacon(static_cast<std::uint16_t>(i)));
  return Beacons(infos);
}

TEST_F(LoadTest, OpenWriteTlmAndSelectorRestDuringALoad) {
  Open(TwoBeaconLog());
  const std::string log = MakeLog("long.kss", LongLog());
  bool sawLoad = false;
  // Queued before Open, the callback runs once the load yields to the event loop, so its checks
  // and triggers happen in the middle of the load.
  QTimer::singleShot(0, window.get(), [&] {
    sawLoad = window->IsLoading();
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(Selector()->isEnabled());
    // An answer lies ready, so an Open that did get through would ask for it and load pass.kss.
    dialogAnswers.push_back(QString::fromStdString(dir.File("pass.kss")));
    Trigger("MenuFileOpen");
    Trigger("WriteTLMFile");
  });
  Open(log);

  EXPECT_TRUE(sawLoad);
  // One dialog for each of the two loads; the Open triggered during the load asked for nothing.
  EXPECT_EQ(dialogCalls, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("long.tlm")));
  EXPECT_EQ(Text("Text2"), "#1 / 400");
  EXPECT_EQ(Text("Text4"), log);
  EXPECT_TRUE(Selector()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LoadTest, ExitDuringALoadEndsTheLoadAndTheProgram) {
  const std::string log = MakeLog("long.kss", LongLog());
  // A window never shown is not visible either, so without this the check for a closed window
  // would prove nothing.
  window->show();
  QTimer::singleShot(0, window.get(), [&] { Trigger("MenuFileExit"); });
  Open(log);

  EXPECT_EQ(quitCalls, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->Records().TlmCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("long.csv")));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The first load leaves a finished CSV of two records. The log is then rewritten with 400 beacons,
// so a replaced CSV could not equal the earlier one.
TEST_F(LoadTest, WindowAnswersWhileTheCsvIsWrittenAndExitThereKeepsTheEarlierCsv) {
  const std::string log = TwoBeaconLog("long.kss");
  Open(log);
  const std::string earlier = ReadFile(dir.File("long.csv"));
  WriteBytes(log, LongLog());
  // Anything beside the log and its CSV is the new CSV on its way.
  bool sawCsvWritten = false;
  // With interval 0 the timer fires whenever the event loop gets a turn, which samples the folder
  // throughout the load. The flag is set before Exit is triggered, so Exit is asked for once even
  // if the timer fires again.
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (sawCsvWritten || testing::Listing(dir.Path()) == "long.csv long.kss ") return;
    sawCsvWritten = true;
    Trigger("MenuFileExit");
  });
  watch.start();
  Open(log);
  watch.stop();

  EXPECT_TRUE(sawCsvWritten);
  EXPECT_EQ(quitCalls, 1);
  EXPECT_EQ(ReadFile(dir.File("long.csv")), earlier);
  // The unfinished new CSV is gone as well, not just kept from replacing the earlier one.
  EXPECT_EQ(testing::Listing(dir.Path()), "long.csv long.kss ");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Both events point to the mime data without owning it, so it has to outlive them. The drop is
// sent only after the window has accepted the drag.
TEST_F(LoadTest, DroppedFileLoadsAsOpenDoes) {
  const std::string log = TwoBeaconLog();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(log))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &drop);
  // Lets anything the drop queued run before the checks.
  QCoreApplication::processEvents();

  // No dialog was shown, so the path came from the drop itself.
  EXPECT_EQ(dialogCalls, 0);
  EXPECT_EQ(window->LogPath().toStdString(), log);
  EXPECT_EQ(Text("Text2"), "#1 / 2");
  EXPECT_TRUE(std::filesystem::exists(dir.File("pass.csv")));
}

}  // namespace
}  // namespace qelta::uitest
