/*
 * Passes argument lists to the parser and checks the command that comes back. A good list yields
 * the Generate action with its options and output name; a bad one yields UsageError with the exact
 * message.
 */
#include "genlog_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace qelta::genlog {
namespace {

GenlogCommand Parse(std::vector<std::string_view> args) { return ParseGenlogArgs(args); }

TEST(GenlogOptions, DefaultsWriteASmallPassToStandardOutput) {
  const GenlogCommand c = Parse({});
  EXPECT_EQ(c.action, GenlogCommand::Action::Generate);
  EXPECT_EQ(c.options.beacons, 48u);
  EXPECT_EQ(c.options.othersRatio, 1.0);
  EXPECT_FALSE(c.options.awkward);
  EXPECT_EQ(c.output, "-");
}

TEST(GenlogOptions, ReadsEveryOption) {
  // The seed is 2^64 - 1, the largest 64-bit unsigned value, so parsing through a signed integer
  // or a double would lose it.
  const GenlogCommand c = Parse({"--beacons", "1000000", "--others-ratio", "0.5", "--seed", "18446744073709551615",
                                 "--awkward", "-o", "big.kss"});
  ASSERT_EQ(c.action, GenlogCommand::Action::Generate) << c.error;
  EXPECT_EQ(c.options.beacons, 1000000u);
  EXPECT_EQ(c.options.othersRatio, 0.5);
  EXPECT_EQ(c.options.seed, 18446744073709551615u);
  EXPECT_TRUE(c.options.awkward);
  EXPECT_EQ(c.output, "big.kss");
}

TEST(GenlogOptions, RejectsBadArgumentsWithAMessageNamingThem) {
  // "12x" fails unless the whole argument is consumed, not just its leading digits. "nan" compares
  // false with both 0 and 100, so a test for values outside the range would let it through.
  const struct {
    std::vector<std::string_view> args;
    std::string_view error;
  } cases[] = {
      {{"--beacons", "ten"}, "--beacons needs a whole number, not 'ten'"},
      {{"--beacons", "-5"}, "--beacons needs a whole number, not '-5'"},
      {{"--beacons", "12x"}, "--beacons needs a whole number, not '12x'"},
      {{"--others-ratio", "-0.5"}, "--others-ratio needs a number from 0 to 100, not '-0.5'"},
      {{"--others-ratio", "nan"}, "--others-ratio needs a number from 0 to 100, not 'nan'"},
      {{"--seed", ""}, "--seed needs a whole number, not ''"},
      {{"-o", ""}, "-o needs a file name"},
      {{"--beacons"}, "--beacons needs a value"},
      {{"--verbose"}, "unknown argument '--verbose'"},
      {{"pass.kss"}, "unknown argument 'pass.kss'"},
  };
  for (const auto& c : cases) {
    const GenlogCommand command = Parse(c.args);
    EXPECT_EQ(command.action, GenlogCommand::Action::UsageError) << c.error;
    EXPECT_EQ(command.error, c.error);
  }
}

TEST(GenlogOptions, HelpWinsOverEverythingElse) {
  // On its own --bogus would be a usage error; after --help it must not turn the action into one.
  EXPECT_EQ(Parse({"--beacons", "3", "--help", "--bogus"}).action, GenlogCommand::Action::Help);
}

}  // namespace
}  // namespace qelta::genlog
