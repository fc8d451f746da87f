// Archives made by each older version's own code (tests/data/archives:
// schemaN.sqlite and the export that version's qelta-archive made of it,
// schemaN.csv): reading refuses them and leaves them byte for byte; the
// first writer upgrades them step by step, and the export is the one the
// older version made. A version without its fixture is skipped.

#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive.h"
#include "archive_fixtures.h"
#include "archive_run.h"

namespace qelta::cli {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class UpgradeChain : public ::testing::TestWithParam<int> {};

TEST_P(UpgradeChain, AnArchiveOfThatVersionGivesTheExportItMade) {
  const int version = GetParam();
  const fs::path folder = fs::path(QELTA_TEST_DATA_DIR) / "archives";
  const std::string name = "schema" + std::to_string(version);
  const fs::path fixture = folder / (name + ".sqlite"), made = folder / (name + ".csv");
  if (!fs::exists(fixture) || !fs::exists(made)) GTEST_SKIP() << "no fixture archive of schema " << version;
  const std::string expected = testing::ReadFile(made.string());
  // The export was made with --utc when it leads with the time column.
  const bool utc = expected.starts_with("Received (UTC)");

  const TempDir dir;
  const std::string db = dir.File("archive.sqlite");
  fs::copy_file(fixture, db);
  const std::string before = testing::ReadFile(db);
  std::vector<std::string> exportArgs = {"--db", db, "export", "-o", dir.File("out.csv")};
  if (utc) exportArgs.emplace_back("--utc");
  const RunResult refused = RunArchive(exportArgs);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("archive made by an older QELTA (schema " + std::to_string(version) + ")"),
            std::string::npos)
      << refused.err;
  EXPECT_TRUE(testing::ReadFile(db) == before) << "a read changed the archive";
  EXPECT_EQ(testing::Listing(dir.Path()), "archive.sqlite ");

  { archive::Archive upgraded(db); }
  const RunResult exported = RunArchive(exportArgs);
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(testing::ReadFile(dir.File("out.csv")), expected);
}

INSTANTIATE_TEST_SUITE_P(Archive, UpgradeChain, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Schema" + std::to_string(info.param); });

}  // namespace
}  // namespace qelta::cli
