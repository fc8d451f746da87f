/*
 * Checks how an output name is derived from a log's name, and how a clash between the two is
 * noticed. DeriveOutputPath works on text alone, while IsSameFile also has to look at the disk.
 */
#include "export/output_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace qelta {
namespace {

TEST(OutputPath, CutsTheFileNameAtItsFirstDot) {
  // The folder part ends at the last slash or backslash, and the cut is made at the first dot
  // after it. A name that starts with a dot therefore keeps nothing before the new extension.
  const struct {
    const char* log;
    const char* csv;
  } cases[] = {
      {"pass.kss", "pass.csv"},
      {"/data/pass.2009.kss", "/data/pass.csv"},
      {"/data.d/logs/pass.kss", "/data.d/logs/pass.csv"},  // dots in folders do not count
      {"C:\\logs.old\\pass.kss", "C:\\logs.old\\pass.csv"},
      {"pass", "pass.csv"},  // no dot: append
      {"/data.d/pass", "/data.d/pass.csv"},
      {"pass.", "pass.csv"},
      {"/data/.hidden.kss", "/data/.csv"},
      {"x.csv", "x.csv"},  // the same as the log: the callers refuse it
  };
  for (const auto& c : cases) EXPECT_EQ(DeriveOutputPath(c.log, ".csv"), c.csv) << c.log;
  EXPECT_EQ(DeriveOutputPath("/data/pass.kss", ".tlm"), "/data/pass.tlm");
}

TEST(OutputPath, SameFileByTextOrByIdentity) {
  testing::TempDir dir;
  const std::string log = dir.File("x.csv");
  testing::WriteFile(log, "log");
  EXPECT_TRUE(IsSameFile(log, log));
  std::filesystem::create_symlink(log, dir.File("link.csv"));
  EXPECT_TRUE(IsSameFile(dir.File("link.csv"), log));
  // y.csv does not exist, which must give false and not an exception.
  EXPECT_FALSE(IsSameFile(log, dir.File("y.csv")));
}

}  // namespace
}  // namespace qelta
