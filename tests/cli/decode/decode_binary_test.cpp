// Runs the real qelta-decode process: its environment decides the decimal
// separator, and its exit status and streams are what scripts see.
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "decode_process.h"
#include "temp_dir.h"

namespace {

using qelta::testing::Process;
using qelta::testing::ReadFile;
using qelta::testing::RunDecode;
using qelta::testing::Stdout;
using qelta::testing::TempDir;

const std::string DataDir = QELTA_TEST_DATA_DIR;

TEST(DecodeBinary, DecimalSeparatorFollowsTheLocaleVariables) {
  const struct {
    std::vector<std::string> env;
    const char* field;  // channel 11 of the first beacon
  } cases[] = {
      {{}, "26.14;"},
      {{"LANG=de_DE.UTF-8"}, "26,14;"},
      {{"LANG=en_US.UTF-8"}, "26.14;"},
      {{"LANG=en_US.UTF-8", "LC_NUMERIC=fr_FR.UTF-8"}, "26,14;"},
      {{"LANG=de_DE.UTF-8", "LC_NUMERIC=de_DE.UTF-8", "LC_ALL=C"}, "26.14;"},
      {{"LC_ALL=de_DE"}, "26,14;"},
      {{"LC_ALL=", "LANG=de_DE.UTF-8"}, "26,14;"},  // empty counts as unset
      {{"LANG=de_CH.UTF-8"}, "26.14;"},             // looked up, not assumed from the language
      {{"LANG=en_ZA.UTF-8"}, "26,14;"},
      {{"LC_ALL=POSIX", "LANG=de_DE.UTF-8"}, "26.14;"},
      {{"LANG=C.UTF-8"}, "26.14;"},
  };
  for (const auto& c : cases) {
    const Process p = RunDecode({"-o", "-", DataDir + "/small_pass.kss"}, {c.env});
    EXPECT_EQ(p.status, 0);
    const auto line = p.out.substr(p.out.find("\r\n") + 2);
    EXPECT_NE(line.find(c.field), std::string::npos) << (c.env.empty() ? "" : c.env.back());
    // No grouping: 43981 stays one number.
    EXPECT_NE(line.find(std::string("43981") + c.field[2]), std::string::npos);
  }
}

// A copy of the program without the locale module beside it still decodes,
// with "." and a warning; under the C locale it never needs the module.
TEST(DecodeBinary, WithoutItsLocaleModule) {
  TempDir dir;
  const std::string program = dir.Path() / "qelta-decode";
  {
    std::ifstream in(QELTA_DECODE_BINARY, std::ios::binary);
    std::ofstream out(program, std::ios::binary);
    out << in.rdbuf();
  }
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  const std::string log = DataDir + "/small_pass.kss";

  const Process p = RunDecode({"-o", "-", log}, {{"LANG=de_DE.UTF-8"}}, program);
  EXPECT_EQ(p.status, 0);
  EXPECT_NE(p.out.find("26.14;"), std::string::npos);
  EXPECT_EQ(p.err.rfind("qelta-decode: cannot load the locale data for 'de_DE.UTF-8' (", 0), 0u) << p.err;
  EXPECT_NE(p.err.find("); writing '.' as the decimal separator\n"), std::string::npos) << p.err;

  const Process c = RunDecode({"-o", "-", log}, {{"LANG=C.UTF-8"}}, program);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err.find("locale"), std::string::npos) << c.err;
}

TEST(DecodeBinary, ExitStatusAndStreams) {
  const Process usage = RunDecode({});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.rfind("qelta-decode: no log file given\n", 0), 0u);

  const Process missing = RunDecode({"/nonexistent/pass.kss"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "qelta-decode: cannot open log '/nonexistent/pass.kss': No such file or directory\n");
  EXPECT_EQ(missing.out, "");

  // The CSV cannot reach a closed or full standard output.
  for (const Stdout mode : {Stdout::Closed, Stdout::Full}) {
    const Process p = RunDecode({"-o", "-", DataDir + "/small_pass.kss"}, {{}, mode});
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find("cannot write 'standard output'"), std::string::npos) << p.err;
  }
  // Nor the report.
  TempDir dir;
  const Process report = RunDecode({"-o", dir.File("x.csv"), DataDir + "/small_pass.kss"}, {{}, Stdout::Full});
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err, "qelta-decode: cannot write the report to standard output\n");
}

// A stop while a log is being decoded: the CSV it was writing goes, an
// earlier CSV of that log stays, and the program says so and ends by the
// signal. The log is a pipe, so that the decode is still under way.
TEST(DecodeBinary, AStopMidwayLeavesNoHalfWrittenCsv) {
  TempDir dir;
  const std::string log = dir.File("pass.kss");
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  qelta::testing::WriteFile(dir.File("pass.csv"), "earlier\n");
  qelta::testing::RunningDecode decode({log});
  const int tnc = ::open(log.c_str(), O_WRONLY);  // meets the decode's open
  ASSERT_GE(tnc, 0);
  const std::string half = ReadFile(DataDir + "/small_pass.kss").substr(0, 1000);
  ASSERT_EQ(::write(tnc, half.data(), half.size()), static_cast<ssize_t>(half.size()));
  const auto unfinished = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      if (entry.path().filename().string().starts_with("pass.csv.tmp-")) return true;
    }
    return false;
  };
  for (int i = 0; i < 2000 && !unfinished(); ++i) ::usleep(10'000);
  ASSERT_TRUE(unfinished());
  // SIGTERM: a shell may start a program with SIGINT ignored.
  const Process stopped = decode.Stop(SIGTERM);
  ::close(tnc);
  EXPECT_EQ(stopped.status, 128 + SIGTERM);
  EXPECT_EQ(stopped.err, "qelta-decode: stopped; unfinished files removed\n");
  EXPECT_FALSE(unfinished());
  EXPECT_EQ(ReadFile(dir.File("pass.csv")), "earlier\n");
}

}  // namespace
