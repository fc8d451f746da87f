/*
 * Generates whole logs in memory and compares them byte for byte: equal options must repeat the
 * log, and a different seed alone must change it.
 */
#include <gtest/gtest.h>

#include "generated_log.h"

namespace qelta::genlog {
namespace {

TEST(GenlogDeterminism, SameOptionsGiveTheSameBytes) {
  const GenOptions options{.beacons = 500, .othersRatio = 1.3, .seed = 42, .awkward = true};
  EXPECT_EQ(Generate(options).bytes, Generate(options).bytes);
}

TEST(GenlogDeterminism, SeedChangesTheLog) {
  EXPECT_NE(Generate({.beacons = 20, .seed = 1}).bytes, Generate({.beacons = 20, .seed = 2}).bytes);
}

}  // namespace
}  // namespace qelta::genlog
