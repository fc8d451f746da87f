/*
 * Runs the decode command through the Decode helper, which takes the arguments and, where a test
 * needs them, a decimal separator and a descriptor for standard output, and hands back the exit
 * status and both streams. All tests but the last work in a fresh TempDir, and the shared
 * small_pass fixture is copied there whenever the CSV is to land beside its log, so the fixture
 * folder stays as it is. Outputs are compared as whole texts, mostly with small_pass.expected.csv.
 * Status 0 stands for success, even without a beacon, 1 for a log or CSV that failed, and 2 for
 * wrong usage.
 */
#include "cli/decode/decode_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "decode_run.h"
#include "file_size_limit.h"
#include "frame_builder.h"
#include "ingest/timestamp_frame.h"
#include "temp_dir.h"

namespace qelta::cli {
namespace {

using qelta::testing::ReadFile;
using qelta::testing::TempDir;
using qelta::testing::WriteFile;

const std::string DataDir = QELTA_TEST_DATA_DIR;

// The fixture's expected CSV was worked out by hand from the calibration
// table (tests/data/make_small_pass.py), not from this code.
TEST(DecodeCommand, SmallPassGivesTheHandComputedCsv) {
  TempDir dir;
  // The second dot matters: the CSV is named after the part before the first one, so
  // small.pass.kss gives small.csv and not small.pass.csv.
  const std::string log = dir.File("small.pass.kss");
  std::filesystem::copy_file(DataDir + "/small_pass.kss", log);
  const Outcome run = Decode({log});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir.File("small.csv")), ReadFile(DataDir + "/small_pass.expected.csv"));
  // The counts have to add up: 2 beacons and 4 rejected frames make the 6 read, and the reasons in
  // brackets sum to the 4.
  EXPECT_EQ(run.out, log +
                         ": 6 frames read, 2 beacons decoded, 4 rejected (1 another station, 1 SSID not 0, "
                         "1 too short, 1 cut short by the end of the file) -> " +
                         dir.File("small.csv") + "\n");
  EXPECT_EQ(run.err, "");
}

TEST(DecodeCommand, CommaSeparatorOnlyChangesTheDecimalPoint) {
  TempDir dir;
  const std::string csv = dir.File("out.csv");
  EXPECT_EQ(Decode({"-o", csv, DataDir + "/small_pass.kss"}, ',').status, 0);
  std::string expected = ReadFile(DataDir + "/small_pass.expected.csv");
  const auto body = expected.find("\r\n");
  // The replacement starts at the first line end, so the header must come out unchanged. Fields
  // are separated by ";", so a decimal comma cannot be taken for a field boundary.
  std::replace(expected.begin() + static_cast<std::ptrdiff_t>(body), expected.end(), '.', ',');
  EXPECT_EQ(ReadFile(csv), expected);
}

