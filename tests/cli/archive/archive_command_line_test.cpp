/*
 * Checks how a list of arguments becomes an ArchiveCommandLine; the files and archives named in
 * the rows need not exist. Both tests walk a table whose rows hold the arguments and what must
 * come of them, hand the arguments to ParseArchiveCommandLine and compare the result field by
 * field. A refused line comes back as Action::UsageError with its message in error, so a row for a
 * mistake pins the exact wording. Rows share no state and do not depend on their order.
 */
#include "cli/archive/archive_command_line.h"

#include <gtest/gtest.h>

namespace qelta::cli {
namespace {

using Action = ArchiveCommandLine::Action;
using Form = ArchiveCommandLine::Form;

// Counted in milliseconds since 1970, so rows can add an offset directly: Noon + 3'600'250 is one
// hour and 250 ms later, 13:00:00.250Z.
constexpr std::int64_t Noon = 1'772'366'400'000;  // 2026-03-01T12:00:00Z

// Rows fill this struct by position, so moving a field here shifts its meaning in every row. The
// last four fields have defaults, and a row that needs none of them simply stops after error.
struct Case {
  std::vector<std::string> args;
  Action action;
  std::string db;
  std::vector<std::string> files;
  // The text after -o or --output as it was given: '-' must arrive here as '-', just like a file
  // name.
  std::string output;
  bool utc;
  // Empty when the line must be accepted, otherwise the full message. It is compared whole, so a
  // changed word in the parser needs the same change here.
  std::string error;
  // A row that leaves this out gets LogCsv. The rows that write {} here to reach station get the
  // enumerator of value zero instead, whatever the default says, so reordering Form could break
  // them.
  Form form = Form::LogCsv;
  // No value means that side of the range is open, which is not the same as a bound of 0.
  std::optional<std::int64_t> fromMs = {}, toMs = {};
  std::string station = {};
};

// One row for each way of writing a command line, accepted or refused. The accepted ones show that
// an option may stand before or after the command word and that its value may follow as the next
// argument or after '='.
TEST(ParseArchiveCommandLine, Table) {
  // Some rows hold a rule that is easy to lose. After '--' everything is a file, so {"add", "--",
  // "--db", "-"} gives the files '--db' and '-'. A value that is absent ('-o' at the end) and one
  // that is empty ('--output=') get different messages. An archive place that is refused is quoted
  // without its password. An option that belongs to another command is named as such, not called
  // unknown.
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
      {{},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "no command given (add, import-satnogs, fetch-satnogs, export, stats, logs or remove)"},
      {{"--db", "x"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "no command given (add, import-satnogs, fetch-satnogs, export, stats, logs or remove)"},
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
      {{"stats", "--db", "MYSQL://me:secret@db/team"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "'MYSQL://me@db/team': not an archive place (a file path, or a postgresql:// URI)"},
      {{"add", "--verbose", "a.kss"}, Action::UsageError, "", {}, "", false, "unknown option '--verbose'"},
      {{"logs", "--db", "x"}, Action::Logs, "x", {}, "", false, ""},
      {{"logs", "a.kss"}, Action::UsageError, "", {}, "", false, "unexpected argument 'a.kss'"},
      {{"export", "--format", "values"}, Action::Export, "", {}, "", false, "", Form::Values},
      {{"export", "--receptions", "-o", "r.csv"}, Action::Export, "", {}, "r.csv", false, "", Form::Receptions},
      {{"export", "--format=values", "--from", "2026-03-01T12:00:00Z", "--to=2026-03-01T13:00:00.250Z"},
       Action::Export,
       "",
       {},
       "",
       false,
       "",
       Form::Values,
       Noon,
       Noon + 3'600'250},
      {{"export", "--utc", "--to", "2026-03-01T12:00:00.000Z"},
       Action::Export,
       "",
       {},
       "",
       true,
       "",
       Form::LogCsv,
       std::nullopt,
       Noon},
      {{"export", "--format", "csv"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "unknown format 'csv' (export knows 'values')"},
      {{"export", "--format"}, Action::UsageError, "", {}, "", false, "option '--format' needs a value"},
      {{"export", "--format", "values", "--receptions"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "options '--format values' and '--receptions' do not go together"},
      {{"export", "--receptions", "--utc"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "option '--utc' is for the log CSV form only (values and receptions carry their time)"},
      {{"export", "--from", "2026-03-01 12:00:00"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "invalid time '2026-03-01 12:00:00' for '--from' (YYYY-MM-DDTHH:MM:SSZ or YYYY-MM-DDTHH:MM:SS.mmmZ, UTC)"},
      {{"export", "--to=2026-02-30T00:00:00Z"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "invalid time '2026-02-30T00:00:00Z' for '--to' (YYYY-MM-DDTHH:MM:SSZ or YYYY-MM-DDTHH:MM:SS.mmmZ, UTC)"},
      {{"export", "--to"}, Action::UsageError, "", {}, "", false, "option '--to' needs a value"},
      {{"stats", "--from", "2026-03-01T12:00:00Z"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "options '--format', '--receptions', '--from' and '--to' are for export only"},
      {{"logs", "--receptions"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "options '--format', '--receptions', '--from' and '--to' are for export only"},
      {{"remove", "a.kss", "7"}, Action::Remove, "", {"a.kss", "7"}, "", false, ""},
      {{"remove"}, Action::UsageError, "", {}, "", false, "no file given"},
      {{"add", "--station", "JA1YXP", "a.kss"}, Action::Add, "", {"a.kss"}, "", false, "", {}, {}, {}, "JA1YXP"},
      {{"import-satnogs", "--station=JA1YXP", "n.txt"},
       Action::ImportSatnogs,
       "",
       {"n.txt"},
       "",
       false,
       "",
       {},
       {},
       {},
       "JA1YXP"},
      {{"add", "--station=", "a.kss"}, Action::UsageError, "", {}, "", false, "option '--station' needs a call sign"},
      {{"remove", "--station", "X", "a.kss"},
       Action::UsageError,
       "",
       {},
       "",
       false,
       "option '--station' is for add and import-satnogs only"},
  };
  // The checks are EXPECT, so one wrong row does not hide the rows after it.
  for (const auto& c : cases) {
    std::string joined;
    // The arguments in one string tell which row failed, as the table has no titles. It is empty
    // for the row without arguments.
    for (const auto& a : c.args) joined += a + " ";
    const ArchiveCommandLine line = ParseArchiveCommandLine(c.args);
    // Action and error are compared in every row: an accepted line must also leave error empty,
    // and a refused one must not pass as a command.
    EXPECT_EQ(line.action, c.action) << joined;
    EXPECT_EQ(line.error, c.error) << joined;
    // After a usage error, --help or --version the remaining fields carry no promise, so what the
    // parser had filled in by then is not checked. For {"add", "a.kss", "--utc"}, for example,
    // only the action and the message count.
    if (c.action == Action::UsageError || c.action == Action::Help || c.action == Action::Version) continue;
    EXPECT_EQ(line.db, c.db) << joined;
    EXPECT_EQ(line.files, c.files) << joined;
    EXPECT_EQ(line.output, c.output) << joined;
    EXPECT_EQ(line.utc, c.utc) << joined;
    // The fields from here on are checked for commands other than export too: they must keep their
    // defaults there, as those commands refuse the options that set them.
    EXPECT_EQ(line.form, c.form) << joined;
    EXPECT_EQ(line.fromMs, c.fromMs) << joined;
    EXPECT_EQ(line.toMs, c.toMs) << joined;
    EXPECT_EQ(line.station, c.station) << joined;
  }
}

// The cut of an export: each bound once, a range that holds something, and
// a time of the right form before 1970 told as such rather than as a bad form.
TEST(ParseArchiveCommandLine, TimeRange) {
  // The ending of the message for a text that is no real date or not in the form. A real date
  // before 1970 ends in '(before 1970)' instead: 1968-02-29 exists and gets that ending, while
  // 1900-02-29 does not exist, since 1900 was no leap year, and gets this one.
  const std::string form = " (YYYY-MM-DDTHH:MM:SSZ or YYYY-MM-DDTHH:MM:SS.mmmZ, UTC)";
  // A row is either an accepted export with its bounds or a refusal with its message. The range
  // must hold at least one millisecond: from Noon to Noon + 1 passes, from Noon to Noon is refused
  // as empty. A bound given twice is refused even when both times are equal.
  const struct {
    std::vector<std::string> args;
    std::string error;  // empty: an export cut to these bounds
    // Left out in refused rows and for a side that is open. The row for 1970-01-01T00:00:00.000Z
    // gives 0 here, which must come back as a bound and not as none.
    std::optional<std::int64_t> fromMs = {}, toMs = {};
  } cases[] = {
      {{"export", "--from", "2026-03-01T12:00:00Z", "--to", "2026-03-01T12:00:00.001Z"}, "", Noon, Noon + 1},
      {{"export", "--from", "1970-01-01T00:00:00.000Z"}, "", 0},
      {{"export", "--from", "2026-03-02T00:00:00Z", "--to", "2026-03-01T12:00:00Z"},
       "empty time range: '--from' 2026-03-02T00:00:00.000Z is not before '--to' 2026-03-01T12:00:00.000Z"},
      {{"export", "--to", "2026-03-01T12:00:00Z", "--from=2026-03-01T12:00:00.000Z"},
       "empty time range: '--from' 2026-03-01T12:00:00.000Z is not before '--to' 2026-03-01T12:00:00.000Z"},
      {{"export", "--from", "2026-03-01T00:00:00Z", "--from", "2026-03-02T00:00:00Z"}, "option '--from' given twice"},
      {{"export", "--to=2026-03-01T00:00:00Z", "--format", "values", "--to", "2026-03-01T00:00:00Z"},
       "option '--to' given twice"},
      {{"export", "--to", "1969-12-31T23:59:59Z"}, "invalid time '1969-12-31T23:59:59Z' for '--to' (before 1970)"},
      {{"export", "--from", "1968-02-29T00:00:00.500Z"},
       "invalid time '1968-02-29T00:00:00.500Z' for '--from' (before 1970)"},
      {{"export", "--from", "0000-01-01T00:00:00Z"}, "invalid time '0000-01-01T00:00:00Z' for '--from' (before 1970)"},
      // Not a real date or not the form, whatever the year.
      {{"export", "--from", "1900-02-29T00:00:00Z"}, "invalid time '1900-02-29T00:00:00Z' for '--from'" + form},
      {{"export", "--from", "1969-12-31T24:00:00Z"}, "invalid time '1969-12-31T24:00:00Z' for '--from'" + form},
      {{"export", "--to", "1969-12-31"}, "invalid time '1969-12-31' for '--to'" + form},
      {{"fetch-satnogs", "--norad", "1", "--since", "1969-07-20T20:17:40Z"},
       "invalid time '1969-07-20T20:17:40Z' for '--since' (before 1970)"},
      {{"fetch-satnogs", "--norad", "1", "--since", "2026-03-01T00:00:00Z", "--since=2026-03-01T00:00:00Z"},
       "option '--since' given twice"},
  };
  for (const auto& c : cases) {
    // Prints the arguments with every failure inside this turn of the loop, so the checks below
    // need no message of their own.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ArchiveCommandLine line = ParseArchiveCommandLine(c.args);
    EXPECT_EQ(line.error, c.error);
    // A refused row ends here: its bounds are not compared, as only the message matters.
    if (!c.error.empty()) {
      EXPECT_EQ(line.action, Action::UsageError);
      continue;
    }
    // Every row without an error is an export. The fetch-satnogs rows are all refusals, there to
    // show that --since follows the same rules as --from and --to.
    EXPECT_EQ(line.action, Action::Export);
    // Comparing the optionals covers both the value and whether there is one, so a bound that was
    // not given must stay unset.
    EXPECT_EQ(line.fromMs, c.fromMs);
    EXPECT_EQ(line.toMs, c.toMs);
  }
}

}  // namespace
}  // namespace qelta::cli
