// The window at start-up and its menu commands: Open (cancelled), Write TLM
// File, Info and Exit, with their shortcuts.

#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "ui/chart/channel_chart.h"
#include "ui/info/info_window.h"
#include "ui/common/open_dialog.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

using testing::ReadFile;

// Drives the main window through its menu actions, shortcuts and close box, and checks the texts,
// files and child windows that follow. Tests that need data first call LoadTwoBeacons, which makes
// a log of two beacons and opens it; the others start from a window without a log. Write TLM File
// depends on the log path the window remembers, so what Open did before decides whether a file is
// written. Requests to quit and to show the file dialog are read from the counters quitCalls and
// dialogCalls.
class CommandsTest : public WindowTest {
 protected:
  // The name matters: the TLM tests look for pass.tlm in the same folder, since the output path is
  // the log's with another suffix.
  std::string LoadTwoBeacons() {
    const std::string log = MakeLog("pass.kss", Beacons({FirstBeacon(), SecondBeacon()}));
    Open(log);
    return log;
  }
  // Searches the main window's children, so an info window counts for as long as the object
  // exists, even when closed but not yet deleted.
  QList<ui::InfoWindow*> InfoWindows() const { return window->findChildren<ui::InfoWindow*>(); }
};

TEST_F(CommandsTest, StartsWithCaptionsButNoValuesAndAnIdleSelector) {
  EXPECT_EQ(window->windowTitle().toStdString(), "QELTA AFSK Telemetry Decoder");
  for (int ch = 0; ch < ChannelCount; ++ch) {
    EXPECT_EQ(Find<QLabel>(QStringLiteral("Label1_%1").arg(ch))->text().toUtf8().toStdString(), Channel(ch).label.Name);
    EXPECT_EQ(Find<QLabel>(QStringLiteral("Label2_%1").arg(ch))->text().toUtf8().toStdString(), Channel(ch).label.Unit);
    EXPECT_EQ(BoxText(ch), "");
    EXPECT_TRUE(Box(ch)->isReadOnly());
    EXPECT_EQ(BoxColour(ch), QColor(255, 255, 255)) << ch;
    EXPECT_FALSE(Find<QRadioButton>(QStringLiteral("Option1_%1").arg(ch))->isChecked());
  }
  for (const char* name : {"Text2", "Text4", "Text5"}) EXPECT_EQ(Text(name), "") << name;
  auto* selector = Find<QScrollBar>(QStringLiteral("HScroll1"));
  // With no log there is nothing to step through, yet the value already stands at 1 because
  // records count from 1, as in "#1 / 2".
  EXPECT_FALSE(selector->isEnabled());
  EXPECT_EQ(selector->minimum(), 1);
  EXPECT_EQ(selector->value(), 1);
  EXPECT_EQ(Find<QGroupBox>(QStringLiteral("Frame1"))->title(), QString());
  EXPECT_EQ(Find<ui::ChannelChart>(QStringLiteral("MSChart1"))->toolTip().toStdString(), "graphical value");
  EXPECT_TRUE(window->LogPath().isEmpty());
}

TEST_F(CommandsTest, MenusCarryTheirCaptionsInOrder) {
  QStringList titles;
  for (QAction* action : window->menuBar()->actions()) titles << action->text();
  // View, Archive and Station come last, so the menus of old stand where
  // they always stood.
  EXPECT_EQ(titles, (QStringList{"File", "TLM File", "Info", "View", "Archive", "Station"}));
  EXPECT_EQ(window->findChild<QAction*>("MenuFileOpen")->text(), "Open");
  EXPECT_EQ(window->findChild<QAction*>("MenuFileExit")->text(), "Exit");
  EXPECT_EQ(window->findChild<QAction*>("WriteTLMFile")->text(), "Write TLM File");
  // Having no submenu, Info acts directly from the menu bar.
  EXPECT_EQ(window->findChild<QAction*>("MnuInfo")->menu(), nullptr);
  EXPECT_EQ(window->findChild<QAction*>("MenuViewFrames")->text(), "Frames...");
  EXPECT_EQ(window->findChild<QAction*>("MenuViewStatistics")->text(), "Statistics...");
  EXPECT_EQ(window->findChild<QAction*>("MenuViewTrends")->text(), "Trends...");
  EXPECT_EQ(window->findChild<QAction*>("MenuArchiveAddLoaded")->text(), "Add Loaded Logs");
  EXPECT_EQ(window->findChild<QAction*>("MenuStationSettings")->text(), "Station...");
}

TEST_F(CommandsTest, OpenDialogOffersLogFilesFirstWithAnEmptyName) {
  QFileDialog dialog;
  ui::PrepareOpenDialog(dialog);
  EXPECT_EQ(dialog.nameFilters(), (QStringList{"Log Files (*.kss)", "Text Files (*.txt)", "All Files (*)"}));
  EXPECT_EQ(dialog.selectedNameFilter(), "Log Files (*.kss)");
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
  // Accepts a single file that exists; a name typed for a missing file is refused.
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
}

TEST_F(CommandsTest, CancelledOpenForgetsTheLogSoWriteTlmWritesNothing) {
  LoadTwoBeacons();
  // Cancelling clears the path and boxes 0 and 2 but leaves the record on view, so the refusal
  // below comes from the forgotten path, not from missing values.
  Trigger("MenuFileOpen");  // no answer: cancelled
  EXPECT_EQ(Text("Text4"), "");
  EXPECT_EQ(BoxText(0), "");
  EXPECT_EQ(BoxText(2), "");
  EXPECT_EQ(BoxText(17), "110.97");  // the rest of the record stays
  EXPECT_EQ(Text("Text2"), "#1 / 2");

  Trigger("WriteTLMFile");
  EXPECT_EQ(Text("Text4"), "no input file");
  EXPECT_FALSE(std::filesystem::exists(dir.File("pass.tlm")));
}

