// The window on a live pass: a TNC played by a KISS server on the loopback
// interface, and a log another program is still writing.
#include <QAction>
#include <QGroupBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "export/csv_writer.h"
#include "decoded_bytes.h"
#include "ingest/log_loader.h"
#include "ingest/timestamp_frame.h"
#include "kiss_server.h"
#include "ui/chart/channel_chart.h"
#include "ui/live/reception_label.h"
#include "ui/panels/frame_selector.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

using testing::Decode;
using testing::Decoded;
using testing::Joined;
using testing::KissServer;
using testing::ReadFile;

constexpr int WaitMs = 20000;

// Beacons (channel 17 counting up) among other stations' frames, with bytes
// that travel escaped, each as its wire bytes FEND to FEND.
std::vector<Bytes> TncFrames(int count) {
  std::vector<Bytes> frames;
  for (int i = 0; i < count; ++i) {
    if (i % 3 == 1) {
      frames.push_back(framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", i % 16}, Bytes(20 + i, 0xDB))));
    } else {
      InfoField info = CurrentBeacon(static_cast<std::uint16_t>(100 + i));
      info[20] = Fend;
      frames.push_back(framegen::KissWrap(framegen::BeaconFrame(info)));
    }
  }
  return frames;
}

std::string RecordedLog(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".kss" && entry.path().filename().string().rfind("JQ1YGU-", 0) == 0) {
      return entry.path().string();
    }
  }
  return "";
}

std::string CsvBeside(const std::string& log) {
  const std::filesystem::path path(log);
  return (path.parent_path() / (path.stem().string() + ".csv")).string();
}

// The CSV a batch load of the log writes.
std::string BatchCsv(const std::string& log, const std::string& out) {
  std::vector<TelemetryRecord> records;
  LoadHooks hooks;
  hooks.onBeacon = [&](const TelemetryRecord& r) { records.push_back(r); };
  LoadLog(log, hooks);
  WriteCsv(out, records, '.', [] {});
  return ReadFile(out);
}

class LiveWindowTest : public WindowTest {
 protected:
  std::string Status() const { return Text("Text4"); }
  bool WaitForStatus(const std::string& part) {
    return QTest::qWaitFor([&] { return Status().find(part) != std::string::npos; }, WaitMs);
  }
  bool WaitForRecords(std::size_t count) {
    return QTest::qWaitFor([&] { return window->Records().TlmCount() >= count && Selector()->Count() == static_cast<int>(count); },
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
  second.insert(second.end(), frames[cutA].begin() + 30, frames[cutA].end());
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
  tnc.Drop();
  ASSERT_TRUE(WaitForStatus("connection closed by the TNC")) << Status();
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
  const std::string counts = std::to_string(whole.records.size()) + " beacons, " + std::to_string(whole.report.framesRead + 2);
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
  EXPECT_EQ(ReadFile(CsvBeside(log)), BatchCsv(log, dir.File("batch.out")));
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
  const std::string tlm = (std::filesystem::path(log).parent_path() / (std::filesystem::path(log).stem().string() + ".tlm")).string();
  EXPECT_TRUE(std::filesystem::exists(tlm)) << Status();
  EXPECT_NE(ReadFile(tlm).find(BoxText(17)), std::string::npos);

  const std::string other = MakeLog("other.kss", Beacons({FirstBeacon(), SecondBeacon()}));
  Open(other);
  EXPECT_FALSE(window->IsLive());
  EXPECT_EQ(window->Records().TlmCount(), 2u);
  EXPECT_EQ(Status(), other);
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("MenuFileStop"))->isEnabled());
  EXPECT_EQ(ReadFile(CsvBeside(log)), BatchCsv(log, dir.File("batch.out")));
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
  EXPECT_EQ(ReadFile(CsvBeside(log)), BatchCsv(log, dir.File("batch.out")));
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
       [&](ui::MainWindow& w) { w.ConnectTo("/dev/qelta-no-such-tty@9600", QString::fromStdString(dir.Path().string())); },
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
    EXPECT_LT(frame->x() + 2 * captionFont.averageCharWidth() + captionFont.horizontalAdvance(ui::ChartCaption(channel)),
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

}  // namespace
}  // namespace qelta::uitest
