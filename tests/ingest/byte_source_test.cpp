#include "ingest/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "temp_dir.h"

namespace qelta {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The file's modification time set to a second of its own, so that a
// change made within the clock's tick still shows.
void Touch(const std::string& path, long second) {
  const timespec times[2] = {{second, 0}, {second, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// What happens to a log while it is read: a log being recorded grows, which
// leaves what was read a whole earlier version; cut shorter or written over
// in place, it does not.
TEST(LogFile, ToldWhenRewrittenWhileRead) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    bool rewritten;
  };
  const Case cases[] = {
      {"untouched", [](const std::string&) {}, false},
      {"grown at its end",
       [](const std::string& p) {
         std::ofstream(p, std::ios::app) << "more frames";
         Touch(p, 2000);
       },
       false},
      {"cut shorter", [](const std::string& p) { std::filesystem::resize_file(p, 4); }, true},
      {"emptied and filled again, shorter",
       [](const std::string& p) {
         WriteFile(p, "other");
         Touch(p, 2000);
       },
       true},
      {"written over at the same length",
       [](const std::string& p) {
         WriteFile(p, "0123456789");
         Touch(p, 2000);
       },
       true},
      {"replaced by another file",
       [](const std::string& p) {
         WriteFile(p + ".new", "x");
         std::filesystem::rename(p + ".new", p);
       },
       false},  // the open file is still the one read, whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("pass.kss");
    WriteFile(path, "abcdefghij");
    Touch(path, 1000);
    const LogFile log(path);
    c.change(path);
    EXPECT_EQ(log.RewrittenSinceOpened(), c.rewritten);
  }
}

}  // namespace
}  // namespace qelta
