#include "export/unfinished_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "export/atomic_file.h"
#include "temp_dir.h"

namespace qelta {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> FilesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A program stopped by each signal half-way through a file: the file it
// finished stays, the one it was writing goes with its temporary file, the
// earlier file at that name stays as it was, the stop is said, and the
// signal still ends the program.
TEST(UnfinishedFiles, AStopBySignalRemovesWhatWasBeingWritten) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    WriteFile(dir.File("b.csv"), "earlier");
    const std::string err = dir.File("err.txt");
    const pid_t child = ::fork();
    if (child == 0) {
      const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, STDERR_FILENO);
      ::signal(signal, SIG_DFL);  // as in a foreground program, whatever ran the tests
      RemoveUnfinishedFilesOnStop("qelta-test");
      AtomicFile done(dir.File("a.csv"));
      done.Write("whole\n");
      done.Commit();
      AtomicFile unfinished(dir.File("b.csv"));
      unfinished.Write("half a li");
      ::raise(signal);
      ::_exit(0);  // not reached: the signal ends the program
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"a.csv", "b.csv", "err.txt"}));
    EXPECT_EQ(ReadFile(dir.File("a.csv")), "whole\n");
    EXPECT_EQ(ReadFile(dir.File("b.csv")), "earlier");
    EXPECT_EQ(ReadFile(err), "qelta-test: stopped; unfinished files removed\n");
  }
}

// Without the request, and for a signal ignored from the start, nothing
// changes: the program goes on or dies as it always did.
TEST(UnfinishedFiles, AnIgnoredSignalStaysIgnored) {
  TempDir dir;
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);
    RemoveUnfinishedFilesOnStop("qelta-test");
    AtomicFile file(dir.File("c.csv"));
    file.Write("all of it\n");
    ::raise(SIGHUP);
    file.Commit();
    ::_exit(7);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(ReadFile(dir.File("c.csv")), "all of it\n");
}

}  // namespace
}  // namespace qelta
