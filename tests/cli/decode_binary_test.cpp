// Runs the real qelta-decode process: its environment decides the decimal
// separator, and its exit status and streams are what scripts see.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

using qelta::testing::ReadFile;
using qelta::testing::TempDir;

const std::string DataDir = QELTA_TEST_DATA_DIR;

struct Process {
  int status = -1;
  std::string out, err;
};

// Runs qelta-decode with exactly the given environment; stdoutMode "file"
// captures standard output, "closed" closes it, "full" points it at /dev/full.
Process RunDecode(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::string& stdoutMode = "file") {
  TempDir dir;
  const std::string outPath = dir.File("out"), errPath = dir.File("err");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    if (stdoutMode == "closed") {
      ::close(1);
    } else {
      const int out = ::open(stdoutMode == "full" ? "/dev/full" : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
    }
    std::vector<char*> argv{const_cast<char*>(QELTA_DECODE_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(outPath), ReadFile(errPath)};
}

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
    const Process p = RunDecode({"-o", "-", DataDir + "/small_pass.kss"}, c.env);
    EXPECT_EQ(p.status, 0);
    const auto line = p.out.substr(p.out.find("\r\n") + 2);
    EXPECT_NE(line.find(c.field), std::string::npos) << (c.env.empty() ? "" : c.env.back());
    // No grouping: 43981 stays one number.
    EXPECT_NE(line.find(std::string("43981") + c.field[2]), std::string::npos);
  }
}

TEST(DecodeBinary, ExitStatusAndStreams) {
  const Process usage = RunDecode({}, {});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.rfind("qelta-decode: no log file given\n", 0), 0u);

  const Process missing = RunDecode({"/nonexistent/pass.kss"}, {});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "qelta-decode: cannot open log '/nonexistent/pass.kss': No such file or directory\n");
  EXPECT_EQ(missing.out, "");

  // The CSV cannot reach a closed or full standard output.
  for (const char* mode : {"closed", "full"}) {
    const Process p = RunDecode({"-o", "-", DataDir + "/small_pass.kss"}, {}, mode);
    EXPECT_EQ(p.status, 1) << mode;
    EXPECT_NE(p.err.find("cannot write 'standard output'"), std::string::npos) << mode << ": " << p.err;
  }
  // Nor the report.
  TempDir dir;
  const Process report = RunDecode({"-o", dir.File("x.csv"), DataDir + "/small_pass.kss"}, {}, "full");
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err, "qelta-decode: cannot write the report to standard output\n");
}

}  // namespace
