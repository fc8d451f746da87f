/*
 * Runs the archive command inside the test process on temporary archives and compares what it
 * writes with exact expected text. The SmallArchive fixture fills a fresh archive for each test by
 * three commands, whose order fixes the beacon and file numbers in the expected rows. Those rows
 * are built from shared constants, with DIR in place of the temporary folder until InDir puts the
 * real path in. The remaining tests check that reading changes nothing in the archive's folder,
 * that a missing archive is refused, that exported doubles survive the trip through text, and how
 * one field is quoted.
 */
#include "cli/archive/archive_exports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>

#include "archive_fixtures.h"
#include "archive_run.h"
#include "cli/archive/archive_command.h"
#include "export/csv_writer.h"
#include "format/utc_time.h"

namespace qelta::cli {
namespace {

using testing::TempDir;

// Milliseconds since the Unix epoch, so Noon + 10'250 is 12:00:10.250.
constexpr std::int64_t Noon = 1'772'366'400'000;  // 2026-03-01T12:00:00Z

// A small archive of four beacons from three files, added in this order:
//   live.kss (a recorded pass): beacon 1 at 12:00:10.250, beacon 2 at 12:00:20.500
//   net, "b".txt (a network export, its name in need of CSV quoting):
//     beacon 2 at 12:00:05 (line 1), beacon 3 at 12:00:40 (line 2)
//   plain.kss (no times): beacon 4, beacon 1
// Beacon ids follow: 1, 2, 3, 4. Earliest receptions: beacon 2 12:00:05,
// beacon 1 12:00:10.250, beacon 3 12:00:40, beacon 4 unknown.
class SmallArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFile(Live(), testing::DatedLogOf({{Noon + 10'250, 1}, {Noon + 20'500, 2}}));
    testing::WriteFile(Net(),
                       testing::ExportLine("2026-03-01 12:00:05", 2) + testing::ExportLine("2026-03-01 12:00:40", 3));
    testing::WriteFile(Plain(), testing::LogOf({4, 1}));
    // Each step must succeed before the next: a fatal failure in SetUp makes GoogleTest skip the
    // test body, so no export is compared against a half-filled archive.
    ASSERT_EQ(RunArchive({"--db", Db(), "add", Live()}).status, 0);
    ASSERT_EQ(RunArchive({"--db", Db(), "import-satnogs", Net()}).status, 0);
    ASSERT_EQ(RunArchive({"--db", Db(), "add", Plain()}).status, 0);
  }

  std::string Db() const { return m_dir.File("archive.sqlite"); }
  std::string Live() const { return m_dir.File("live.kss"); }
  std::string Net() const { return m_dir.File("net, \"b\".txt"); }
  std::string Plain() const { return m_dir.File("plain.kss"); }

  // The command's standard output, which must succeed.
  std::string Export(std::vector<std::string> options) {
    // The database and the command word go in front of the caller's options, so a test passes only
    // what varies, such as --receptions. The result is read back from out.csv, not from the
    // captured output.
    options.insert(options.begin(), {"--db", Db(), "export", "-o", m_dir.File("out.csv")});
    const RunResult run = RunArchive(options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return testing::ReadFile(m_dir.File("out.csv"));
  }

  TempDir m_dir;
};

// Every file's path written where the tests say DIR.
std::string InDir(std::string text, const std::string& dir) {
  // The search resumes behind the inserted path, so a folder whose own name contains DIR is not
  // replaced again and the loop ends.
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size())) {
    text.replace(at, 3, dir);
  }
  return text;
}

// Three leading columns, then one for each telemetry channel. The satellite's time appears twice,
// as sat_time and again as the channel satellite_time, which is why 10 stands in two places in
// Row1.
const std::string ValuesHeader =
    "beacon_id,received_utc,sat_time,data_type,eeprom_page_addr,eeprom_rom_addr,satellite_time,eps_reset_times,"
    "fmr_reset_times,c_dh_reset_times,cw_reset_times,rom_number,page_address_stored,rom_address_stored,"
    "temp_solar_cell_1,temp_solar_cell_2,temp_solar_cell_3,temp_solar_cell_4,temp_solar_cell_5,temp_solar_cell_6,"
    "curr_solar_cell_1,curr_solar_cell_2,curr_solar_cell_3,curr_solar_cell_4,curr_solar_cell_5,curr_solar_cell_6,"
    "li_ion_batt_volt,bus_voltage,gyro_sensor_x,gyro_sensor_y,gyro_sensor_z,geomagn_sensor_x,geomagn_sensor_y,"
    "geomagn_sensor_z,temp_li_ion_batt_1,temp_li_ion_batt_2,temp_gyro_sensor_x,temp_gyro_sensor_y,"
    "temp_gyro_sensor_z,temp_digitalker,temp_transmitter,temp_receiver\r\n";
