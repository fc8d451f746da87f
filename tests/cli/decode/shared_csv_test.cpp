// Logs named alike up to the first "." share one CSV name. In one run the
// first of them writes it; a later one naming the same file, however its
// path is spelled, is refused and the others are still decoded.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "cli/decode/decode_command.h"
#include "decode_run.h"
#include "temp_dir.h"

namespace qelta::cli {
namespace {

using qelta::testing::ReadFile;
using qelta::testing::TempDir;
using qelta::testing::WriteFile;

const std::string DataDir = QELTA_TEST_DATA_DIR;

// Runs the test in the folder, so that relative spellings ("./x", "x") are
// exercised as a user types them; the earlier working folder comes back.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& dir) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingFolder() { std::filesystem::current_path(m_previous); }

 private:
  std::filesystem::path m_previous;
};

std::string Refusal(const std::string& refused, const std::string& writer) {
  return "qelta-decode: '" + refused + "': the CSV file " + refused.substr(0, refused.find_last_of('/') + 1) +
         "a.csv would replace the one written from '" + writer +
         "' in this run; not written (rename the log or decode it on its own)\n";
}

struct SharedCsvCase {
  const char* name;
  std::vector<std::string> logs;
  std::vector<std::pair<int, int>> refused;  // (log refused, log whose CSV it would replace)
  bool fromPass;                             // real/a.csv holds small_pass's beacons, else none
};

// In the folder: real/a.1.kss (small_pass, two beacons), real/a.2.kss
// (empty), real/b.kss, and link -> real.
const SharedCsvCase SharedCsvCases[] = {
    {"TwoLogsOneName", {"real/a.1.kss", "real/a.2.kss"}, {{1, 0}}, true},
    {"FirstInTheRunWrites", {"real/a.2.kss", "real/a.1.kss"}, {{1, 0}}, false},
    {"DotSlashSpelling", {"./real/a.1.kss", "real/a.2.kss"}, {{1, 0}}, true},
    {"DotDotAndDoubledSlash", {"real/a.1.kss", "link/../real//a.2.kss"}, {{1, 0}}, true},
    {"SymlinkedFolder", {"real/a.1.kss", "link/a.2.kss"}, {{1, 0}}, true},
    {"OthersStillDone", {"real/a.1.kss", "real/b.kss", "real/a.2.kss", "link/a.1.kss"}, {{2, 0}, {3, 0}}, true},
    {"SameLogTwice", {"real/a.1.kss", "real/a.1.kss"}, {{1, 0}}, true},
    {"DifferentNamesBothWritten", {"real/b.kss", "real/a.2.kss"}, {}, false},
};

void PrintTo(const SharedCsvCase& c, std::ostream* os) { *os << c.name; }

class SharedCsv : public ::testing::TestWithParam<SharedCsvCase> {};

TEST_P(SharedCsv, FirstLogKeepsTheCsvAndLaterOnesAreRefused) {
  const SharedCsvCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  std::filesystem::copy_file(DataDir + "/small_pass.kss", dir.File("real/a.1.kss"));
  WriteFile(dir.File("real/a.2.kss"), "");
  std::filesystem::copy_file(DataDir + "/small_pass.kss", dir.File("real/b.kss"));
  std::filesystem::create_directory_symlink("real", dir.File("link"));
  WorkingFolder inDir(dir.Path());

  const std::vector<std::string>& logs = c.logs;
  const Outcome run = Decode(logs);
  std::string expectedErr;
  for (std::size_t i = 0, next = 0; i < logs.size(); ++i) {
    if (next < c.refused.size() && c.refused[next].first == static_cast<int>(i)) {
      expectedErr += Refusal(logs[i], logs[static_cast<std::size_t>(c.refused[next++].second)]);
    } else if (logs[i].ends_with("a.2.kss")) {
      expectedErr += "qelta-decode: " + logs[i] + ": no beacon of JQ1YGU found\n";
    }
  }
  EXPECT_EQ(run.err, expectedErr);
  EXPECT_EQ(run.status, c.refused.empty() ? 0 : 1);
  const std::string expected = ReadFile(DataDir + "/small_pass.expected.csv");
  const std::string csv = ReadFile(dir.File("real/a.csv"));
  EXPECT_EQ(csv, c.fromPass ? expected : expected.substr(0, expected.find("\r\n") + 2));
  // One summary line for each log written, none for a refused one.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'),
            static_cast<std::ptrdiff_t>(logs.size() - c.refused.size()));
  EXPECT_EQ(
      qelta::testing::Listing(dir.File("real")),
      std::string("a.1.kss a.2.kss a.csv ") + (run.out.find("b.kss") != std::string::npos ? "b.csv " : "") + "b.kss ");
}

INSTANTIATE_TEST_SUITE_P(DecodeCommand, SharedCsv, ::testing::ValuesIn(SharedCsvCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a CSV actually written holds its name: a log that failed before
// writing leaves it to the next log of the same name.
TEST(DecodeCommand, FailedLogLeavesTheCsvNameToTheNext) {
  TempDir dir;
  std::filesystem::copy_file(DataDir + "/small_pass.kss", dir.File("a.2.kss"));
  const Outcome run = Decode({dir.File("a.1.kss"), dir.File("a.2.kss")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qelta-decode: cannot open log '" + dir.File("a.1.kss") + "': No such file or directory\n");
  EXPECT_EQ(ReadFile(dir.File("a.csv")), ReadFile(DataDir + "/small_pass.expected.csv"));
}

// An absolute and a relative spelling of the same CSV, and a CSV that is
// there from an earlier run: only a CSV of this run holds its name.
TEST(DecodeCommand, AbsoluteAndRelativeSpellingsAreOneCsv) {
  TempDir dir;
  std::filesystem::copy_file(DataDir + "/small_pass.kss", dir.File("a.1.kss"));
  std::filesystem::copy_file(DataDir + "/small_pass.kss", dir.File("a.2.kss"));
  WorkingFolder inDir(dir.Path());
  ASSERT_EQ(Decode({"a.1.kss"}).status, 0);  // a.csv from an earlier run is simply replaced
  const Outcome run = Decode({dir.File("a.1.kss"), "a.2.kss"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qelta-decode: 'a.2.kss': the CSV file a.csv would replace the one written from '" +
                         dir.File("a.1.kss") + "' in this run; not written (rename the log or decode it on its own)\n");
}

}  // namespace
}  // namespace qelta::cli
