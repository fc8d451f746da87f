// A CSV has one writer: a live session's growing CSV is neither emptied by
// a second session nor replaced by a load while the first one writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "export/atomic_file.h"
#include "export/csv_appender.h"
#include "export/csv_writer.h"
#include "model/error.h"
#include "temp_dir.h"

namespace qelta {
namespace {

using testing::Listing;
using testing::ReadFile;
using testing::TempDir;

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const QeltaError& error) {
    return error.what();
  }
  return "";
}

TEST(WriterLock, AGrowingCsvHasNoOtherWriterUntilItIsClosed) {
  TempDir dir;
  const std::string path = dir.File("pass.csv");
  auto live = std::make_unique<CsvAppender>(path, '.', false);
  live->Append(TelemetryRecord{}, std::nullopt);
  live->Flush();
  const std::string grown = ReadFile(path);
  ASSERT_GT(grown.size(), CsvHeaderLine().size());

  EXPECT_THROW(CsvAppender(path, '.', true), CsvHeld);  // a second session
  const std::string refused =
      "cannot replace '" + path + "': another QELTA is writing it (a live recording or a followed log)";
  EXPECT_EQ(ErrorOf([&] { AtomicFile load(path); }), refused);
  EXPECT_EQ(ReadFile(path), grown);

  live->Close();
  AtomicFile load(path);
  load.Write("replaced");
  load.Commit();
  EXPECT_EQ(ReadFile(path), "replaced");
  EXPECT_EQ(Listing(dir.Path()), "pass.csv ");
}

// A live writer that made the file while a load was writing its
// replacement keeps it; the load's temporary file goes.
TEST(WriterLock, ALoadDoesNotReplaceACsvALiveWriterMadeMeanwhile) {
  TempDir dir;
  const std::string path = dir.File("pass.csv");
  AtomicFile load(path);
  load.Write("loaded");
  CsvAppender live(path, '.', false);
  EXPECT_EQ(ErrorOf([&] { load.Commit(); }).rfind("cannot replace '" + path + "'", 0), 0u);
  EXPECT_EQ(ReadFile(path), CsvHeaderLine());
  EXPECT_EQ(Listing(dir.Path()), "pass.csv ");
}

}  // namespace
}  // namespace qelta