// The same beacons with and without timestamp frames before them: the CSV
// stays byte for byte the same unless --utc asks for the reception column.
TEST(DecodeCommand, TimestampFramesDateTheBeaconsUnderUtcOnly) {
  using framegen::Bytes;
  TempDir dir;
  Bytes plain, dated;
  const Bytes other = framegen::KissWrap(framegen::UiFrame({"APRS", 0}, {"N0CALL", 0}, Bytes(30, 0x41)));
  for (int i = 0; i < 3; ++i) {
    framegen::InfoField info{};
    info[7] = static_cast<std::uint8_t>(i);
    const Bytes beacon = framegen::KissWrap(framegen::BeaconFrame(info));
    // The middle beacon gets no timestamp frame, to show that the time of the first one is not
    // carried over to it. The other two are 20 seconds apart, since i is 0 and 2.
    if (i != 1) AppendTimestampFrame(dated, 1'797'208'496'789 + i * 10'000);
    framegen::Append(dated, beacon);
    framegen::Append(plain, beacon);
  }
  framegen::Append(dated, other);
  framegen::Append(plain, other);
  WriteFile(dir.File("plain.kss"), std::string(plain.begin(), plain.end()));
  WriteFile(dir.File("dated.kss"), std::string(dated.begin(), dated.end()));
  ASSERT_EQ(Decode({dir.File("plain.kss")}).status, 0);
  const Outcome run = Decode({"--verbose", dir.File("dated.kss")});
  ASSERT_EQ(run.status, 0);
  const std::string plainCsv = ReadFile(dir.File("plain.csv"));
  EXPECT_EQ(ReadFile(dir.File("dated.csv")), plainCsv);
  const std::string log = dir.File("dated.kss");
  // The offsets fit timestamp frames of 11 bytes and beacons of 95: the second timestamp starts at
  // 11 + 2 * 95 = 201 and the foreign frame at 201 + 11 + 95 = 307. Timestamps are counted apart,
  // so 3 beacons and 1 rejected frame make the 4 frames read.
  EXPECT_EQ(run.out, log + ": frame at byte 0: timestamp 2026-12-14T00:34:56.789Z\n" + log +
                         ": frame at byte 201: timestamp 2026-12-14T00:35:16.789Z\n" + log +
                         ": frame at byte 307: another station (N0CALL)\n" + log +
                         ": 4 frames read, 3 beacons decoded, 1 rejected (1 another station), 2 timestamps -> " +
                         dir.File("dated.csv") + "\n");

  ASSERT_EQ(Decode({"--utc", dir.File("dated.kss")}).status, 0);
  // The expected text is built from the plain CSV: the new column's title goes before the header,
  // then one field goes to the start of each beacon's line. The position is searched again after
  // every insertion because the text has grown; the undated beacon gets an empty field, just ";".
  std::string expected = "Received (UTC);" + plainCsv;
  const char* times[] = {"2026-12-14T00:34:56.789Z;", ";", "2026-12-14T00:35:16.789Z;"};
  std::size_t line = expected.find('\n') + 1;
  for (const char* time : times) {
    expected.insert(line, time);
    line = expected.find('\n', line) + 1;
  }
  EXPECT_EQ(ReadFile(dir.File("dated.csv")), expected);
}

TEST(DecodeCommand, VerboseNamesEveryRejectedFrameAndItsOffset) {
  TempDir dir;
  const Outcome run = Decode({"--verbose", "-o", dir.File("out.csv"), DataDir + "/small_pass.kss"}, '.');
  const std::string log = DataDir + "/small_pass.kss";
  // Everything before the summary is compared, so a line for either of the two good beacons would
  // fail the test too.
  EXPECT_EQ(run.out.substr(0, run.out.find(log + ": 6 frames")),
            log + ": frame at byte 7: another station (N0CALL)\n" + log +
                ": frame at byte 242: SSID not 0 (JQ1YGU-1)\n" + log + ": frame at byte 339: too short\n" + log +
                ": frame at byte 399: cut short by the end of the file\n");
}

TEST(DecodeCommand, StandardOutputTakesTheCsvAndTheReportMovesToStderr) {
  TempDir dir;
  const std::string out = dir.File("stdout");
  // Stands in for standard output, so that the CSV can be read back byte for byte and a report
  // mixed into it would show.
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const Outcome run = Decode({"-o", "-", DataDir + "/small_pass.kss"}, '.', fd);
  ::close(fd);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(out), ReadFile(DataDir + "/small_pass.expected.csv"));
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("2 beacons decoded"), std::string::npos);
}

TEST(DecodeCommand, FailuresAreReportedAndTheOtherLogsStillDone) {
  TempDir dir;
  const std::string good = dir.File("good.kss");
  std::filesystem::copy_file(DataDir + "/small_pass.kss", good);
  const std::string missing = dir.File("missing.kss");
  // The missing log comes first, so the good one is decoded only if the command goes on after a
  // failure. The status still has to be 1.
  const Outcome run = Decode({missing, good});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qelta-decode: cannot open log '" + missing + "': No such file or directory\n");
  EXPECT_EQ(ReadFile(dir.File("good.csv")), ReadFile(DataDir + "/small_pass.expected.csv"));
  // Neither an empty missing.csv nor a temporary file may be left behind.
  EXPECT_EQ(qelta::testing::Listing(dir.Path()), "good.csv good.kss ");
}