// The fixture's beacons differ only in satellite time and the count behind
// temp_solar_cell_1; the channels after it are the same in all four.
const std::string SameTail =
    ",128.75,127.38,126.93,125.64,-3639.9179999999997,0,0,0,0,0,0,0,0,-2.2032,-2.2133,-2.2032,-2.5,-2.5,-2.5,"
    "129.59,128.33,3962.8,125.06,122.46,124.25,121.31,126.89\r\n";
// The rows must stay below SameTail: objects at namespace scope in one source file are initialised
// from top to bottom, and these copy its text.
const std::string Row1 = "1,2026-03-01T12:00:10.250Z,10,1,0,0,10,0,0,0,0,0,0,0,75.6117015811205" + SameTail;
// Beacon 2 was also heard at 12:00:20.500 in live.kss, which was added first; the row carries the
// earlier time from the network export.
const std::string Row2 = "2,2026-03-01T12:00:05.000Z,20,1,0,0,20,0,0,0,0,0,0,0,73.81120522356034" + SameTail;
const std::string Row3 = "3,2026-03-01T12:00:40.000Z,30,1,0,0,30,0,0,0,0,0,0,0,72.00993628895284" + SameTail;
const std::string Row4 = "4,,40,1,0,0,40,0,0,0,0,0,0,0,70.20789477729798" + SameTail;

// Positions: the FEND opening each beacon. In live.kss a timestamp frame
// (11 bytes), another station's frame (21), a timestamp, then beacon 1 at
// 43, 96 bytes long (one escaped byte); then 11 + 21 + 11 more: beacon 2
// at 182. In plain.kss the other station's frame, then beacon 4 at 21 and
// beacon 1 at 21 + 96 + 21 = 138.
const std::string ReceptionsHeader = "beacon_id,received_utc,source,position\r\n";
// For a network export the position is a line number, not a byte offset. The comma in the file
// name forces quotes around the field, and each quote inside it is doubled.
const std::string NetLine1 = "2,2026-03-01T12:00:05.000Z,\"DIR/net, \"\"b\"\".txt\",1\r\n";
const std::string LiveLine1 = "1,2026-03-01T12:00:10.250Z,DIR/live.kss,43\r\n";
const std::string LiveLine2 = "2,2026-03-01T12:00:20.500Z,DIR/live.kss,182\r\n";
const std::string NetLine2 = "3,2026-03-01T12:00:40.000Z,\"DIR/net, \"\"b\"\".txt\",2\r\n";
// With no times to sort by, these two stand in file order, 21 before 138, although that puts
// beacon 4 ahead of beacon 1.
const std::string PlainLines = "4,,DIR/plain.kss,21\r\n1,,DIR/plain.kss,138\r\n";

// Six receptions give four lines: the second receptions of beacons 1 and 2 add none. The order 2,
// 1, 3, 4 differs from the order of ids, so sorting by id would fail here.
TEST_F(SmallArchive, ValuesOneLinePerBeaconByEarliestReceptionUnknownLast) {
  EXPECT_EQ(Export({"--format", "values"}), ValuesHeader + Row2 + Row1 + Row3 + Row4);
}

TEST_F(SmallArchive, ReceptionsOneLinePerReceptionByTimeWithSourceAndPosition) {
  EXPECT_EQ(Export({"--receptions"}),
            InDir(ReceptionsHeader + NetLine1 + LiveLine1 + LiveLine2 + NetLine2 + PlainLines, m_dir.Path()));
}

// The log CSV of these beacons, each line led by its reception time.
std::string LogCsvWithTimes(const std::vector<std::pair<int, std::string>>& beacons) {
  // The expected text comes from CsvWriter itself, so a comparison with it checks which beacons
  // are exported, in what order and with which times, but not the writer's own format. The '.'
  // matches the separator RunArchive uses by default.
  StringSink sink;
  CsvWriter writer(sink, '.');
  writer.WriteHeader(true);
  for (const auto& [n, time] : beacons) writer.WriteRecord(testing::RecordOf(testing::Beacon(n)), ParseUtcTime(time));
  // The flush comes before the text is read, so that nothing still held by the writer is missing
  // from it.
  writer.Flush();
  return sink.text;
}

