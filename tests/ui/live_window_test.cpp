// The window on a live pass: a TNC played by a KISS server on the loopback
// interface, and a log another program is still writing.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <filesystem>
#include <fstream>

#include "export/csv_writer.h"
#include "decoded_bytes.h"
#include "ingest/log_loader.h"
#include "ingest/timestamp_frame.h"
#include "model/channel_statistics.h"
#include "kiss_server.h"
#include "live_frames.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/elided_line_edit.h"
#include "ui/frames/frame_table_model.h"
#include "ui/frames/frames_window.h"
#include "ui/statistics/statistics_window.h"
#include "ui/live/reception_label.h"
#include "ui/panels/frame_selector.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

using testing::BatchCsv;
using testing::Decode;
using testing::Decoded;
using testing::Joined;
using testing::KissServer;
using testing::ReadFile;
using testing::RecordedLog;

constexpr int WaitMs = 20000;

// Beacons (channel 17 counting up) among other stations' frames.
std::vector<Bytes> TncFrames(int count) {
  return testing::TncFrames(count, [](int i) { return CurrentBeacon(static_cast<std::uint16_t>(100 + i)); });
}

std::string CsvBeside(const std::string& log) {
  const std::filesystem::path path(log);
  return (path.parent_path() / (path.stem().string() + ".csv")).string();
}

class LiveWindowTest : public WindowTest {
 protected:
  std::string Status() const { return Text("Text4"); }
  bool WaitForStatus(const std::string& part) {
    return QTest::qWaitFor([&] { return Status().find(part) != std::string::npos; }, WaitMs);
  }
  bool WaitForRecords(std::size_t count) {
    return QTest::qWaitFor(
        [&] { return window->Records().TlmCount() >= count && Selector()->Count() == static_cast<int>(count); },
        WaitMs);
  }
  ui::FrameSelector* Selector() const { return window->findChild<ui::FrameSelector*>(QStringLiteral("FrameSelector")); }
  ui::ChannelChart* Chart() const { return window->findChild<ui::ChannelChart*>(QStringLiteral("MSChart1")); }
  void MoveSelector(int position) { Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(position); }
  std::string Received() const { return Find<QLabel>(QStringLiteral("ReceivedTime"))->text().toStdString(); }

