// How every command reads an option's value: the forms, where the value
// ends up missing, and that a longer option of the same beginning is not
// taken for it.
#include "cli/option_value.h"

#include <gtest/gtest.h>

namespace qelta::cli {
namespace {

struct OptionCase {
  std::vector<std::string> args;  // the option first
  bool taken;
  std::string value;
  bool missing = false;
  std::size_t next = 0;  // where i stands afterwards
};

TEST(TakeOptionValue, ReadsEachFormOfTheLongAndShortName) {
  const OptionCase cases[] = {
      {{"--output", "a.csv", "x"}, true, "a.csv", false, 1},
      {{"--output=a.csv", "x"}, true, "a.csv", false, 0},
      {{"-o", "a.csv"}, true, "a.csv", false, 1},
      {{"-oa.csv"}, true, "a.csv", false, 0},
      {{"--output=a=b"}, true, "a=b", false, 0},
      // A separate empty value is a value; "--output=" and a last option are not.
      {{"--output", ""}, true, "", false, 1},
      {{"--output="}, true, "", true, 0},
      {{"--output"}, true, "", true, 0},
      {{"-o"}, true, "", true, 0},
      {{"--outputs", "a.csv"}, false, "", false, 0},
      {{"--output-dir=a"}, false, "", false, 0},
      {{"--outpu", "a.csv"}, false, "", false, 0},
      {{"a.csv"}, false, "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::size_t i = 0;
    const auto taken = TakeOptionValue(c.args, i, "--output", "-o");
    ASSERT_EQ(taken.has_value(), c.taken);
    EXPECT_EQ(i, c.next);
    if (!taken) continue;
    EXPECT_EQ(taken->value, c.value);
    EXPECT_EQ(taken->Missing(), c.missing);
  }
  std::size_t i = 0;
  EXPECT_FALSE(TakeOptionValue({"-ox"}, i, "--output")) << "no short name, no short form";
}

TEST(TakeValueOrError, OnlyALastOptionNeedsAValue) {
  const std::vector<std::string> args = {"--db=", "--db"};
  std::size_t i = 0;
  std::string error;
  EXPECT_EQ(TakeValueOrError(args, i, "--db", error), "");
  EXPECT_EQ(error, "");
  i = 1;
  EXPECT_EQ(TakeValueOrError(args, i, "--db", error), "");
  EXPECT_EQ(error, "option '--db' needs a value");
  EXPECT_EQ(i, 1u);
}

}  // namespace
}  // namespace qelta::cli
