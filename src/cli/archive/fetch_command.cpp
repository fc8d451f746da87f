/*
 * Fetches one satellite's frames from a network database into an open archive and reports the run
 * in one line. The token is read separately by ReadApiToken and passed in. FetchSatnogs looks up
 * the mark left by the last fetch, starts after it unless told otherwise, and archives page by
 * page while adding to shared totals. The mark moves only after the whole fetch has succeeded, so
 * a failed run leaves the next one to start from the same place.
 */
#include "cli/archive/fetch_command.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "cli/archive/report_lines.h"
#include "model/error.h"
#include "network/fetch/page_archive.h"
#include "network/fetch/qt/telemetry_fetcher.h"

namespace qelta::cli {
namespace {

constexpr int ExitOk = 0, ExitFailed = 1;
constexpr const char* TokenVariable = "SATNOGS_DB_TOKEN";
constexpr std::string_view Program = "qelta-archive: ";

// A token goes into an HTTP header: visible ASCII only.
bool IsTokenText(const std::string& token) {
  // The range is 0x21 to 0x7e. Bytes from 0x80 up fail whether char is signed (they are negative)
  // or unsigned (they are not below 0x7f).
  return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string Trimmed(std::string text) {
  const auto notSpace = [](char c) { return c != ' ' && c != '\t' && c != '\r'; };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  // Searching backwards and taking base() gives the position just after the last kept character.
  // Text that is all blanks is already empty by now, and this erases nothing.
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

std::string FetchLine(const network::FetchSubject& subject, const network::FetchTotals& totals) {
  std::string line = subject.server + ", satellite " + subject.norad + ": " + Count(totals.pages) + " pages, " +
                     Count(totals.frames) + " frames, " + BeaconsFoundText(totals.add);
  if (const std::uint64_t notBeacons = NotBeacons(totals.byVerdict); notBeacons > 0) {
    line += ", " + Count(notBeacons) + " frames not beacons " + ReasonsText(totals.byVerdict);
  }
  return line + "\n";
}

// Qt Network needs an application object; the command makes one for the
// fetch unless its caller has one.
template <typename Job>
auto WithApplication(Job job) {
  if (QCoreApplication::instance()) return job();
  // QCoreApplication keeps references to argc and argv, so they are declared before it and outlive
  // it.
  int argc = 1;
  char name[] = "qelta-archive";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  return job();
}

}  // namespace

// A named file decides alone: when it is missing or bad, the environment variable is not tried
// instead. Messages name the file or variable at fault, not its content.
std::string ReadApiToken(const std::string& tokenFile) {
  if (tokenFile.empty()) {
    const char* value = std::getenv(TokenVariable);
    const std::string token = Trimmed(value ? value : "");
    if (token.empty()) throw QeltaError("no API token: set SATNOGS_DB_TOKEN or give --token-file FILE");
    if (!IsTokenText(token)) throw QeltaError("SATNOGS_DB_TOKEN holds characters a token cannot have");
    return token;
  }
  std::ifstream in(tokenFile);
  if (!in) throw QeltaError("'" + tokenFile + "': cannot open");
  std::string line;
  std::getline(in, line);
  // An empty file does not set bad(); it leaves line empty and is reported below as having no
  // token.
  if (in.bad()) throw QeltaError("'" + tokenFile + "': cannot be read");
  const std::string token = Trimmed(line);
  if (token.empty()) throw QeltaError("'" + tokenFile + "': no token on its first line");
  if (!IsTokenText(token)) throw QeltaError("'" + tokenFile + "': the token holds characters a token cannot have");
  return token;
}

int FetchSatnogs(archive::Archive& archive, const ArchiveCommandLine& command, const std::string& token,
                 const Console& console) {
  std::string server = command.server;
  while (server.size() > 1 && server.back() == '/') server.pop_back();
  const network::FetchSubject subject{server, command.norad};
  const auto mark = network::LastFetchMark(archive, subject);
  network::FetchSettings settings;
  settings.server = server;
  settings.norad = command.norad;
  // The mark's own second was read in full: from the next millisecond on.
  settings.startMs = command.sinceMs ? command.sinceMs : mark ? std::optional(*mark + 1) : std::nullopt;
  settings.caFile = command.caFile;
  settings.token = token;
  settings.userAgent = "qelta-archive/" + std::string(QELTA_VERSION);
  // Lives outside the try block so that the failure path can still report what was archived before
  // the error.
  network::FetchTotals totals;
  const auto note = [&](const std::string& text) { console.err(std::string(Program) + server + ": " + text + "\n"); };
  try {
    WithApplication([&] {
      network::FetchTelemetry(
          settings, [&](const network::FetchedPage& page) { network::ArchivePage(archive, page, totals); }, note);
    });
  } catch (const QeltaError& error) {
    console.out(FetchLine(subject, totals));
    console.err(std::string(Program) + error.what() + "\n");
    return ExitFailed;
  }
  // The larger value wins so that a fetch with an early --since cannot move the mark back: with
  // the mark at 9000 and the newest frame at 4000 it stays 9000. Without a newest time nothing is
  // recorded.
  if (totals.newestMs) network::RecordFetchMark(archive, subject, std::max(*totals.newestMs, mark.value_or(0)));
  console.out(FetchLine(subject, totals));
  return ExitOk;
}

}  // namespace qelta::cli