  // Sends the bytes in odd pieces, letting the window read between them.
  static void SendInPieces(KissServer& tnc, const Bytes& bytes) {
    static const std::size_t pieces[] = {1, 7, 2, 64, 3, 500, 13, 1};
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
      const std::size_t size = std::min(pieces[i % std::size(pieces)], bytes.size() - at);
      const std::size_t one[] = {size};
      tnc.Send(std::span(bytes).subspan(at, size), one);
      at += size;
      QCoreApplication::processEvents();
    }
  }

  void Follow(const std::string& log) {
    dialogAnswers.push_back(QString::fromStdString(log));
    Trigger("MenuFileFollow");
    ASSERT_TRUE(window->IsLive()) << Status();
  }
  static void Append(const std::string& log, const Bytes& bytes) {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Connects the window and the TNC once the window says it is connected.
  bool Reconnect(KissServer& tnc) { return WaitForStatus("connected to ") && tnc.Accept(); }

  // Every record on view equals the decoded one, in order.
  void ExpectRecords(const std::vector<TelemetryRecord>& want) {
    ASSERT_EQ(window->Records().TlmCount(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(window->Records().Tlm(i + 1).Value, want[i].Value) << i;
  }
};

// The TNC is absent at first, then sends in odd pieces, drops the
// connection in the middle of a frame and comes back twice: every complete
// frame is recorded once and every beacon shown once; the selector follows
// the new beacons only while it stands on the last record; Stop keeps the
// records; the live CSV is the batch CSV of the recorded log.
TEST_F(LiveWindowTest, RecordsAndShowsEveryBeaconOnceThroughDrops) {
  KissServer tnc;
  const std::string source = "127.0.0.1:" + std::to_string(tnc.Port());
  window->ConnectTo(QString::fromStdString(source), QString::fromStdString(dir.Path().string()));
  ASSERT_TRUE(WaitForStatus("waiting for the TNC at " + source + ": connection refused")) << Status();
  EXPECT_TRUE(window->IsLive());

  const auto frames = TncFrames(60);
  const std::size_t cutA = 20, cutB = 41;  // cut off by the drops, never recorded
  tnc.Listen();
  ASSERT_TRUE(Reconnect(tnc));
  Bytes first = Joined(frames, 0, cutA);
  first.insert(first.end(), frames[cutA].begin(), frames[cutA].begin() + 30);
  SendInPieces(tnc, first);
  const Decoded part1 = Decode(Joined(frames, 0, cutA));
  ASSERT_TRUE(WaitForRecords(part1.records.size())) << Status();
  EXPECT_EQ(Selector()->Position(), static_cast<int>(part1.records.size()));  // followed from the start
  EXPECT_FALSE(Received().empty());

  MoveSelector(2);  // studying an earlier frame
  const std::string box17 = BoxText(17);
  tnc.Drop();
  tnc.Close();
  ASSERT_TRUE(WaitForStatus("connection closed by the TNC")) << Status();
  tnc.Listen();
  ASSERT_TRUE(Reconnect(tnc));
  Bytes second = {0x41, 0x54, Fesc, 0x0D};  // garbage, then the rest of the cut frame
  framegen::Append(second, Bytes(frames[cutA].begin() + 30, frames[cutA].end()));
  framegen::Append(second, Joined(frames, cutA + 1, cutB));
  second.insert(second.end(), frames[cutB].begin(), frames[cutB].begin() + 5);
  SendInPieces(tnc, second);
  Bytes upToB = Joined(frames, 0, cutA);
  framegen::Append(upToB, Joined(frames, cutA + 1, cutB));
  const Decoded part2 = Decode(upToB);
  ASSERT_TRUE(WaitForRecords(part2.records.size())) << Status();
  EXPECT_EQ(Selector()->Position(), 2);
  EXPECT_EQ(BoxText(17), box17);

  MoveSelector(Selector()->Count());  // back on the last record: follows again
  // Closed while dropping: a TNC still listening is reconnected within a
  // quarter second, often before the status line says it was lost.
  tnc.Drop();
  tnc.Close();
  ASSERT_TRUE(WaitForStatus("connection closed by the TNC")) << Status();
  tnc.Listen();
  ASSERT_TRUE(Reconnect(tnc));
  Bytes third(frames[cutB].begin() + 5, frames[cutB].end());
  framegen::Append(third, Joined(frames, cutB + 1, frames.size()));
  SendInPieces(tnc, third);
  Bytes all = upToB;
  framegen::Append(all, Joined(frames, cutB + 1, frames.size()));
  const Decoded whole = Decode(all);
  ASSERT_TRUE(WaitForRecords(whole.records.size())) << Status();
  EXPECT_EQ(Selector()->Position(), static_cast<int>(whole.records.size()));
  EXPECT_EQ(Chart()->PointCount(), whole.records.size());
  const std::string counts =
      std::to_string(whole.records.size()) + " beacons, " + std::to_string(whole.report.framesRead + 2);
  EXPECT_TRUE(WaitForStatus(counts)) << Status();  // the 2 cut short count as frames
  EXPECT_NE(Status().find("; recording to " + dir.Path().string() + "/JQ1YGU-"), std::string::npos) << Status();

  Trigger("MenuFileStop");
  EXPECT_FALSE(window->IsLive());
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("MenuFileStop"))->isEnabled());
  EXPECT_EQ(Status().rfind("stopped listening to " + source + ": " + counts, 0), 0u) << Status();
  EXPECT_NE(Status().find("; recorded in " + dir.Path().string() + "/JQ1YGU-"), std::string::npos) << Status();
  ExpectRecords(whole.records);

  const std::string log = RecordedLog(dir.Path());
  EXPECT_EQ(window->LogPath().toStdString(), log);
  const Decoded recorded = Decode([&] {
    const std::string text = ReadFile(log);
    return Bytes(text.begin(), text.end());
  }());
  EXPECT_EQ(recorded.report.framesRead, frames.size() - 2);
  EXPECT_EQ(recorded.report.timestamps, recorded.report.framesRead);
  EXPECT_EQ(recorded.records.size(), whole.records.size());
  EXPECT_EQ(ReadFile(CsvBeside(log)), BatchCsv(log, false));
}

