/*
 * Checks how the arguments of fetch-satnogs are parsed, without running a fetch. A table pairs
 * argument lists with either the exact error text or the expected values, and a second test covers
 * the satellite number taken from a station file in a temporary configuration folder. Both look
 * only at the ArchiveCommandLine that ParseArchiveCommandLine returns, where a refusal shows as
 * the UsageError action with its message.
 */
#include <gtest/gtest.h>

#include "cli/archive/archive_command_line.h"

#include "network/station_file.h"
#include "scoped_environment.h"
#include "temp_dir.h"

namespace qelta::cli {
namespace {

using Action = ArchiveCommandLine::Action;

constexpr std::int64_t Noon = 1'772'366'400'000;  // 2026-03-01T12:00:00Z

// The defaults are what the parser must give for options left out, so a row names only the fields
// it changes. The order of the members matters, because the rows fill them by position.
struct FetchCase {
  std::vector<std::string> args;
  std::string error;  // empty: fetch-satnogs with the values below
  std::string norad = "", server = "https://db.satnogs.org", caFile = "", tokenFile = "";
  // Empty when --since is not given, which differs from a time of 0.
  std::optional<std::int64_t> sinceMs = {};
};

// The rows cover both spellings, "--norad 99999" and "--norad=99999". A number of ten digits is
// refused just like letters or an empty text, and a time needs the T and the Z. An empty value and
// a missing one give different messages, as the rows for --ca-file and --token-file show.
TEST(ParseFetchCommandLine, Table) {
  const FetchCase cases[] = {
      {{"fetch-satnogs", "--norad", "99999"}, "", "99999"},
      {{"fetch-satnogs", "--norad=99999", "--url", "http://127.0.0.1:8080/", "--since", "2026-03-01T12:00:00Z",
        "--ca-file", "ca.pem", "--token-file=t.txt"},
       "",
       "99999",
       "http://127.0.0.1:8080/",
       "ca.pem",
       "t.txt",
       Noon},
      {{"fetch-satnogs"}, "fetch-satnogs needs the satellite's NORAD catalogue number: give it with --norad ID"},
      {{"fetch-satnogs", "--norad", "JQ1YGU"}, "invalid NORAD catalogue number 'JQ1YGU' (digits)"},
      {{"fetch-satnogs", "--norad", "1234567890"}, "invalid NORAD catalogue number '1234567890' (digits)"},
      {{"fetch-satnogs", "--norad", ""}, "invalid NORAD catalogue number '' (digits)"},
      {{"fetch-satnogs", "--norad", "1", "--url", "ftp://db"},
       "invalid server address 'ftp://db' for '--url' (http:// or https:// and a host)"},
      {{"fetch-satnogs", "--norad", "1", "--url", "https://"},
       "invalid server address 'https://' for '--url' (http:// or https:// and a host)"},
      {{"fetch-satnogs", "--norad", "1", "--since", "2026-03-01 12:00:00"},
       "invalid time '2026-03-01 12:00:00' for '--since' (YYYY-MM-DDTHH:MM:SSZ or YYYY-MM-DDTHH:MM:SS.mmmZ, UTC)"},
      {{"fetch-satnogs", "--norad", "1", "--ca-file="}, "option '--ca-file' needs a file name"},
      {{"fetch-satnogs", "--norad", "1", "--token-file"}, "option '--token-file' needs a value"},
      {{"fetch-satnogs", "--norad", "1", "extra"}, "unexpected argument 'extra'"},
      {{"add", "a.kss", "--norad", "1"},
       "options '--norad', '--url', '--since', '--ca-file' and '--token-file' are for fetch-satnogs only"},
      {{"export", "--token-file", "t"},
       "options '--norad', '--url', '--since', '--ca-file' and '--token-file' are for fetch-satnogs only"},
      // Whatever might be the token is never repeated back.
      {{"fetch-satnogs", "--norad", "1", "--token", "abc123"},
       "the API token is never taken on the command line: set SATNOGS_DB_TOKEN or give --token-file FILE"},
      {{"fetch-satnogs", "--token=abc123"},
       "the API token is never taken on the command line: set SATNOGS_DB_TOKEN or give --token-file FILE"},
  };
  for (const auto& c : cases) {
    const ArchiveCommandLine result = ParseArchiveCommandLine(c.args);
    // Adds the row's arguments to each failure below, since the checks themselves do not say which
    // row they belong to.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    if (!c.error.empty()) {
      EXPECT_EQ(result.action, Action::UsageError);
      EXPECT_EQ(result.error, c.error);
      // After a refusal the other fields are not checked, so a row with an error need not fill
      // them in.
      continue;
    }
    EXPECT_EQ(result.action, Action::FetchSatnogs) << result.error;
    EXPECT_EQ(result.norad, c.norad);
    EXPECT_EQ(result.server, c.server);
    EXPECT_EQ(result.caFile, c.caFile);
    EXPECT_EQ(result.tokenFile, c.tokenFile);
    EXPECT_EQ(result.sinceMs, c.sinceMs);
  }
}

// As with --forward, the station file gives the satellite when --norad does
// not; the command line wins over it.
TEST(ParseFetchCommandLine, TakesTheSatelliteOfTheStationFile) {
  testing::TempDir config;
  // Points the configuration folder at the temporary one, so the parser finds the station file
  // written here and not the user's own. Declared after config, it is destroyed first, while that
  // folder still exists.
  const testing::ScopedEnvironment configHome("XDG_CONFIG_HOME", config.Path().string());
  const std::string stationFile = config.File("QELTA/station.conf");
  network::Station station;
  station.norad = 12345;
  network::WriteStationFile(stationFile, station);
  EXPECT_EQ(ParseArchiveCommandLine({"fetch-satnogs"}).norad, "12345");
  EXPECT_EQ(ParseArchiveCommandLine({"fetch-satnogs", "--norad=99999"}).norad, "99999");
  // The station file still holds 12345 here, so the empty result shows that export does not take
  // it over.
  EXPECT_EQ(ParseArchiveCommandLine({"export"}).norad, "") << "only a fetch asks for a satellite";

  // A station file without a number gives the same message as having none at all, while a number
  // that cannot be read is reported with the file and the line.
  const struct {
    std::string fileText;
    std::string error;
  } refusals[] = {
      {"callsign=JA1ZZZ\n", "fetch-satnogs needs the satellite's NORAD catalogue number: give it with --norad ID"},
      {"norad=JQ1YGU\n", stationFile + ", line 1: cannot read 'norad=JQ1YGU'"},
  };
  for (const auto& refusal : refusals) {
    // Replaces the file left by the step before, so each case sees only its own text.
    testing::WriteFile(stationFile, refusal.fileText);
    const ArchiveCommandLine result = ParseArchiveCommandLine({"fetch-satnogs"});
    EXPECT_EQ(result.action, Action::UsageError);
    EXPECT_EQ(result.error, refusal.error);
    // The same file that was just refused must do no harm once the number is on the command line;
    // the second case, with its unreadable line, is the one that proves it.
    EXPECT_EQ(ParseArchiveCommandLine({"fetch-satnogs", "--norad", "1"}).action, Action::FetchSatnogs)
        << "a station file is not read when --norad is given";
  }
}

}  // namespace
}  // namespace qelta::cli
