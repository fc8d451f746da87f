// Bad input for the real qelta-decode process: for each case the exact exit
// status, streams and folder contents afterwards, and that the good CSV an
// earlier run left beside the log is never replaced by a broken one.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "bad_files.h"
#include "decode_process.h"
#include "temp_dir.h"

namespace {

using qelta::testing::CannotDropRootAccess;
using qelta::testing::ExpandPaths;
using qelta::testing::Listing;
using qelta::testing::MakeSparse;
using qelta::testing::Process;
using qelta::testing::RandomBytes;
using qelta::testing::ReadFile;
using qelta::testing::RunDecode;
using qelta::testing::Stdout;
using qelta::testing::TempDir;
using qelta::testing::TwoHundredMegabytes;
using qelta::testing::WriteFile;

const std::string DataDir = QELTA_TEST_DATA_DIR;
// Whole-text match where "*" stands for any run of characters.
bool Matches(std::string_view pattern, std::string_view text) {
  const auto star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == text;
  if (text.substr(0, star) != pattern.substr(0, star)) return false;
  for (std::size_t at = star; at <= text.size(); ++at) {
    if (Matches(pattern.substr(star + 1), text.substr(at))) return true;
  }
  return false;
}

// What is left where the CSV goes.
enum class CsvAfter { Earlier, HeaderOnly, Decoded };

struct BadInput {
  const char* name;
  const char* log;  // relative to a fresh folder; the CSV goes beside it
  // Replaces the good log of the earlier run by the bad input.
  void (*makeBadLog)(const std::string& log);
  bool permissions = false;  // relies on file permissions
  bool closeStdout = false;
  int status = 0;
  const char* out = "";  // {log}, {csv} and "*" as in Matches
  const char* err = "";
  CsvAfter csv = CsvAfter::Earlier;
  const char* listing = "";  // of the CSV's folder
};

const char* const NoBeacon = "qelta-decode: {log}: no beacon of JQ1YGU found\n";
const char* const NothingRead = "{log}: 0 frames read, 0 beacons decoded, 0 rejected -> {csv}\n";

void CopyGoodLog(const std::string& log) {
  std::filesystem::copy_file(DataDir + "/small_pass.kss", log, std::filesystem::copy_options::overwrite_existing);
}

// A log named x.csv, an output file that is a folder and a full disk are
// pinned in decode_command_test.cpp.
const BadInput Cases[] = {
    {.name = "MissingLog",
     .log = "pass.kss",
     .makeBadLog = [](const std::string&) {},
     .status = 1,
     .err = "qelta-decode: cannot open log '{log}': No such file or directory\n",
     .listing = "pass.csv "},
    {.name = "LogIsAFolder",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { std::filesystem::create_directory(log); },
     .status = 1,
     .err = "qelta-decode: cannot read log '{log}': it is a directory\n",
     .listing = "pass.csv pass.kss "},
    {.name = "LogWithoutReadPermission",
     .log = "pass.kss",
     .makeBadLog =
         [](const std::string& log) {
           CopyGoodLog(log);
           std::filesystem::permissions(log, std::filesystem::perms::none);
         },
     .permissions = true,
     .status = 1,
     .err = "qelta-decode: cannot open log '{log}': Permission denied\n",
     .listing = "pass.csv pass.kss "},
    {.name = "EmptyLog",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { WriteFile(log, ""); },
     .out = NothingRead,
     .err = NoBeacon,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    {.name = "RandomBytes",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { WriteFile(log, RandomBytes()); },
     .out = "{log}: * frames read, 0 beacons decoded, * rejected (*) -> {csv}\n",
     .err = NoBeacon,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    {.name = "OnlyFends",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { WriteFile(log, std::string(4096, '\xC0')); },
     .out = NothingRead,
     .err = NoBeacon,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    {.name = "TwoHundredMegabytesWithoutFend",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { ASSERT_TRUE(MakeSparse(log, "", TwoHundredMegabytes)); },
     .out = NothingRead,
     .err = NoBeacon,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    // One frame that never ends: the reader must hold at most a frame's worth.
    {.name = "TwoHundredMegabytesAfterOneFend",
     .log = "pass.kss",
     .makeBadLog = [](const std::string& log) { ASSERT_TRUE(MakeSparse(log, "\xC0", TwoHundredMegabytes)); },
     .out = "{log}: 1 frames read, 0 beacons decoded, 1 rejected (1 cut short by the end of the file) -> {csv}\n",
     .err = NoBeacon,
     .csv = CsvAfter::HeaderOnly,
     .listing = "pass.csv pass.kss "},
    {.name = "ReadOnlyOutputFolder",
     .log = "ro/pass.kss",
     .makeBadLog =
         [](const std::string& log) {
           CopyGoodLog(log);
           std::filesystem::permissions(std::filesystem::path(log).parent_path(),
                                        std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         },
     .permissions = true,
     .status = 1,
     .err = "qelta-decode: cannot write '{csv}': Permission denied\n",
     .listing = "pass.csv pass.kss "},
    // The CSV is complete; only the report is lost, which the status tells.
    {.name = "StandardOutputClosed",
     .log = "pass.kss",
     .makeBadLog = CopyGoodLog,
     .closeStdout = true,
     .status = 1,
     .err = "qelta-decode: cannot write the report to standard output\n",
     .csv = CsvAfter::Decoded,
     .listing = "pass.csv pass.kss "},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, ExactOutcomeAndTheEarlierCsvIsNeverBroken) {
  const BadInput& c = GetParam();
  TempDir dir;
  const std::string log = dir.File(c.log);
  const std::string csv = (std::filesystem::path(log).parent_path() / "pass.csv").string();
  std::filesystem::create_directories(std::filesystem::path(log).parent_path());

  // An earlier run over a good log at the same path left a good CSV.
  std::filesystem::copy_file(DataDir + "/small_pass.kss", log);
  ASSERT_EQ(RunDecode({log}, {{"LC_ALL=C"}}).status, 0);
  std::filesystem::remove(log);
  const std::string decoded = ReadFile(DataDir + "/small_pass.expected.csv");
  ASSERT_EQ(ReadFile(csv), decoded);
  // Cut to its first beacon, so that keeping it and writing it anew differ.
  const std::string earlier = decoded.substr(0, decoded.rfind("\r\n", decoded.size() - 3) + 2);
  WriteFile(csv, earlier);

  c.makeBadLog(log);
  const Process run =
      RunDecode({log}, {{"LC_ALL=C"}, c.closeStdout ? Stdout::Closed : Stdout::Captured, c.permissions});
  std::filesystem::permissions(std::filesystem::path(csv).parent_path(), std::filesystem::perms::owner_all);
  if (run.status == CannotDropRootAccess) GTEST_SKIP() << "root that cannot give up its access to every file";

  EXPECT_EQ(run.status, c.status);
  EXPECT_PRED2(Matches, ExpandPaths(c.out, log, csv), run.out);
  EXPECT_EQ(run.err, ExpandPaths(c.err, log, csv));
  const std::string header = decoded.substr(0, decoded.find("\r\n") + 2);
  const std::string expectedCsv = c.csv == CsvAfter::Earlier      ? earlier
                                  : c.csv == CsvAfter::HeaderOnly ? header
                                                                  : decoded;
  EXPECT_EQ(ReadFile(csv), expectedCsv);
  EXPECT_EQ(Listing(std::filesystem::path(csv).parent_path()), c.listing);
}

INSTANTIATE_TEST_SUITE_P(DecodeBinary, BadInputTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