// From is kept, to is not, an unknown time is outside any cut; a cut log
// CSV comes by time too.
TEST_F(SmallArchive, CutsKeepFromDropToAndLeaveUnknownTimesOut) {
  // The first two cases share one cut, from 12:00:10.250 to 12:00:40. The values export judges a
  // beacon by its earliest reception, so beacon 2 (12:00:05) is out and only Row1 remains; the
  // receptions export judges each reception, so beacon 2's at 12:00:20.500 stays. Beacon 3,
  // exactly at the upper end, is dropped from both. A cut that nothing meets, from 12:00:40.001,
  // still gives the header.
  const struct {
    std::vector<std::string> options;
    std::string expected;
  } cases[] = {
      {{"--format", "values", "--from", "2026-03-01T12:00:10.250Z", "--to", "2026-03-01T12:00:40Z"},
       ValuesHeader + Row1},
      {{"--receptions", "--from", "2026-03-01T12:00:10.250Z", "--to", "2026-03-01T12:00:40Z"},
       ReceptionsHeader + LiveLine1 + LiveLine2},
      {{"--format", "values", "--from", "2026-03-01T12:00:40Z"}, ValuesHeader + Row3},
      {{"--receptions", "--to", "2026-03-01T12:00:10.250Z"}, ReceptionsHeader + NetLine1},
      {{"--receptions", "--from", "2026-03-01T12:00:40.001Z"}, ReceptionsHeader},
      {{"--utc", "--from", "2026-03-01T12:00:00Z"},
       LogCsvWithTimes(
           {{2, "2026-03-01T12:00:05.000Z"}, {1, "2026-03-01T12:00:10.250Z"}, {3, "2026-03-01T12:00:40.000Z"}})},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& o : c.options) joined += o + " ";
    EXPECT_EQ(Export(c.options), InDir(c.expected, m_dir.Path())) << joined;
  }
}

// The time each file was added is now's: checked for its form only, then
// written as "T".
std::string WithoutAddedTimes(std::string text) {
  constexpr std::string_view Added = "added ";
  constexpr std::size_t TimeLength = 24;  // YYYY-MM-DDTHH:MM:SS.mmmZ
  for (std::size_t at = text.find(Added); at != std::string::npos; at = text.find(Added, at + 1)) {
    const std::size_t time = at + Added.size();
    // The length is checked first, so that the index stays inside the text. A time that is
    // malformed or not followed by a comma is left as it is, and the caller's comparison then
    // fails and shows it.
    if (time + TimeLength < text.size() && text[time + TimeLength] == ',' &&
        ParseUtcTime(std::string_view(text).substr(time, TimeLength))) {
      text.replace(time, TimeLength, "T");
    }
  }
  return text;
}