// Opening a log while live stops the pass first; the pass recorded into the
// folder of the last log opened, and its CSV is complete.
TEST_F(LiveWindowTest, OpeningALogWhileLiveStopsThePass) {
  const std::string earlier = MakeLog("earlier.kss", Beacons({FirstBeacon()}));
  Open(earlier);
  KissServer tnc;
  tnc.Listen();
  connectAnswers.push_back(QStringLiteral("127.0.0.1:%1").arg(tnc.Port()));
  Trigger("MenuFileConnect");
  ASSERT_TRUE(Reconnect(tnc));
  const auto frames = TncFrames(6);
  SendInPieces(tnc, Joined(frames, 0, frames.size()));
  ASSERT_TRUE(WaitForRecords(4)) << Status();
  const std::string log = RecordedLog(dir.Path());
  ASSERT_FALSE(log.empty());
  // Write TLM File works on the record on view, beside the recorded log.
  Trigger("WriteTLMFile");
  const std::string tlm =
      (std::filesystem::path(log).parent_path() / (std::filesystem::path(log).stem().string() + ".tlm")).string();
  EXPECT_TRUE(std::filesystem::exists(tlm)) << Status();
  EXPECT_NE(ReadFile(tlm).find(BoxText(17)), std::string::npos);

  const std::string other = MakeLog("other.kss", Beacons({FirstBeacon(), SecondBeacon()}));
  Open(other);
  EXPECT_FALSE(window->IsLive());
  EXPECT_EQ(window->Records().TlmCount(), 2u);
  EXPECT_EQ(Status(), other);
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("MenuFileStop"))->isEnabled());
  EXPECT_EQ(ReadFile(CsvBeside(log)), BatchCsv(log, false));
}

// File > Follow Log...: what the log holds, then what is appended; the CSV
// beside it keeps up.
TEST_F(LiveWindowTest, FollowingALogShowsWhatIsAppended) {
  const std::string log = MakeLog("growing.kss", Beacons({FirstBeacon(), SecondBeacon()}));
  dialogAnswers.push_back(QString::fromStdString(log));
  window->findChild<QAction*>(QStringLiteral("MenuFileFollow"))->trigger();
  ASSERT_TRUE(window->IsLive()) << Status();
  ASSERT_TRUE(WaitForRecords(2)) << Status();
  EXPECT_EQ(Status().rfind("following " + log + ": 2 beacons, 2 frames", 0), 0u) << Status();
  {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    const Bytes more = Beacons({CurrentBeacon(7), CurrentBeacon(9)});
    out.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
  }
  ASSERT_TRUE(WaitForRecords(4)) << Status();
  EXPECT_EQ(Selector()->Position(), 4);
  const std::string bytes = ReadFile(log);
  ExpectRecords(Decode(Bytes(bytes.begin(), bytes.end())).records);
  Trigger("MenuFileStop");
  EXPECT_EQ(ReadFile(CsvBeside(log)), BatchCsv(log, false));
}

// What cannot start says why on the status line and leaves the records on
// view.
TEST_F(LiveWindowTest, WhatCannotStartSaysWhy) {
  Open(MakeLog("shown.kss", Beacons({FirstBeacon()})));
  struct Case {
    const char* what;
    std::function<void(ui::MainWindow&)> start;
    std::string status;
  };
  const std::string missing = dir.File("no-such-folder");
  const Case cases[] = {
      {"malformed source", [](ui::MainWindow& w) { w.ConnectTo(QStringLiteral("localhost")); },
       "bad source 'localhost' (give HOST:PORT, or a serial device path such as /dev/ttyUSB0@9600)"},
      {"record folder missing", [&](ui::MainWindow& w) { w.ConnectTo("127.0.0.1:1", QString::fromStdString(missing)); },
       missing},
      {"serial device missing",
       [&](ui::MainWindow& w) {
         w.ConnectTo("/dev/qelta-no-such-tty@9600", QString::fromStdString(dir.Path().string()));
       },
       "no device '/dev/qelta-no-such-tty'"},
      {"serial path that is no terminal",
       [&](ui::MainWindow& w) { w.ConnectTo("/dev/null@9600", QString::fromStdString(dir.Path().string())); },
       "'/dev/null' is not a serial device"},
      {"followed log missing", [&](ui::MainWindow& w) { w.Follow(QString::fromStdString(dir.File("gone.kss"))); },
       "cannot open log '" + dir.File("gone.kss") + "': No such file or directory"},
  };
  for (const Case& c : cases) {
    c.start(*window);
    EXPECT_FALSE(window->IsLive()) << c.what;
    EXPECT_NE(Status().find(c.status), std::string::npos) << c.what << ": " << Status();
    EXPECT_EQ(window->Records().TlmCount(), 1u) << c.what;
  }
  EXPECT_EQ(RecordedLog(dir.Path()), "");  // nothing recorded, not even an empty log
}

