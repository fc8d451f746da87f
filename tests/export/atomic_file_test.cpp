/*
 * Drives AtomicFile and DescriptorSink against the real file system and reads back what is left
 * there. An AtomicFile takes its target when built, gathers text through Write and changes the
 * target in Commit; going out of scope without Commit must leave the old file alone. Failures are
 * compared as whole messages through ErrorOf, and directory listings show that no extra file stays
 * beside the target.
 */
#include "export/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "model/error.h"
#include "file_size_limit.h"
#include "temp_dir.h"

namespace qelta {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Only QeltaError is turned into text, so another exception type still fails the test. The "no
// error" result makes a missing failure show up in the comparison.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const QeltaError& e) {
    return e.what();
  }
  return "no error";
}

TEST(AtomicFile, CommitReplacesTheTargetWithPlainPermissions) {
  TempDir dir;
  const std::string target = dir.File("pass.csv");
  WriteFile(target, "old");
  // The mask belongs to the whole process, so it is fixed for the mode check and put back
  // afterwards: 0666 with 022 masked out gives 0644.
  const mode_t oldMask = ::umask(022);
  {
    AtomicFile file(target);
    file.Write("new ");
    file.Write("content");
    EXPECT_EQ(ReadFile(target), "old");  // nothing visible before the commit
    file.Commit();
  }
  ::umask(oldMask);
  EXPECT_EQ(ReadFile(target), "new content");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(testing::Listing(dir.Path()), "pass.csv ");
}

TEST(AtomicFile, WithoutCommitTheOldFileStays) {
  TempDir dir;
  const std::string target = dir.File("pass.csv");
  WriteFile(target, "good");
  {
    AtomicFile file(target);
    file.Write("half");
  }
  EXPECT_EQ(ReadFile(target), "good");
  EXPECT_EQ(testing::Listing(dir.Path()), "pass.csv ");
}

TEST(AtomicFile, DevicesAreWrittenInPlaceNotReplaced) {
  {
    AtomicFile file("/dev/null");
    file.Write("discarded");
    file.Commit();
  }
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(testing::Listing("/dev").find("null.tmp"), std::string::npos);
}

TEST(AtomicFile, LinksAndModesOfTheOldFileSurvive) {
  TempDir dir;
  const std::string real = dir.File("real.csv");
  WriteFile(real, "old");
  ::chmod(real.c_str(), 0600);
  std::filesystem::create_symlink(real, dir.File("link.csv"));
  {
    // Renaming a new file onto this path would replace the link itself, so the write has to reach
    // real.csv. Mode 0600 differs from the 0644 a new file gets above, which shows that the old
    // mode was kept.
    AtomicFile file(dir.File("link.csv"));
    file.Write("new");
    file.Commit();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.csv")));
  EXPECT_EQ(ReadFile(real), "new");
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FailuresNameTheTargetAndLeaveNothingBehind) {
  TempDir dir;
  const std::string missingFolder = dir.File("no-such-folder/pass.csv");
  EXPECT_EQ(ErrorOf([&] { AtomicFile file(missingFolder); }),
            "cannot write '" + missingFolder + "': No such file or directory");

  const std::string folder = dir.File("pass.csv");
  std::filesystem::create_directory(folder);
  // Told before anything is written: a folder can never be replaced.
  EXPECT_EQ(ErrorOf([&] { AtomicFile file(folder); }), "cannot write '" + folder + "': Is a directory");
  EXPECT_EQ(testing::Listing(dir.Path()), "pass.csv ");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(AtomicFile, ReadOnlyFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  TempDir dir;
  // Read and search rights remain, so the folder can be looked through, but no file can be created
  // in it.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string target = dir.File("pass.csv");
  EXPECT_EQ(ErrorOf([&] { AtomicFile file(target); }), "cannot write '" + target + "': Permission denied");
}

// A full disk, played by the file-size limit: the write fails half way and
// the earlier good file must survive whole.
TEST(AtomicFile, FullDiskKeepsTheEarlierFile) {
  TempDir dir;
  const std::string target = dir.File("pass.csv");
  WriteFile(target, "good");
  std::string error;
  testing::WithFileSizeLimit(4096, [&] {
    error = ErrorOf([&] {
      AtomicFile file(target);
      // 10000 bytes cannot fit under the 4096-byte limit. Write and Commit both stand inside
      // ErrorOf, so the error is caught whichever of them reports it.
      file.Write(std::string(10000, 'x'));
      file.Commit();
    });
  });
  EXPECT_EQ(error, "cannot write '" + target + "': File too large");
  EXPECT_EQ(ReadFile(target), "good");
  EXPECT_EQ(testing::Listing(dir.Path()), "pass.csv ");
}

TEST(DescriptorSink, WriteErrorsAreReported) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  DescriptorSink sink(fd, "standard output");
  EXPECT_EQ(ErrorOf([&] { sink.Write("x"); }), "cannot write 'standard output': No space left on device");
  ::close(fd);
  // The number now names no open file. Nothing may open one between the close and this write, or
  // the number could be handed out again.
  DescriptorSink closed(fd, "standard output");
  EXPECT_EQ(ErrorOf([&] { closed.Write("x"); }), "cannot write 'standard output': Bad file descriptor");
}

}  // namespace
}  // namespace qelta