TEST(DecodeCommand, NeverOverwritesTheLogItself) {
  TempDir dir;
  // With this name the CSV's default path is the log's own path. Naming the log with -o leads to
  // the same clash, but the advice in the message differs, as renaming would not help there.
  const std::string log = dir.File("x.csv");
  std::filesystem::copy_file(DataDir + "/small_pass.kss", log);
  const Outcome run = Decode({log});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qelta-decode: '" + log +
                         "': the CSV file would replace the log itself; not written (rename the log or use -o)\n");
  EXPECT_EQ(ReadFile(log), ReadFile(DataDir + "/small_pass.kss"));
  const Outcome named = Decode({"-o", log, log});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "qelta-decode: '" + log +
                           "': the CSV file would replace the log itself; not written (give -o another file)\n");
  EXPECT_EQ(ReadFile(log), ReadFile(DataDir + "/small_pass.kss"));
}

TEST(DecodeCommand, UnwritableCsvKeepsTheEarlierGoodOne) {
  TempDir dir;
  const std::string log = dir.File("pass.kss");
  std::filesystem::copy_file(DataDir + "/small_pass.kss", log);
  // A folder at the CSV's path makes the write fail, and the listing then shows that no temporary
  // file stayed beside it.
  std::filesystem::create_directory(dir.File("pass.csv"));
  const Outcome intoFolder = Decode({log});
  EXPECT_EQ(intoFolder.status, 1);
  EXPECT_EQ(intoFolder.err, "qelta-decode: cannot write '" + dir.File("pass.csv") + "': Is a directory\n");
  EXPECT_EQ(qelta::testing::Listing(dir.Path()), "pass.csv pass.kss ");

  const Outcome missingFolder = Decode({"-o", dir.File("nowhere/pass.csv"), log});
  EXPECT_EQ(missingFolder.status, 1);
  EXPECT_EQ(missingFolder.err,
            "qelta-decode: cannot write '" + dir.File("nowhere/pass.csv") + "': No such file or directory\n");
}

// A full disk, played by the file-size limit, half way through the CSV.
TEST(DecodeCommand, FullDiskKeepsTheEarlierGoodCsv) {
  TempDir dir;
  const std::string log = dir.File("pass.kss");
  std::filesystem::copy_file(DataDir + "/small_pass.kss", log);
  ASSERT_EQ(Decode({log}).status, 0);
  const std::string good = ReadFile(dir.File("pass.csv"));
  Outcome run;
  // The limit of 1000 bytes must stay below the size of the CSV, or the second run would succeed
  // and test nothing. The system reports it as "File too large", hence the error text below.
  qelta::testing::WithFileSizeLimit(1000, [&] { run = Decode({log}); });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qelta-decode: cannot write '" + dir.File("pass.csv") + "': File too large\n");
  EXPECT_EQ(ReadFile(dir.File("pass.csv")), good);
  EXPECT_EQ(qelta::testing::Listing(dir.Path()), "pass.csv pass.kss ");
}

TEST(DecodeCommand, LogWithoutBeaconsGivesHeaderOnlyAndAWarning) {
  TempDir dir;
  const std::string log = dir.File("empty.kss");
  WriteFile(log, "");
  const Outcome run = Decode({log});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "qelta-decode: " + log + ": no beacon of JQ1YGU found\n");
  const std::string csv = ReadFile(dir.File("empty.csv"));
  // This alone would accept an empty CSV, since an empty text is a prefix of anything. The next
  // check rules that out: the first line end must be the last two bytes, which leaves exactly the
  // header line.
  EXPECT_EQ(csv, ReadFile(DataDir + "/small_pass.expected.csv").substr(0, csv.size()));
  EXPECT_EQ(csv.find("\r\n"), csv.size() - 2);
}

TEST(DecodeCommand, HelpVersionAndUsageErrors) {
  EXPECT_EQ(Decode({"--version"}).out, "qelta-decode 1.1\n");
  const Outcome help = Decode({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the very start, so this means "begins with" and leaves
  // the rest of the help text free to change.
  EXPECT_EQ(help.out.rfind("usage: qelta-decode [-o FILE] [--utc] [--verbose] LOG...\n", 0), 0u);
  // The naming rule as the command applies it: up to the first ".".
  EXPECT_NE(
      help.out.find("named after the log's file name\nup to its first . (pass.kss and pass.2009.kss give pass.csv)"),
      std::string::npos);
  const Outcome usage = Decode({"-q"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "qelta-decode: unknown option '-q'\n(qelta-decode --help shows the usage)\n");
}

}  // namespace
}  // namespace qelta::cli