// A Connect to a port where no TNC answers, then Stop: nothing was heard,
// so no empty log or CSV is left and the status line says so.
TEST_F(LiveWindowTest, APassThatHeardNothingLeavesNoFiles) {
  testing::TempDir folder;
  KissServer tnc;
  const std::string source = "127.0.0.1:" + std::to_string(tnc.Port());
  window->ConnectTo(QString::fromStdString(source), QString::fromStdString(folder.Path().string()));
  ASSERT_TRUE(WaitForStatus("waiting for the TNC at " + source + ": connection refused")) << Status();
  Trigger("MenuFileStop");
  EXPECT_EQ(Status(), "stopped listening to " + source + ": 0 beacons, 0 frames; nothing recorded");
  EXPECT_EQ(testing::Listing(folder.Path()), "");
}

// A loaded log's reception times: the frame on view's, from the timestamp
// frame directly before it (padding between the two does not count), and
// each point's in the chart's hover text.
TEST_F(LiveWindowTest, ReceptionTimesShowForTheFrameOnViewAndInTheHover) {
  Bytes log;
  AppendTimestampFrame(log, 1'781'400'000'123);
  framegen::Append(log, Beacons({FirstBeacon(), SecondBeacon()}));
  AppendTimestampFrame(log, 1'781'400'060'000);
  log.push_back(Fend);
  log.push_back(Fend);
  framegen::Append(log, Beacons({CurrentBeacon(5)}));
  Open(MakeLog("dated.kss", log));
  ASSERT_EQ(window->Records().TlmCount(), 3u);
  const char* const want[] = {"received 2026-06-14T01:20:00.123Z", "", "received 2026-06-14T01:21:00.000Z"};
  for (int n = 3; n >= 1; --n) {
    MoveSelector(n);
    EXPECT_EQ(Received(), want[n - 1]) << n;
    const std::string hover = Chart()->PointText(static_cast<std::size_t>(n)).toStdString();
    EXPECT_TRUE(hover.starts_with("#" + std::to_string(n) + ": ")) << hover;
    if (*want[n - 1] != '\0') {
      EXPECT_TRUE(hover.ends_with(std::string(", ") + want[n - 1])) << hover;
    } else {
      EXPECT_EQ(hover.find("received"), std::string::npos) << hover;
    }
  }
  Open(MakeLog("undated.kss", Beacons({FirstBeacon()})));
  EXPECT_EQ(Received(), "");
  EXPECT_EQ(Chart()->PointText(1).toStdString().find("received"), std::string::npos);
}

