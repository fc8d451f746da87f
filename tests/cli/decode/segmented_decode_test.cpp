#include "cli/decode/segmented_decode.h"

#include <gtest/gtest.h>

#include "export/csv_writer.h"
#include "format/utc_time.h"
#include "frame_builder.h"
#include "ingest/kiss_framer.h"
#include "ingest/timestamp_frame.h"
#include "log_generator.h"
#include "model/error.h"
#include "temp_dir.h"

namespace qelta::cli {
namespace {

struct Decoded {
  std::string csv;
  std::string rejections;
  LoadReport report;
};

std::string Line(const RejectedFrame& frame) {
  return std::to_string(frame.offset) + " " + std::string(Describe(frame.reason)) + " " + std::string(frame.source) +
         "\n";
}

void WriteGeneratedLog(const std::string& path, const genlog::GenOptions& options) {
  std::string bytes;
  genlog::GenerateLog(options, [&](std::span<const std::uint8_t> chunk) { bytes.append(chunk.begin(), chunk.end()); });
  testing::WriteFile(path, bytes);
}

Decoded InOnePass(const LogFile& log) {
  Decoded out;
  StringSink sink;
  CsvWriter writer(sink, ',');
  LoadHooks hooks;
  hooks.onBeacon = [&](const TelemetryRecord& r) { writer.WriteRecord(r); };
  hooks.onRejected = [&](const RejectedFrame& f) { out.rejections += Line(f); };
  LogFileSource source(log);
  out.report = LoadLog(source, hooks);
  writer.Flush();
  out.csv = sink.text;
  return out;
}

Decoded InSegments(const LogFile& log, std::uint64_t segmentSize, unsigned workers) {
  Decoded out;
  StringSink sink;
  CsvOptions options{',', false, Line, {}};
  out.report = DecodeSegments(log, SplitAtFends(log, segmentSize), workers, sink, options,
                              [&](std::string_view text) { out.rejections += text; });
  out.csv = sink.text;
  return out;
}

// The awkward cases (shared FENDs, runs of FENDs, damaged escapes, frames
// too long, noise, a last frame cut short) fall on every kind of cut when
// the segments are this small.
TEST(SegmentedDecode, SameResultAsOnePassWhereverTheCutsFall) {
  testing::TempDir dir;
  const std::string path = dir.File("awkward.kss");
  WriteGeneratedLog(path, {300, 1.5, 11, true});
  const LogFile log(path);
  const Decoded whole = InOnePass(log);
  ASSERT_GT(whole.report.beacons, 250u);
  for (const std::uint64_t size : {1u, 37u, 94u, 500u, 4096u, 1u << 20}) {
    for (const unsigned workers : {1u, 3u}) {
      const Decoded parts = InSegments(log, size, workers);
      EXPECT_EQ(parts.csv, whole.csv) << size;
      EXPECT_EQ(parts.rejections, whole.rejections) << size;
      EXPECT_EQ(parts.report.framesRead, whole.report.framesRead) << size;
      EXPECT_EQ(parts.report.byVerdict, whole.report.byVerdict) << size;
      EXPECT_EQ(parts.report.bytesRead, log.Size());
    }
  }
}

TEST(SegmentedDecode, SegmentsCoverTheLogAndMeetAtAFend) {
  testing::TempDir dir;
  const std::string path = dir.File("x.kss");
  testing::WriteFile(path, std::string("ab\xC0xyz\xC0\xC0q\xC0", 10) + std::string(100, 'n'));
  const LogFile log(path);
  const auto segments = SplitAtFends(log, 3);
  ASSERT_EQ(segments.size(), 3u);  // cuts at the FENDs at 6 and 9; none past 9
  EXPECT_EQ(segments[0].begin, 0u);
  EXPECT_EQ(segments[0].end, 7u);
  EXPECT_EQ(segments[1].begin, 6u);
  EXPECT_EQ(segments[1].end, 10u);
  EXPECT_EQ(segments[2].begin, 9u);
  EXPECT_EQ(segments[2].end, 110u);
}

// Timestamp frames (with escapes in their time), padding between them and
// the frame they date, frames that use a time up without being beacons,
// beacons without a time: a cut between a timestamp and its beacon must not
// lose the date.
TEST(SegmentedDecode, ATimestampDatesTheBeaconAfterACut) {
  using framegen::Bytes;
  Bytes bytes;
  std::string expectedTimes;
  for (int i = 0; i < 120; ++i) {
    const std::int64_t ms = 0xC0DBC0 + i * 977;
    if (i % 5 != 4) AppendTimestampFrame(bytes, ms);
    for (int pad = 0; pad < i % 3; ++pad) bytes.push_back(Fend);
    if (i % 7 == 6) framegen::Append(bytes, framegen::KissWrap({0x00, 0x01}));  // uses the time up
    framegen::InfoField info{};
    info[7] = static_cast<std::uint8_t>(i);
    framegen::Append(bytes, framegen::KissWrap(framegen::BeaconFrame(info)));
    expectedTimes += (i % 5 != 4 && i % 7 != 6 ? UtcTime(ms) : "") + ";";
  }
  testing::TempDir dir;
  const std::string path = dir.File("dated.kss");
  testing::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  const LogFile log(path);
  for (const std::uint64_t size : {1u, 19u, 50u, 97u, 1u << 20}) {
    StringSink sink;
    const CsvOptions options{'.', true, {}, {}};
    const LoadReport report = DecodeSegments(log, SplitAtFends(log, size), 2, sink, options, [](std::string_view) {});
    std::string times;
    for (std::size_t line = 0; line < sink.text.size(); line = sink.text.find('\n', line) + 1) {
      times += sink.text.substr(line, sink.text.find(';', line) + 1 - line);
    }
    EXPECT_EQ(times, expectedTimes) << size;
    EXPECT_EQ(report.timestamps, 96u) << size;
    EXPECT_EQ(report.beacons, 120u) << size;
    EXPECT_EQ(report.Rejected(), 17u) << size;
  }
}

// A sink that fails at once, like a full disk.
class FullSink final : public OutputSink {
 public:
  void Write(std::string_view) override { throw QeltaError("cannot write 'x.csv': No space left on device"); }
};

TEST(SegmentedDecode, AnErrorStopsEveryWorker) {
  testing::TempDir dir;
  const std::string path = dir.File("pass.kss");
  WriteGeneratedLog(path, {2000, 1.0, 3, false});
  const LogFile log(path);
  FullSink sink;
  EXPECT_THROW(
      DecodeSegments(log, SplitAtFends(log, 1000), 2, sink, CsvOptions{'.', false, {}, {}}, [](std::string_view) {}),
      QeltaError);
}

// A disk that fills up part way: what was written before is a prefix of the
// whole CSV, in order, and the error still reaches the caller.
class FillingSink final : public OutputSink {
 public:
  explicit FillingSink(int writesBeforeFull) : m_left(writesBeforeFull) {}
  void Write(std::string_view bytes) override {
    if (m_left-- <= 0) throw QeltaError("cannot write 'x.csv': No space left on device");
    text.append(bytes);
  }
  std::string text;

 private:
  int m_left;
};

TEST(SegmentedDecode, AWriteErrorPartWayLeavesAnOrderedPrefix) {
  testing::TempDir dir;
  const std::string path = dir.File("pass.kss");
  WriteGeneratedLog(path, {2000, 1.0, 3, false});
  const LogFile log(path);
  const Decoded whole = InSegments(log, 1000, 1);
  for (const unsigned workers : {2u, 3u}) {
    FillingSink sink(5);
    EXPECT_THROW(DecodeSegments(log, SplitAtFends(log, 1000), workers, sink, CsvOptions{',', false, {}, {}},
                                [](std::string_view) {}),
                 QeltaError);
    EXPECT_FALSE(sink.text.empty());
    EXPECT_EQ(whole.csv.compare(0, sink.text.size(), sink.text), 0) << workers;
  }
}

}  // namespace
}  // namespace qelta::cli
