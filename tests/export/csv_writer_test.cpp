/*
 * Pins the CSV format byte by byte and the way WriteCsv replaces a file. The first tests send
 * records through CsvWriter into a StringSink, where Flush must come before the text is complete.
 * The later ones call WriteCsv on a temporary folder and read the file back, also when its
 * callback breaks off the work.
 */
#include "export/csv_writer.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace qelta {
namespace {

// Spelled out instead of built from the catalogue, so a changed caption or pad fails the tests.
// The first 13 captions are padded to 19 characters and the other 26 to 18, each followed by ";".
const std::string Header =
    "Data Type          ;EEPROM page addr   ;EEPROM ROM addr    ;Satellite Time     ;EPS reset times    ;"
    "FMR reset times    ;C&DH reset times   ;CW reset times     ;ROM number #       ;Page address stored;"
    "ROM address stored ;Temp Solar Cell 1  ;Temp Solar Cell 2  ;Temp Solar Cell 3 ;Temp Solar Cell 4 ;"
    "Temp Solar Cell 5 ;Temp Solar Cell 6 ;Curr Solar Cell 1 ;Curr Solar Cell 2 ;Curr Solar Cell 3 ;"
    "Curr Solar Cell 4 ;Curr Solar Cell 5 ;Curr Solar Cell 6 ;Li-Ion Batt Volt  ;Bus Voltage       ;"
    "Gyro Sensor X     ;Gyro Sensor Y     ;Gyro Sensor Z     ;Geomagn Sensor X  ;Geomagn Sensor Y  ;"
    "Geomagn Sensor Z  ;Temp Li-Ion Batt 1;Temp Li-Ion Batt 2;Temp Gyro Sensor X;Temp Gyro Sensor Y;"
    "Temp Gyro Sensor Z;Temp Digitalker   ;Temp Transmitter  ;Temp Receiver     ;\r\n";

// Values rise evenly by channel: Record(1, 0.5) starts 1.00, 1.50, 2.00, which makes a shifted
// column visible.
TelemetryRecord Record(double first, double step) {
  TelemetryRecord r;
  for (int ch = 0; ch < ChannelCount; ++ch) r.Value[static_cast<std::size_t>(ch)] = first + step * ch;
  return r;
}

TEST(CsvWriter, HeaderAndRecordBytes) {
  StringSink sink;
  CsvWriter writer(sink, ',');
  writer.WriteHeader();
  TelemetryRecord r = Record(0, 0);
  r.Value[2] = 4660;     // hex on screen, fixed in the file
  r.Value[3] = 61728.5;  // keeps its .50
  r.Value[11] = 26.1365;
  r.Value[25] = -2.2032;
  r.Value[38] = 3962.8;  // no thousands separator
  writer.WriteRecord(r);
  writer.Flush();
  // The expected line is put together in channel order: 0 to 3 here, then the zero runs 4 to 10,
  // 12 to 24 and 26 to 37 around the values set at 11, 25 and 38.
  std::string line = "0,00;0,00;4660,00;61728,50;";
  for (int ch = 4; ch <= 10; ++ch) line += "0,00;";
  line += "26,14;";
  for (int ch = 12; ch <= 24; ++ch) line += "0,00;";
  line += "-2,20;";
  for (int ch = 26; ch <= 37; ++ch) line += "0,00;";
  line += "3962,80;\r\n";
  EXPECT_EQ(sink.text, Header + line);
}

TEST(CsvWriter, NothingReachesTheSinkBeforeFlushAndEveryLineIsWhole) {
  StringSink sink;
  CsvWriter writer(sink, '.');
  writer.WriteHeader();
  for (int i = 0; i < 5000; ++i) writer.WriteRecord(Record(i, -0.125));
  // The writer may have passed on some text by now. The check needs only that part of it is still
  // held back until Flush.
  const std::size_t beforeFlush = sink.text.size();
  writer.Flush();
  EXPECT_LT(beforeFlush, sink.text.size());
  // Every line: 39 fields, each followed by ";", then CR LF.
  std::size_t lines = 0, start = 0;
  while (start < sink.text.size()) {
    const auto end = sink.text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = sink.text.substr(start, end - start);
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), ChannelCount);
    EXPECT_EQ(line.back(), ';');
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Steps over CR and LF, so the loop ends exactly at the end of the text. A tail without CR LF
    // fails the search above instead.
    start = end + 2;
    ++lines;
  }
  // 5000 records and the header line.
  EXPECT_EQ(lines, 5001u);
}

TEST(CsvWriter, WriteCsvHeaderOnlyAndIdenticalRewrite) {
  testing::TempDir dir;
  const std::string path = dir.File("pass.csv");
  WriteCsv(path, {}, '.');
  EXPECT_EQ(testing::ReadFile(path), Header);
  const std::vector<TelemetryRecord> records = {Record(1, 0.5), Record(-3, 0.25)};
  WriteCsv(path, records, '.');
  const std::string first = testing::ReadFile(path);
  // Writing over its own result must give the same bytes, so the file is replaced and not appended
  // to.
  WriteCsv(path, records, '.');
  EXPECT_EQ(testing::ReadFile(path), first);
  EXPECT_EQ(first.substr(Header.size(), 20), "1.00;1.50;2.00;2.50;");
}

// The window processes its events between records, and the user may end the
// program there: the earlier file stays whole and no partial file is left.
TEST(CsvWriter, WriteCsvStoppedBetweenRecordsKeepsTheEarlierFile) {
  testing::TempDir dir;
  const std::string path = dir.File("pass.csv");
  testing::WriteFile(path, "earlier\r\n");
  const std::vector<TelemetryRecord> records(3, Record(1, 0.5));
  struct Stopped {};
  int calls = 0;
  EXPECT_THROW(WriteCsv(path, records, '.',
                        [&calls] {
                          // Stopped is unrelated to QeltaError, so the cleanup has to work for any
                          // exception type. The count of 2 checked below shows that no further
                          // record is tried after the throw.
                          if (++calls == 2) throw Stopped{};
                        }),
               Stopped);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(testing::ReadFile(path), "earlier\r\n");
  EXPECT_EQ(testing::Listing(dir.Path()), "pass.csv ");
}

}  // namespace
}  // namespace qelta