// A stretch of a growing pass zoomed to stays on view as beacons join it,
// by record number and on a time axis alike, with the frame studied under
// the cursor; once the selector is back on the last record, the view pans
// with the newest frame and keeps its width.
TEST_F(LiveWindowTest, AZoomedChartKeepsItsViewAsBeaconsArrive) {
  for (const char* axis : {"MenuXAxisRecord", "MenuXAxisReception"}) {
    SCOPED_TRACE(axis);
    const auto dated = [](int from, int to) {
      Bytes bytes;
      for (int i = from; i < to; ++i) {
        AppendTimestampFrame(bytes, 1'781'400'000'000 + i * 10'000);
        framegen::Append(bytes, Beacons({CurrentBeacon(static_cast<std::uint16_t>(100 + 7 * (i % 5)))}));
      }
      return bytes;
    };
    const std::string log = MakeLog(std::string(axis) + ".kss", dated(0, 12));
    Follow(log);
    ASSERT_TRUE(WaitForRecords(12)) << Status();
    Trigger(axis);
    MoveSelector(5);
    const ui::AxisRange full = Chart()->VisibleX();
    const double third = (full.max - full.min) / 3;
    Chart()->ShowX({full.min + third, full.max - third});
    ASSERT_TRUE(Chart()->IsZoomed());
    const auto zoomed = *Chart()->ZoomedRanges();

    Append(log, dated(12, 15));
    ASSERT_TRUE(WaitForRecords(15)) << Status();
    EXPECT_EQ(Chart()->PointCount(), 15u);
    ASSERT_TRUE(Chart()->IsZoomed());
    EXPECT_EQ(Chart()->ZoomedRanges()->first.min, zoomed.first.min);
    EXPECT_EQ(Chart()->ZoomedRanges()->first.max, zoomed.first.max);
    EXPECT_EQ(Chart()->ZoomedRanges()->second.max, zoomed.second.max);
    EXPECT_EQ(Chart()->CursorRecord(), 5u);

    MoveSelector(15);
    Append(log, dated(15, 16));
    ASSERT_TRUE(WaitForRecords(16)) << Status();
    EXPECT_EQ(Chart()->CursorRecord(), 16u);
    ASSERT_TRUE(Chart()->IsZoomed());
    const ui::AxisRange panned = Chart()->VisibleX();
    EXPECT_DOUBLE_EQ(panned.max - panned.min, zoomed.first.max - zoomed.first.min);
    EXPECT_GT(panned.min, zoomed.first.min);
    Trigger("MenuFileStop");
  }
}

// The label has room of its own: inside the client area, right of every
// chart caption, above the chart, over no other control, and wide enough
// for any time.
TEST_F(LiveWindowTest, ReceptionLabelTakesFreeRoom) {
  auto* label = Find<ui::ReceptionLabel>(QStringLiteral("ReceivedTime"));
  QWidget* area = label->parentWidget();
  const QRect place = label->geometry();
  EXPECT_TRUE(area->rect().contains(place));
  auto* frame = Find<QGroupBox>(QStringLiteral("Frame1"));
  const QFontMetrics captionFont(frame->font());
  for (int channel = 0; channel < ChannelCount; ++channel) {
    EXPECT_LT(
        frame->x() + 2 * captionFont.averageCharWidth() + captionFont.horizontalAdvance(ui::ChartCaption(channel)),
        place.left())
        << channel;
  }
  EXPECT_LE(place.bottom(), Chart()->mapTo(area, QPoint(0, 0)).y());
  for (QWidget* other : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == label || other == frame || !other->isVisibleTo(area)) continue;
    EXPECT_FALSE(other->geometry().intersects(place)) << other->objectName().toStdString();
  }
  label->ShowTime(253'402'300'799'999);  // 9999-12-31T23:59:59.999Z
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), place.width());
}

// File > Open cancelled during a pass leaves it listening and recording:
// the frames the TNC sends afterwards are recorded, decoded and charted,
// and the status line goes on telling of the pass.
TEST_F(LiveWindowTest, CancelledOpenLeavesATncPassRunning) {
  KissServer tnc;
  tnc.Listen();
  const std::string source = "127.0.0.1:" + std::to_string(tnc.Port());
  window->ConnectTo(QString::fromStdString(source), QString::fromStdString(dir.Path().string()));
  ASSERT_TRUE(Reconnect(tnc));
  const auto frames = TncFrames(12);
  SendInPieces(tnc, Joined(frames, 0, 6));
  ASSERT_TRUE(WaitForRecords(Decode(Joined(frames, 0, 6)).records.size())) << Status();

  Trigger("MenuFileOpen");  // no answer: cancelled
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_TRUE(window->IsLive());
  EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("MenuFileStop"))->isEnabled());
  EXPECT_EQ(Status().rfind("connected to " + source + ": ", 0), 0u) << Status();

  SendInPieces(tnc, Joined(frames, 6, frames.size()));
  const Decoded whole = Decode(Joined(frames, 0, frames.size()));
  ASSERT_TRUE(WaitForRecords(whole.records.size())) << Status();
  ExpectRecords(whole.records);
  EXPECT_EQ(Chart()->PointCount(), whole.records.size());
  Trigger("MenuFileStop");
  const std::string log = RecordedLog(dir.Path());
  const std::string recorded = ReadFile(log);
  EXPECT_EQ(Decode(Bytes(recorded.begin(), recorded.end())).report.framesRead, frames.size());
  EXPECT_EQ(ReadFile(CsvBeside(log)), BatchCsv(log, false));
}

