// Browsing the records of a load: the frame selector, the channel radio
// buttons and the satellite-time box.

#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <QLineSeries>

#include "ui/chart/channel_chart.h"
#include "ui/panels/sat_time_box.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

// Drives the main window through its widgets, found by object name, and checks what they show.
// Each browse test starts with a two-record log already loaded, then clicks channels, moves the
// selector or types, and reads back the boxes, caption and chart. The separator test builds a
// second window of its own, because the decimal separator is handed over at construction.
const QColor White(255, 255, 255);
const QColor LightYellow(255, 255, 192);

class BrowseTest : public WindowTest {
 protected:
  void SetUp() override { Open(MakeLog("pass.kss", Beacons({FirstBeacon(), SecondBeacon()}))); }
  QScrollBar* Selector() const { return Find<QScrollBar>(QStringLiteral("HScroll1")); }
  std::string ChartCaption() const { return Find<QGroupBox>(QStringLiteral("Frame1"))->title().toStdString(); }
};

TEST_F(BrowseTest, MovingTheSelectorShowsThatRecord) {
  Select(25);
  // A load leaves the selector on record 1, so one step reaches record 2, the last.
  Selector()->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // its right arrow
  EXPECT_EQ(Text("Text2"), "#2 / 2");
  EXPECT_EQ(BoxText(0), "00000000");
  EXPECT_EQ(BoxText(2), "0");
  EXPECT_EQ(BoxText(3), "200000");
  EXPECT_EQ(BoxText(17), "221.95");
  // The same 200000 seconds as box 3: 2 * 86400 + 7 * 3600 + 33 * 60 + 20.
  EXPECT_EQ(Text("Text5"), "2d 07:33:20");
  // The selection of a channel is not the selector's business.
  EXPECT_EQ(BoxColour(25), LightYellow);

  Selector()->setValue(1);
  EXPECT_EQ(Text("Text2"), "#1 / 2");
  EXPECT_EQ(BoxText(17), "110.97");
}

TEST_F(BrowseTest, LastClickedChannelAloneIsHighlightedWhileEachPanelKeepsItsButton) {
  Select(25);
  Select(11);
  // Channel 25 must be white again although its button stays checked below: the highlight is
  // single for the window, the buttons are exclusive only within a panel.
  for (int ch = 0; ch < ChannelCount; ++ch) EXPECT_EQ(BoxColour(ch), ch == 11 ? LightYellow : White) << ch;
  EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("Option1_25"))->isChecked());
  EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("Option1_11"))->isChecked());
  // Never clicked here; its panel starts with this button checked.
  EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("Option1_17"))->isChecked());
  EXPECT_EQ(ChartCaption(), "Temp Solar Cell 1  [ \u00B0C ]");

  Select(12);  // same panel as 11: it takes over the panel's button
  EXPECT_FALSE(Find<QRadioButton>(QStringLiteral("Option1_11"))->isChecked());
  EXPECT_EQ(BoxColour(11), White);
}

TEST_F(BrowseTest, ChartCaptionKeepsTheBlanksOfNameAndEmptyUnit) {
  Select(0);
  // Names are padded to 19 characters, and an empty unit still leaves the two blanks inside the
  // brackets.
  EXPECT_EQ(ChartCaption(), "Data Type          [  ]");
  Select(9);
  EXPECT_EQ(ChartCaption(), "Page address stored[  ]");
}

TEST_F(BrowseTest, ChartOfABitFieldPlotsItsByte) {
  Select(0);
  auto* chart = Find<ui::ChannelChart>(QStringLiteral("MSChart1"));
  // Stops the test here on a wrong count, so that at(0) below is never out of range.
  ASSERT_EQ(chart->Lines().DrawnPoints().size(), 2);
  // 147 is the byte 10010011, which a value box would show as bits.
  EXPECT_EQ(chart->Lines().DrawnPoints().at(0).y(), 147);
  EXPECT_EQ(chart->PointText(1).toStdString(), "#1: 147");
}

TEST_F(BrowseTest, SatelliteTimeBoxTakesFourteenTypedCharactersButShowsLongerTimesWhole) {
  auto* box = Find<ui::SatTimeBox>(QStringLiteral("Text5"));
  box->clear();
  QTest::keyClicks(box, "123456789012345678");
  EXPECT_EQ(box->text().toStdString(), "12345678901234");

  Open(MakeLog("long.kss", Beacons({LongTimeBeacon()})));
  // 15 characters, one over the typing limit, so text set by the program is not cut.
  EXPECT_EQ(box->text().toStdString(), "24855d 00:00:00");
  // With the cursor at the end, only the length can refuse the 9.
  QTest::keyClick(box, Qt::Key_End);
  QTest::keyClicks(box, "9");
  EXPECT_EQ(box->text().toStdString(), "24855d 00:00:00");
  QTest::keyClick(box, Qt::Key_Backspace);  // once edited, the limit holds
  QTest::keyClicks(box, "12");
  EXPECT_EQ(box->text().toStdString(), "24855d 00:00:0");
}

class SeparatorTest : public WindowTest {};

TEST_F(SeparatorTest, ValueBoxesUseTheGivenDecimalSeparator) {
  ui::WindowSeams seams;
  // Takes the place of the file dialog: the log is written when the menu action asks for a path.
  seams.openDialog = [this](QWidget*, const QString&) {
    return QString::fromStdString(MakeLog("p.kss", Beacons({FirstBeacon()})));
  };
  seams.quit = [] {};
  seams.settingsFile = QString::fromStdString(settingsDir.File("settings.ini"));
  seams.decimalSeparator = ',';
  ui::MainWindow commaWindow(seams);
  commaWindow.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  EXPECT_EQ(commaWindow.findChild<QLineEdit*>(QStringLiteral("Text1_11"))->text().toStdString(), "26,14");
  EXPECT_EQ(commaWindow.findChild<QLineEdit*>(QStringLiteral("Text1_25"))->text().toStdString(), "-2,20");
  // The CSV separates fields with semicolons, so a decimal comma does not split a value.
  EXPECT_NE(testing::ReadFile(dir.File("p.csv")).find("26,14;"), std::string::npos);
}

}  // namespace
}  // namespace qelta::uitest
