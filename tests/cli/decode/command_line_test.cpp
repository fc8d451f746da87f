/*
 * Checks the parsing of qelta-decode's arguments with two tables, each run by its own loop through
 * ParseCommandLine. The first table covers decoding finished logs, help, version and the usage
 * errors around them. The second covers the live modes, --listen and --follow, with their source
 * syntax and the options that may not be combined. Both loops compare action and error text in
 * every row, and the remaining fields only where the expected action gives them a meaning. A new
 * case is normally just a new row.
 */
#include "cli/decode/command_line.h"

#include <gtest/gtest.h>

namespace qelta::cli {
namespace {

using Action = CommandLine::Action;

// The last four members are expected results. In a row that does not expect Decode, logs, output
// and verbose are not compared, so their values there prove nothing.
struct ParseCase {
  std::vector<std::string> args;
  Action action;
  std::vector<std::string> logs;
  std::string output;
  bool verbose;
  std::string error;
};

TEST(CommandLine, ParseTable) {
  // Help is expected both before and after a log name, so its position must not matter. A missing
  // value and an empty one ("-o" at the end, "--output=") share one message, which names the short
  // form even when the long one was typed.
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
    // Just the first argument labels a failure, so rows that start alike, such as those with "-o",
    // print the same label; the compared values tell them apart.
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(got.action, c.action) << name;
    EXPECT_EQ(got.error, c.error) << name;
    // The error was compared before this point, so a Decode row also proves that a good command
    // line leaves the error empty.
    if (c.action != Action::Decode) continue;
    EXPECT_EQ(got.logs, c.logs) << name;
    EXPECT_EQ(got.output, c.output) << name;
    EXPECT_EQ(got.verbose, c.verbose) << name;
  }
}

}  // namespace
}  // namespace qelta::cli

namespace qelta::cli {
namespace {

// What source means depends on action: for Listen it is compared with the parsed source's
// description, for Follow with the single log name. recordDir is compared for Listen alone, so the
// "." in Follow and Decode rows is not checked.
struct LiveCase {
  std::vector<std::string> args;
  Action action;
  std::string source;  // as the source describes itself; or the followed log
  std::string recordDir;
  bool utc;
  std::string error;
};

TEST(CommandLine, LiveParseTable) {
  // Ports are tried just outside both ends of 1 to 65535, with 0 and 65536. A serial path without
  // a speed gets 9600, so "/dev/ttyUSB0" must come back as "/dev/ttyUSB0@9600", while "@1200" is
  // kept. The bare "::1:8001" is refused because its colons do not show where the address ends and
  // the port begins.
  const LiveCase cases[] = {
      {{"--listen", "127.0.0.1:8001"}, Action::Listen, "127.0.0.1:8001", ".", false, ""},
      {{"--listen=localhost:8100", "--record", "/srv/passes", "--utc"},
       Action::Listen,
       "localhost:8100",
       "/srv/passes",
       true,
       ""},
      {{"--listen", "[::1]:8001", "--record=rec"}, Action::Listen, "[::1]:8001", "rec", false, ""},
      {{"--listen", "/dev/ttyUSB0"}, Action::Listen, "/dev/ttyUSB0@9600", ".", false, ""},
      {{"--listen", "/dev/ttyUSB0@1200"}, Action::Listen, "/dev/ttyUSB0@1200", ".", false, ""},
      {{"--follow", "pass.kss", "--utc", "-v"}, Action::Follow, "pass.kss", ".", true, ""},
      {{"--utc", "a.kss"}, Action::Decode, "", ".", true, ""},
      {{"--listen"}, Action::UsageError, "", "", false, "option '--listen' needs a source"},
      {{"--follow"}, Action::UsageError, "", "", false, "option '--follow' needs a log file"},
      {{"--listen", "localhost"},
       Action::UsageError,
       "",
       "",
       false,
       "bad source 'localhost' (give HOST:PORT, or a serial device path such as /dev/ttyUSB0@9600)"},
      {{"--listen", "localhost:0"},
       Action::UsageError,
       "",
       "",
       false,
       "bad port '0' in source 'localhost:0' (1 to 65535)"},
      {{"--listen", "localhost:65536"},
       Action::UsageError,
       "",
       "",
       false,
       "bad port '65536' in source 'localhost:65536' (1 to 65535)"},
      {{"--listen", "host:80x"}, Action::UsageError, "", "", false, "bad port '80x' in source 'host:80x' (1 to 65535)"},
      {{"--listen", ":8001"}, Action::UsageError, "", "", false, "no host in source ':8001'"},
      {{"--listen", "::1:8001"},
       Action::UsageError,
       "",
       "",
       false,
       "bad source '::1:8001' (write an IPv6 address in brackets: [::1]:8001)"},
      {{"--listen", "/dev/ttyS0@fast"},
       Action::UsageError,
       "",
       "",
       false,
       "bad speed 'fast' in source '/dev/ttyS0@fast' (give bits per second, e.g. @9600)"},
      {{"--listen", "/dev/ttyS0@"},
       Action::UsageError,
       "",
       "",
       false,
       "bad speed '' in source '/dev/ttyS0@' (give bits per second, e.g. @9600)"},
      {{"--listen", "h:1", "a.kss"}, Action::UsageError, "", "", false, "--listen takes no log file ('a.kss')"},
      {{"--listen", "h:1", "--follow", "a.kss"},
       Action::UsageError,
       "",
       "",
       false,
       "give one of --listen and --follow, once"},
      {{"--follow", "a.kss", "b.kss"}, Action::UsageError, "", "", false, "--follow takes one log file, not 2"},
      {{"--follow", "a.kss", "--record", "d"},
       Action::UsageError,
       "",
       "",
       false,
       "option '--record' goes with --listen only"},
      {{"a.kss", "--record", "d"}, Action::UsageError, "", "", false, "option '--record' goes with --listen only"},
      {{"--listen", "h:1", "-o", "x.csv"},
       Action::UsageError,
       "",
       "",
       false,
       "option '-o' does not go with --listen or --follow"},
      {{"--listen", "h:1", "--record"}, Action::UsageError, "", "", false, "option '--record' needs a folder"},
  };
  for (const auto& c : cases) {
    const CommandLine got = ParseCommandLine(c.args);
    // args[0] needs at least one argument in each row; unlike ParseTable, this loop has no branch
    // for an empty list. The second argument is added because most rows start with the same
    // option.
    const std::string name = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(got.action, c.action) << name;
    EXPECT_EQ(got.error, c.error) << name;
    // utc is compared for the plain Decode row too, since --utc is not tied to the live modes.
    if (c.action == Action::UsageError) continue;
    EXPECT_EQ(got.utc, c.utc) << name;
    if (c.action == Action::Listen) {
      // Comparing the description lets one string cover host and port or device and speed,
      // including a speed that was filled in by default.
      EXPECT_EQ(got.source.Describe(), c.source) << name;
      EXPECT_EQ(got.recordDir, c.recordDir) << name;
    }
    if (c.action == Action::Follow) {
      // The followed log arrives in logs, not in source, and comparing the whole list also shows
      // that nothing else was added to it.
      EXPECT_EQ(got.logs, std::vector<std::string>{c.source}) << name;
    }
  }
}

}  // namespace
}  // namespace qelta::cli