// A beacon counts as new only for the file that first brought it: the network export holds beacons
// 2 and 3, but 2 came with live.kss, so it shows 2 beacons, 1 new. The received range runs from
// the file's earliest to its latest time, in UTC.
TEST_F(SmallArchive, LogsListsEveryFileWithWhatItBrought) {
  const RunResult run = RunArchive({"--db", Db(), "logs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(WithoutAddedTimes(run.out),
            InDir("1 DIR/live.kss: KISS log, added T, 2 beacons, 2 new, "
                  "received 2026-03-01T12:00:10.250Z to 2026-03-01T12:00:20.500Z\n"
                  "2 DIR/net, \"b\".txt: network export, added T, 2 beacons, 1 new, "
                  "received 2026-03-01T12:00:05.000Z to 2026-03-01T12:00:40.000Z\n"
                  "3 DIR/plain.kss: KISS log, added T, 2 beacons, 1 new, reception times unknown\n",
                  m_dir.Path()));
}

// Reading never writes: the archive file keeps every byte, nothing appears
// beside it.
TEST_F(SmallArchive, ReadsLeaveTheArchiveByteForByte) {
  const std::string before = testing::ReadFile(Db());
  const std::string listing = testing::Listing(m_dir.Path());
  // The exports are written to a second folder, since an output file beside the archive would
  // itself change the listing.
  const TempDir elsewhere;
  const std::string out = elsewhere.File("out.csv");
  const std::vector<std::vector<std::string>> reads = {{"stats"},
                                                       {"logs"},
                                                       {"export", "-o", out},
                                                       {"export", "--format", "values", "-o", out},
                                                       {"export", "--receptions", "-o", out}};
  for (const auto& read : reads) {
    std::vector<std::string> args{"--db", Db()};
    args.insert(args.end(), read.begin(), read.end());
    EXPECT_EQ(RunArchive(args).status, 0) << read.front();
    // The comparison sits inside EXPECT_TRUE so that a failure does not print the whole binary
    // file. The index is a bool: it picks the second word when there is one, such as --receptions,
    // and otherwise the command itself.
    EXPECT_TRUE(testing::ReadFile(Db()) == before) << read[read.size() > 1] << ": the archive changed";
    // The listing catches files left beside the archive, such as an SQLite journal, which the byte
    // comparison cannot see.
    EXPECT_EQ(testing::Listing(m_dir.Path()), listing) << read[read.size() > 1];
  }
}

TEST(ArchiveReadOnly, MissingArchiveIsNamedAndNothingIsMade) {
  const std::vector<std::vector<std::string>> reads = {{"stats"},
                                                       {"logs"},
                                                       {"export"},
                                                       {"export", "--format", "values", "-o", "out.csv"},
                                                       {"export", "--receptions", "--from", "2026-03-01T12:00:00Z"}};
  for (const auto& read : reads) {
    // Both a missing file in an existing folder and a missing folder must give the same message,
    // with the path just as it was passed.
    for (const char* where : {"archive.sqlite", "no/such/folder/archive.sqlite"}) {
      const TempDir dir;
      const std::string db = dir.File(where);
      std::vector<std::string> args{"--db", db};
      args.insert(args.end(), read.begin(), read.end());
      for (auto& arg : args) {
        // The bare name in the table is moved into the temporary folder, so that an output file
        // made by mistake would show up in the listing below.
        if (arg == "out.csv") arg = dir.File("out.csv");
      }
      const RunResult run = RunArchive(args);
      EXPECT_EQ(run.status, 1) << read.front();
      EXPECT_EQ(run.err, "qelta-archive: no archive at '" + db + "'\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(testing::Listing(dir.Path()), "") << read.back() << " " << where;
    }
  }
}

std::vector<std::string> Fields(const std::string& line) {
  // Starting with one empty field keeps empty values in place: "4,,40" gives "4", "" and "40".
  // Quotes are not understood, which is enough for values rows, as they hold only an id, a time
  // and numbers.
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',') fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

// The values read back are the decoder's own doubles, bit for bit, for a
// pass of varied beacons.
TEST(ValuesExport, ReadsBackToTheDecodersOwnDoubles) {
  const TempDir dir;
  const auto frames =
      testing::WriteGeneratedLog(dir.File("pass.kss"), {.beacons = 300, .othersRatio = 0.5, .seed = 11});
  ASSERT_EQ(RunArchive({"--db", dir.File("a.sqlite"), "add", dir.File("pass.kss")}).status, 0);
  ASSERT_EQ(RunArchive({"--db", dir.File("a.sqlite"), "export", "--format", "values", "-o", dir.File("v.csv")}).status,
            0);
  using Bits = std::vector<std::uint64_t>;
  std::vector<Bits> decoded, exported;
  for (const auto& frame : frames) {
    const TelemetryRecord record = testing::RecordOf(frame);
    // Comparing bit patterns instead of doubles tells 0.0 from -0.0 and gives a total order to
    // sort by, even with NaN. Each list starts with the repeated satellite time, to line up with
    // the CSV from its third column on.
    Bits bits{std::bit_cast<std::uint64_t>(record.Value[3])};  // the sat_time column
    for (const double v : record.Value) bits.push_back(std::bit_cast<std::uint64_t>(v));
    decoded.push_back(bits);
  }
  std::sort(decoded.begin(), decoded.end());
  // Repeated beacons are merged on the decoded side only, so a beacon that the export wrote twice
  // would make the two lists differ.
  decoded.erase(std::unique(decoded.begin(), decoded.end()), decoded.end());
  const std::string csv = testing::ReadFile(dir.File("v.csv"));
  // Starts behind the header line; the 2 is the length of "\r\n". Text after the last line end is
  // not read.
  std::size_t start = csv.find("\r\n") + 2;
  for (std::size_t end; (end = csv.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const auto fields = Fields(csv.substr(start, end - start));
    ASSERT_EQ(fields.size(), 3u + ChannelCount);
    Bits bits;
    // Skips beacon_id and received_utc, which the decoded record does not have.
    for (std::size_t i = 2; i < fields.size(); ++i) {
      char* stop = nullptr;
      bits.push_back(std::bit_cast<std::uint64_t>(std::strtod(fields[i].c_str(), &stop)));
      // strtod stops at the first character it cannot use, so anything but the end of the string
      // means the field was not purely a number.
      ASSERT_EQ(*stop, '\0') << fields[i];
    }
    exported.push_back(bits);
  }
  // Both sides are sorted because the export's line order need not be that of the generated
  // frames.
  std::sort(exported.begin(), exported.end());
  // Two empty lists would be equal too; this makes sure that the pass really gave many distinct
  // beacons.
  EXPECT_GT(decoded.size(), 250u);
  EXPECT_TRUE(exported == decoded);
}

// A comma, a quote, a line feed or a carriage return calls for quotes; a space or a slash does
// not.
TEST(CsvField, QuotedOnlyWhenItMustBe) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"", ""},
      {"/logs/pass 1.kss", "/logs/pass 1.kss"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

}  // namespace
}  // namespace qelta::cli