TEST_F(LiveWindowTest, CancelledOpenLeavesAFollowedLogFollowed) {
  const std::string log = MakeLog("growing.kss", Beacons({FirstBeacon(), SecondBeacon()}));
  Follow(log);
  ASSERT_TRUE(WaitForRecords(2)) << Status();
  Trigger("MenuFileOpen");  // cancelled
  EXPECT_TRUE(window->IsLive());
  EXPECT_EQ(window->LogPath().toStdString(), log);
  EXPECT_EQ(Status().rfind("following " + log + ": 2 beacons", 0), 0u) << Status();
  Append(log, Beacons({CurrentBeacon(7), CurrentBeacon(9)}));
  ASSERT_TRUE(WaitForRecords(4)) << Status();
  Trigger("MenuFileStop");
  EXPECT_EQ(ReadFile(CsvBeside(log)), BatchCsv(log, false));
}

// What the user typed over the frame on view stays while beacons arrive
// behind it, and Write TLM File saves it; moving to another frame, or the
// selector following a new beacon, shows the program's texts again.
TEST_F(LiveWindowTest, TypedTextsStayUntilTheFrameOnViewChanges) {
  const std::string log = MakeLog("typed.kss", Beacons({FirstBeacon(), SecondBeacon()}));
  Follow(log);
  ASSERT_TRUE(WaitForRecords(2)) << Status();
  auto* satTime = Find<QLineEdit>(QStringLiteral("Text5"));
  for (const bool onLast : {false, true}) {
    SCOPED_TRACE(onLast);  // an earlier frame, then the last one
    MoveSelector(onLast ? Selector()->Count() : 1);
    const std::string program = satTime->text().toStdString();
    satTime->setText(QStringLiteral("1d 02:03:04"));
    Box(17)->setText(QStringLiteral("123.45"));
    const std::size_t count = window->Records().TlmCount();
    Append(log, Beacons({CurrentBeacon(static_cast<std::uint16_t>(7 + count))}));
    ASSERT_TRUE(WaitForRecords(count + 1)) << Status();
    if (!onLast) {
      EXPECT_EQ(satTime->text().toStdString(), "1d 02:03:04");
      EXPECT_EQ(BoxText(17), "123.45");
      Trigger("WriteTLMFile");
      const std::string tlm = ReadFile(dir.File("typed.tlm"));
      EXPECT_NE(tlm.find("1d 02:03:04"), std::string::npos) << tlm;
      EXPECT_NE(tlm.find("123.45"), std::string::npos) << tlm;
      MoveSelector(2);
      MoveSelector(1);
      EXPECT_EQ(satTime->text().toStdString(), program);
    } else {
      EXPECT_EQ(Selector()->Position(), static_cast<int>(count + 1));  // followed the new beacon
      EXPECT_NE(satTime->text().toStdString(), "1d 02:03:04");
      EXPECT_NE(BoxText(17), "123.45");
    }
  }
}