TEST_F(CommandsTest, WriteTlmWithoutAnyOpenSaysNoInputFile) {
  Trigger("WriteTLMFile");
  EXPECT_EQ(Text("Text4"), "no input file");
  // An empty listing shows that no file of any name was created.
  EXPECT_EQ(testing::Listing(dir.Path()), "");
}

TEST_F(CommandsTest, TlmFileHoldsWhatIsOnViewIncludingTypedSatelliteTime) {
  LoadTwoBeacons();
  auto* satTime = Find<QLineEdit>(QStringLiteral("Text5"));
  // Selecting first makes the typed text replace what the box holds instead of adding to it.
  satTime->selectAll();
  QTest::keyClicks(satTime, "pass 1 day 0");
  Trigger("WriteTLMFile");

  const std::string tlmPath = dir.File("pass.tlm");
  EXPECT_EQ(Text("Text4"), tlmPath + " written");
  const std::string bytes = ReadFile(tlmPath);
  std::vector<std::string> lines;
  // Splits at CR LF: "a\r\nb\r\n" gives "a" and "b". Text after the last CR LF would be dropped
  // unnoticed, which is why the size is checked below as well.
  for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(bytes.substr(at, end - at));
  }
  // Five heading lines come first, so channel n stands at index 5 + n, and 5 + 38 = 43 is the last
  // of the 44.
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(bytes.size(), bytes.rfind("\r\n") + 2);  // every line, the last too, ends in CR LF
  EXPECT_EQ(lines[0].rfind("QELTA AFSK Telemetry Decoder   ", 0), 0u);
  EXPECT_EQ(lines[1], std::string(56, '='));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Satellite Time: pass 1 day 0");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Data Type          10010011");
  EXPECT_EQ(lines[5 + 3], "Satellite Time     2sec");
  // This caption is 19 characters long and fills its column, so the value follows without a space.
  EXPECT_EQ(lines[5 + 9], "Page address stored0");
  // The literal is split because a hex escape takes every hex digit after it: joined up, the C
  // would be read as part of the escape.
  EXPECT_EQ(lines[5 + 11],
            "Temp Solar Cell 1  26.14\xB0"
            "C");
  // Lines up with the temperature above: 17 + 1 + 6 characters here and 17 + 2 + 5 there both end
  // the number at column 24.
  EXPECT_EQ(lines[5 + 17], "Curr Solar Cell 1 110.97mA");
  EXPECT_EQ(lines[5 + 38].substr(0, 18), "Temp Receiver     ");
  // UTF-8 would write the degree sign as the bytes C2 B0, so a C2 would give it away.
  EXPECT_EQ(bytes.find('\xC2'), std::string::npos);  // Latin-1, not UTF-8
}

TEST_F(CommandsTest, UnwritableTlmFileIsReported) {
  LoadTwoBeacons();
  // A folder in the file's place makes opening it for writing fail whatever rights the test runs
  // with.
  std::filesystem::create_directory(dir.File("pass.tlm"));
  Trigger("WriteTLMFile");
  EXPECT_NE(Text("Text4").find("'" + dir.File("pass.tlm") + "'"), std::string::npos) << Text("Text4");
  EXPECT_EQ(Text("Text4").find("written"), std::string::npos);
}

TEST_F(CommandsTest, InfoOpensOnceAndComesToTheFront) {
  Trigger("MnuInfo");
  ASSERT_EQ(InfoWindows().size(), 1);
  ui::InfoWindow* info = InfoWindows().front();
  EXPECT_TRUE(info->isVisible());
  EXPECT_FALSE(info->isModal());
  EXPECT_EQ(info->windowTitle(), "Info");
  EXPECT_EQ(info->findChild<QLabel*>("Label1")->text(), "QELTA AFSK Telemetry Decoder");
  EXPECT_EQ(info->findChild<QLabel*>("Label2")->text(), "Version 1.1    (10 May 2009)");

  info->lower();
  Trigger("MnuInfo");
  EXPECT_EQ(InfoWindows().size(), 1);
  EXPECT_EQ(InfoWindows().front(), info);
  EXPECT_TRUE(info->isVisible());

  info->close();  // its own close box; asking again makes a new one
  // Deletion after close is only posted, and no event loop runs here to carry it out, so it is
  // flushed by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(InfoWindows().isEmpty());
  Trigger("MnuInfo");
  EXPECT_EQ(InfoWindows().size(), 1);
}

TEST_F(CommandsTest, ExitClosesEveryWindowAndEndsTheProgram) {
  window->show();
  Trigger("MnuInfo");
  // QPointer turns null if the window is deleted, so the last check holds whether Exit destroys
  // the window or just hides it.
  QPointer<ui::InfoWindow> info = InfoWindows().front();
  Trigger("MenuFileExit");
  // Exactly one request to quit, although two windows were open.
  EXPECT_EQ(quitCalls, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(info == nullptr || !info->isVisible());
}

TEST_F(CommandsTest, CloseBoxEndsTheProgramAsExitDoes) {
  window->show();
  window->close();
  EXPECT_EQ(quitCalls, 1);
}

TEST_F(CommandsTest, ShortcutsReachOpenAndExit) {
  window->show();
  window->activateWindow();
  // Shortcuts fire only in the active window, so without this wait the keys could go nowhere.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
  // No answer is prepared, so the dialog counts as cancelled and the window is free to take the
  // next shortcut.
  EXPECT_EQ(dialogCalls, 1);
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quitCalls, 1);
}

}  // namespace
}  // namespace qelta::uitest
