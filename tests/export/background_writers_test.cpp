/*
 * Runs the background sink and the parallel CSV writer against in-memory targets and compares the
 * result with what a direct write gives. Bytes go in through Write or WriteRecord and are complete
 * in the target after Finish. FillingSink can run out of room, which shows that a failure in the
 * target comes back to the caller as the same QeltaError.
 */
#include "export/background_sink.h"
#include "export/parallel_csv_writer.h"

#include <gtest/gtest.h>

#include "model/error.h"

namespace qelta {
namespace {

// Accepts a number of bytes, then fails like a full disk.
class FillingSink final : public OutputSink {
 public:
  explicit FillingSink(std::size_t room) : m_room(room) {}
  void Write(std::string_view bytes) override {
    // The check comes before the append, so a chunk is taken whole or not at all. With room for
    // 1000 and chunks of 100, the eleventh throws and the text stays at 1000.
    if (text.size() + bytes.size() > m_room) throw QeltaError("cannot write 'x.csv': No space left on device");
    text.append(bytes);
  }
  std::string text;

 private:
  std::size_t m_room;
};

TEST(BackgroundSink, EveryByteArrivesInOrder) {
  FillingSink target(1 << 30);
  std::string expected;
  {
    BackgroundSink sink(target);
    for (int i = 0; i < 2000; ++i) {
      // Lengths repeat after 97 chunks and letters after 26, so a pair repeats only after 2522,
      // more than the 2000 sent. Lost or swapped chunks therefore show.
      const std::string chunk(static_cast<std::size_t>(i % 97 + 1), static_cast<char>('a' + i % 26));
      sink.Write(chunk);
      expected += chunk;
    }
    sink.Finish();
  }
  EXPECT_EQ(target.text, expected);
}

TEST(BackgroundSink, TheTargetsErrorReachesTheWriter) {
  FillingSink target(1000);
  BackgroundSink sink(target);
  bool thrown = false;
  // The error may come out of a later Write or only out of Finish, so both stand inside the try.
  try {
    for (int i = 0; i < 100; ++i) sink.Write(std::string(100, 'x'));
    sink.Finish();
  } catch (const QeltaError& e) {
    thrown = true;
    EXPECT_STREQ(e.what(), "cannot write 'x.csv': No space left on device");
  }
  EXPECT_TRUE(thrown);
  EXPECT_LE(target.text.size(), 1000u);
}

TEST(ParallelCsvWriter, SameBytesAsTheSingleThreadedWriter) {
  StringSink serial, parallel;
  CsvWriter serialWriter(serial, ',');
  serialWriter.WriteHeader();
  {
    ParallelCsvWriter parallelWriter(parallel, ',');
    TelemetryRecord record;
    for (int i = 0; i < 10000; ++i) {  // several batches and a partial one
      for (int ch = 0; ch < ChannelCount; ++ch) record.Value[static_cast<std::size_t>(ch)] = i * 0.37 - ch * 1.005;
      serialWriter.WriteRecord(record);
      parallelWriter.WriteRecord(record);
    }
    parallelWriter.Finish();
  }
  serialWriter.Flush();
  EXPECT_EQ(parallel.text, serial.text);
}

TEST(ParallelCsvWriter, AFullDiskStopsTheWriter) {
  FillingSink target(100000);
  bool thrown = false;
  try {
    ParallelCsvWriter writer(target, '.');
    // A line of zeros is 39 * 5 + 2 = 197 bytes, so the room is used up after about 507 of the
    // 100000 records.
    for (int i = 0; i < 100000; ++i) writer.WriteRecord(TelemetryRecord{});
    writer.Finish();
  } catch (const QeltaError& e) {
    thrown = true;
    EXPECT_STREQ(e.what(), "cannot write 'x.csv': No space left on device");
  }
  EXPECT_TRUE(thrown);
}

}  // namespace
}  // namespace qelta