// View > Frames and Statistics, open from an earlier load, show the pass
// as it grows; a double-click there names a record of the pass.
TEST_F(LiveWindowTest, FramesAndStatisticsFollowThePass) {
  Open(MakeLog("earlier.kss", Beacons({FirstBeacon(), SecondBeacon(), LongTimeBeacon()})));
  Trigger("MenuViewFrames");
  Trigger("MenuViewStatistics");
  auto* frames = window->findChild<ui::FramesWindow*>();
  auto* statistics = window->findChild<ui::StatisticsWindow*>();
  ASSERT_NE(frames, nullptr);
  ASSERT_NE(statistics, nullptr);
  auto* table = frames->findChild<QTableView*>(QStringLiteral("FramesTable"));
  auto* summary = frames->findChild<QLabel*>(QStringLiteral("FramesSummary"));
  auto* cells = statistics->findChild<QTableWidget*>(QStringLiteral("StatisticsTable"));
  ASSERT_EQ(table->model()->rowCount(), 3);

  KissServer tnc;
  tnc.Listen();
  window->ConnectTo(QStringLiteral("127.0.0.1:%1").arg(tnc.Port()), QString::fromStdString(dir.Path().string()));
  EXPECT_EQ(table->model()->rowCount(), 0);  // the earlier log's frames are gone at once
  ASSERT_TRUE(Reconnect(tnc));
  const auto sent = TncFrames(30);  // 20 beacons, channel 17 counting up, and 10 other frames
  SendInPieces(tnc, Joined(sent, 0, 15));
  ASSERT_TRUE(WaitForRecords(10)) << Status();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 15; }, WaitMs));
  // Only beacons listed: later beacons join the rows, other frames do not.
  auto* filter = frames->findChild<QComboBox*>(QStringLiteral("FramesFilter"));
  filter->setCurrentIndex(filter->findText(QStringLiteral("beacons"), Qt::MatchStartsWith));
  ASSERT_EQ(table->model()->rowCount(), 10);
  SendInPieces(tnc, Joined(sent, 15, sent.size()));
  ASSERT_TRUE(WaitForRecords(20)) << Status();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 20; }, WaitMs));
  EXPECT_EQ(summary->text().left(7).toStdString(), "JQ1YGU-");
  // The statistics of all 20 records: channel 17's extremes stand where a
  // batch load of the same frames finds them.
  const LoadStatistics want = ComputeStatistics(Decode(Joined(sent, 0, sent.size())).records);
  const QString maxAt = QStringLiteral("#%1").arg(want.channels[17].maximumRecord);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return cells->item(17, ui::StatisticsWindow::MaximumRecord)->text() == maxAt; }, WaitMs))
      << cells->item(17, ui::StatisticsWindow::MaximumRecord)->text().toStdString();
  EXPECT_GT(want.channels[17].maximumRecord, 10u);  // a record of the second half
  EXPECT_EQ(cells->item(17, ui::StatisticsWindow::MinimumRecord)->text(),
            QStringLiteral("#%1").arg(want.channels[17].minimumRecord));

  int row = 0;
  while (row < table->model()->rowCount() &&
         table->model()->index(row, ui::FrameTableModel::Verdict).data().toString() != QStringLiteral("#10")) {
    ++row;
  }
  ASSERT_LT(row, table->model()->rowCount());
  emit table->doubleClicked(table->model()->index(row, ui::FrameTableModel::Verdict));
  EXPECT_EQ(Selector()->Position(), 10);
  EXPECT_EQ(window->Records().Tlm(10).Value[17], Decode(Joined(sent, 0, sent.size())).records[9].Value[17]);
  Trigger("MenuFileStop");
}

// A record folder chosen on the command line stays the choice for the
// next Connect; the status line keeps its source and counts in view and
// the end of the recording's name, and the whole line shows where the
// mouse rests on it.
TEST_F(LiveWindowTest, RecordFolderStaysForTheNextPassAndItsNameStaysInView) {
  const std::string folder = dir.File("a-rather-long-folder-name-for-the-passes-of-this-ground-station");
  std::filesystem::create_directory(folder);
  KissServer tnc;
  tnc.Listen();
  const QString source = QStringLiteral("127.0.0.1:%1").arg(tnc.Port());
  window->ConnectTo(source, QString::fromStdString(folder));
  ASSERT_TRUE(Reconnect(tnc));
  Trigger("MenuFileStop");
  tnc.Drop();

  connectAnswers.push_back(source);
  Trigger("MenuFileConnect");
  ASSERT_TRUE(Reconnect(tnc));
  EXPECT_NE(Status().find("; recording to " + folder + "/JQ1YGU-"), std::string::npos) << Status();
  auto* status = Find<ui::ElidedLineEdit>(QStringLiteral("Text4"));
  const QString shown = status->ShownText();
  EXPECT_LT(shown.size(), status->text().size());
  // The folders give way: the source, the counts and the file's name stay.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("connected to ") + source + QStringLiteral(": "))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral(" frames; recording to "))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral(".kss"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  // The mouse resting on it shows the whole line.
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), status->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(status, &help);
  EXPECT_EQ(QToolTip::text(), status->text());
  Trigger("MenuFileStop");
}

}  // namespace
}  // namespace qelta::uitest
