// Archives made by each older version's own code (tests/data/archives:
// schemaN.sqlite and the exports that version's qelta-archive made of it):
// reading refuses them and leaves them byte for byte; the first writer
// upgrades them step by step, and the exports are the ones the older
// version made. Schema 1 was written by hand with the rows of schema 2, so
// it exports what schema 2 did; the values and receptions exports came
// only with schema 4, and every version's upgrade must give them too.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
  const fs::path fixture = folder / (name + ".sqlite");
  const std::string made = (folder / (version == 1 ? "schema2" : name)).string();
  const std::string latest = (folder / "schema4").string();
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } exports[] = {
      {{}, testing::ReadFile(made + ".export.csv")},
      {{"--utc"}, testing::ReadFile(made + ".export-utc.csv")},
      {{"--format", "values"}, testing::ReadFile(latest + ".export-values.csv")},
      {{"--receptions"}, testing::ReadFile(latest + ".export-receptions.csv")},
  };
  for (const auto& form : exports) ASSERT_FALSE(form.expected.empty()) << "fixture of schema " << version;

  const TempDir dir;
  const std::string db = dir.File("archive.sqlite");
  fs::copy_file(fixture, db);
  const std::string before = testing::ReadFile(db);
  const std::vector<std::string> exportArgs = {"--db", db, "export", "-o", dir.File("out.csv")};
  const RunResult refused = RunArchive(exportArgs);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("archive made by an older QELTA (schema " + std::to_string(version) + ")"),
            std::string::npos)
      << refused.err;
  EXPECT_TRUE(testing::ReadFile(db) == before) << "a read changed the archive";
  EXPECT_EQ(testing::Listing(dir.Path()), "archive.sqlite ");

  { archive::Archive upgraded(db); }
  for (const auto& form : exports) {
    std::vector<std::string> args = exportArgs;
    args.insert(args.end(), form.args.begin(), form.args.end());
    const RunResult exported = RunArchive(args);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(testing::ReadFile(dir.File("out.csv")), form.expected)
        << "export " << (form.args.empty() ? "" : form.args.front());
  }
}

INSTANTIATE_TEST_SUITE_P(Archive, UpgradeChain, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Schema" + std::to_string(info.param); });

}  // namespace
}  // namespace qelta::cli
