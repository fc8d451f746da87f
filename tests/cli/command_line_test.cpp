/*
 * Checks how ParseCommandLine turns an argument list into a CommandLine. Rows of one table pair
 * the arguments with the expected action, error text and parsed values, and a single loop parses
 * and compares them, so a new case needs only a new row.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace qelta::cli {
namespace {

using Action = CommandLine::Action;

// logs, output and verbose count only in rows that expect Decode; for other actions the loop moves
// on before it compares them.
struct ParseCase {
  std::vector<std::string> args;
  Action action;
  std::vector<std::string> logs;
  std::string output;
  bool verbose;
  std::string error;
};

TEST(CommandLine, ParseTable) {
  // The "--" row matters because "-odd.kss" alone has the form of -o with the attached value
  // "dd.kss", just as "-oout.csv" means "out.csv".
  const ParseCase cases[] = {
      {{"pass.kss"}, Action::Decode, {"pass.kss"}, "", false, ""},
      {{"a.kss", "b.kss", "--verbose"}, Action::Decode, {"a.kss", "b.kss"}, "", true, ""},
      {{"-v", "a.kss"}, Action::Decode, {"a.kss"}, "", true, ""},
      {{"-o", "out.csv", "a.kss"}, Action::Decode, {"a.kss"}, "out.csv", false, ""},
      {{"a.kss", "--output=out.csv"}, Action::Decode, {"a.kss"}, "out.csv", false, ""},
      {{"-oout.csv", "a.kss"}, Action::Decode, {"a.kss"}, "out.csv", false, ""},
      {{"-o", "-", "a.kss"}, Action::Decode, {"a.kss"}, "-", false, ""},
      {{"--", "-odd.kss"}, Action::Decode, {"-odd.kss"}, "", false, ""},
      {{"--help", "a.kss"}, Action::Help, {}, "", false, ""},
      {{"a.kss", "-h"}, Action::Help, {}, "", false, ""},
      {{"--version"}, Action::Version, {}, "", false, ""},
      {{}, Action::UsageError, {}, "", false, "no log file given"},
      {{"--verbose"}, Action::UsageError, {}, "", true, "no log file given"},
      {{"-x", "a.kss"}, Action::UsageError, {}, "", false, "unknown option '-x'"},
      {{"a.kss", "-o"}, Action::UsageError, {}, "", false, "option '-o' needs a file name"},
      {{"--output=", "a.kss"}, Action::UsageError, {}, "", false, "option '-o' needs a file name"},
      {{"-o", "x.csv", "a.kss", "b.kss"}, Action::UsageError, {}, "", false, "option '-o' takes one log file, not 2"},
  };
  for (const auto& c : cases) {
    const CommandLine got = ParseCommandLine(c.args);
    // An empty argument list has no first element to name in a failure message.
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(got.action, c.action) << name;
    EXPECT_EQ(got.error, c.error) << name;
    if (c.action != Action::Decode) continue;
    EXPECT_EQ(got.logs, c.logs) << name;
    EXPECT_EQ(got.output, c.output) << name;
    EXPECT_EQ(got.verbose, c.verbose) << name;
  }
}

}  // namespace
}  // namespace qelta::cli
