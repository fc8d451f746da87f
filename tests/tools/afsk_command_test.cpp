// qelta-afsk's two halves that can go wrong: which frames of a KISS log it
// sends, and its arguments.

#include <gtest/gtest.h>

#include "afsk_options.h"
#include "frame_builder.h"
#include "generated_log.h"
#include "kiss_log_frames.h"

namespace qelta::afsk {
namespace {

using framegen::Append;
using framegen::Bytes;
using framegen::KissWrap;

Bytes Info(std::string_view s) { return Bytes(s.begin(), s.end()); }

// One log mixes good frames with kinds that must be left out; the test checks what is kept, in
// order, and how many were skipped.
TEST(KissDataFrames, SendsPort0DataFramesWithoutTheirCommandByte) {
  const Bytes position = framegen::UiFrame({"APQX01", 0}, {"QX7HB", 0}, Info("!4423.00N/07742.74WO"));
  framegen::InfoField info{};
  // C0 and DB are KISS's own FEND and FESC, so they travel escaped. The beacon is expected back
  // with the plain bytes, which shows that the escapes were undone.
  info[5] = 0xC0;
  info[6] = 0xDB;
  const Bytes beacon = framegen::BeaconFrame(info);
  // The low half of the command byte is 9, not 0 for data, so this frame is not one to send.
  const Bytes timestamp = {0x09, 0, 0, 0x01, 0x8C, 0xC0, 0xDB, 0x00, 0x10};
  // Command byte 10 hex is port 1 in the high half and data in the low half: a data frame, but for
  // another port.
  const Bytes port1 = framegen::UiFrame({"APQX01", 0}, {"QX7HB", 0}, Info("port 1"), 0x10);

  Bytes log = Info("cmd:");  // noise before the first FEND
  for (const Bytes* f : {&position, &timestamp, &beacon, &port1}) Append(log, KissWrap(*f));
  // Empty frames between FENDs are not counted as skipped.
  Append(log, {0xC0, 0xC0, 0xC0});                    // padding
  // After DB only DC or DD is valid, so 41 spoils the whole frame.
  Append(log, {0xC0, 0x00, 0x82, 0xDB, 0x41, 0xC0});  // damaged escape
  // There is no FEND of its own at the end; the one that opens the next frame closes it.
  Append(log, {0xC0, 0x00});                          // a lone command byte
  // The same frame a second time: it must be kept as a repeat, and found again right after the
  // damaged ones.
  Append(log, KissWrap(position));
  Append(log, {0xC0, 0x00, 0x82, 0x84});  // cut short

  const LogFrames got = KissDataFrames(log);
  // The first byte of each built frame is its KISS command byte, which is not sent on the air.
  const std::vector<Bytes> expected = {Bytes(position.begin() + 1, position.end()),
                                       Bytes(beacon.begin() + 1, beacon.end()),
                                       Bytes(position.begin() + 1, position.end())};
  EXPECT_EQ(got.frames, expected);
  EXPECT_EQ(got.skipped, 5u);  // timestamp, port 1, damaged escape, lone command byte, cut short
}

TEST(KissDataFrames, TakesEveryFrameOfAGeneratedPass) {
  const genlog::GeneratedLog log = genlog::Generate({.beacons = 40, .othersRatio = 1.5, .seed = 5});
  const LogFrames got = KissDataFrames(log.bytes);
  // The expected number comes from the generator's own tally, so other stations' frames must be
  // kept as well as beacons.
  EXPECT_EQ(got.frames.size(), log.tally.beacons + log.tally.otherStations);
  EXPECT_EQ(got.skipped, 0u);
}

TEST(ParseAfskArgs, ReadsOptionsAndRefusesBadOnes) {
  struct Case {
    std::vector<std::string_view> args;
    AfskCommand::Action action;
    int preamble;
    double gap;
    std::string log, output, error;
  };
  // Rows that leave an option out expect the value from here, so changing a default does not break
  // them.
  const AfskOptions d;
  // Some rows fix how arguments are read: -h wins over a bad option after it, a lone "-" is a log
  // name, and the "-1" after --gap is taken as its value and refused for its range, not as an
  // unknown option.
  const Case cases[] = {
      {{"pass.kss"}, AfskCommand::Action::Modulate, d.leadingFlags, d.gapSeconds, "pass.kss", "-", ""},
      {{"--preamble", "60", "--gap", "0.5", "-o", "a.raw", "-"},
       AfskCommand::Action::Modulate,
       60,
       0.5,
       "-",
       "a.raw",
       ""},
      {{"-h", "--bogus"}, AfskCommand::Action::Help, d.leadingFlags, d.gapSeconds, "", "-", ""},
      {{}, AfskCommand::Action::UsageError, 0, 0, "", "", "no log given"},
      {{"a.kss", "b.kss"}, AfskCommand::Action::UsageError, 0, 0, "", "", "one log at a time, not also 'b.kss'"},
      {{"--preamble", "0", "a.kss"},
       AfskCommand::Action::UsageError,
       0,
       0,
       "",
       "",
       "--preamble needs a whole number from 1 to 1000, not '0'"},
      {{"--preamble", "12x", "a.kss"},
       AfskCommand::Action::UsageError,
       0,
       0,
       "",
       "",
       "--preamble needs a whole number from 1 to 1000, not '12x'"},
      {{"--gap", "-1", "a.kss"},
       AfskCommand::Action::UsageError,
       0,
       0,
       "",
       "",
       "--gap needs seconds from 0 to 60, not '-1'"},
      {{"--gap", "nan", "a.kss"},
       AfskCommand::Action::UsageError,
       0,
       0,
       "",
       "",
       "--gap needs seconds from 0 to 60, not 'nan'"},
      {{"a.kss", "-o"}, AfskCommand::Action::UsageError, 0, 0, "", "", "-o needs a value"},
      {{"-o", "", "a.kss"}, AfskCommand::Action::UsageError, 0, 0, "", "", "-o needs a file name"},
      {{"--seed", "3", "a.kss"}, AfskCommand::Action::UsageError, 0, 0, "", "", "unknown option '--seed'"},
  };
  for (const Case& c : cases) {
    const AfskCommand got = ParseAfskArgs(c.args);
    // An empty list has no front to show. Otherwise the first argument labels the failing row.
    const std::string shown = c.args.empty() ? "(none)" : std::string(c.args.front());
    // A wrong action ends the whole test, since the remaining fields are judged by it.
    ASSERT_EQ(got.action, c.action) << shown;
    EXPECT_EQ(got.error, c.error) << shown;
    // Help and error rows stop here, so their numbers and names in the table are fillers that are
    // not compared.
    if (c.action != AfskCommand::Action::Modulate) continue;
    EXPECT_EQ(got.options.leadingFlags, c.preamble) << shown;
    // Exact comparison works because 0.5 has an exact binary form and the other row compares the
    // default with itself.
    EXPECT_EQ(got.options.gapSeconds, c.gap) << shown;
    EXPECT_EQ(got.log, c.log) << shown;
    EXPECT_EQ(got.output, c.output) << shown;
  }
}

}  // namespace
}  // namespace qelta::afsk
