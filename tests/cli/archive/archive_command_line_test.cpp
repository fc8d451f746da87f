#include "cli/archive/archive_command_line.h"

#include <gtest/gtest.h>

namespace qelta::cli {
namespace {

using Action = ArchiveCommandLine::Action;

struct Case {
  std::vector<std::string> args;
  Action action;
  std::string db;
  std::vector<std::string> files;
  std::string output;
  bool utc;
  std::string error;
};

TEST(ParseArchiveCommandLine, Table) {
  const Case cases[] = {
      {{"add", "a.kss", "b.kss"}, Action::Add, "", {"a.kss", "b.kss"}, "", false, ""},
      {{"--db", "x.sqlite", "add", "a.kss"}, Action::Add, "x.sqlite", {"a.kss"}, "", false, ""},
      {{"add", "--db=x.sqlite", "a.kss"}, Action::Add, "x.sqlite", {"a.kss"}, "", false, ""},
      {{"add", "--", "--db", "-"}, Action::Add, "", {"--db", "-"}, "", false, ""},
      {{"import-satnogs", "net.txt"}, Action::ImportSatnogs, "", {"net.txt"}, "", false, ""},
      {{"export"}, Action::Export, "", {}, "", false, ""},
      {{"export", "-o", "all.csv", "--utc"}, Action::Export, "", {}, "all.csv", true, ""},
      {{"export", "-oall.csv"}, Action::Export, "", {}, "all.csv", false, ""},
      {{"export", "--output=-"}, Action::Export, "", {}, "-", false, ""},
      {{"stats", "--db", "x"}, Action::Stats, "x", {}, "", false, ""},
      {{"add", "-h"}, Action::Help, "", {}, "", false, ""},
      {{"--version"}, Action::Version, "", {}, "", false, ""},
      {{}, Action::UsageError, "", {}, "", false, "no command given (add, import-satnogs, export or stats)"},
      {{"--db", "x"}, Action::UsageError, "", {}, "", false, "no command given (add, import-satnogs, export or stats)"},
      {{"delete"}, Action::UsageError, "", {}, "", false, "unknown command 'delete'"},
      {{"add"}, Action::UsageError, "", {}, "", false, "no file given"},
      {{"import-satnogs"}, Action::UsageError, "", {}, "", false, "no file given"},
      {{"export", "extra"}, Action::UsageError, "", {}, "", false, "unexpected argument 'extra'"},
      {{"stats", "a.kss"}, Action::UsageError, "", {}, "", false, "unexpected argument 'a.kss'"},
      {{"add", "a.kss", "--utc"}, Action::UsageError, "", {}, "", false, "option '--utc' is for export only"},
      {{"add", "a.kss", "-o", "x"}, Action::UsageError, "", {}, "", false, "option '-o' is for export only"},
      {{"export", "-o"}, Action::UsageError, "", {}, "", false, "option '-o' needs a value"},
      {{"export", "--output="}, Action::UsageError, "", {}, "", false, "option '-o' needs a file name"},
      {{"stats", "--db"}, Action::UsageError, "", {}, "", false, "option '--db' needs a value"},
      {{"stats", "--db="}, Action::UsageError, "", {}, "", false, "option '--db' needs a file name"},
      {{"add", "--verbose", "a.kss"}, Action::UsageError, "", {}, "", false, "unknown option '--verbose'"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    const ArchiveCommandLine line = ParseArchiveCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << joined;
    EXPECT_EQ(line.error, c.error) << joined;
    if (c.action == Action::UsageError || c.action == Action::Help || c.action == Action::Version) continue;
    EXPECT_EQ(line.db, c.db) << joined;
    EXPECT_EQ(line.files, c.files) << joined;
    EXPECT_EQ(line.output, c.output) << joined;
    EXPECT_EQ(line.utc, c.utc) << joined;
  }
}

}  // namespace
}  // namespace qelta::cli
