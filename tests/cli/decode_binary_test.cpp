// Runs the real qelta-decode process: its environment decides the decimal
// separator, and its exit status and streams are what scripts see.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
