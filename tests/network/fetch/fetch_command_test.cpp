// qelta-archive fetch-satnogs against the database's stand-in on 127.0.0.1.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "archive_fixtures.h"
#include "archive_run.h"
#include "network/station_file.h"
#include "scoped_environment.h"
#include "standin_server.h"

namespace qelta::cli {
namespace {

using testing::ServedFrame;
using testing::StandInServer;

// The expected messages below spell this number out as 99999, so both must change together.
constexpr const char* Norad = "99999";
constexpr const char* Token = "c0ffee5ecret70ken0123456789abcdef01234567";

// Writes two upper-case digits for a byte, high half first: 0xC0 becomes "C0". An empty frame
// gives an empty string, as the loop starts at 1.
std::string Hex(const framegen::Bytes& frame) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = 1; i < frame.size(); ++i) {  // without the KISS command byte
    hex += Digits[frame[i] >> 4];
    hex += Digits[frame[i] & 0xF];
  }
  return hex;
}

// A well-formed frame between other callsigns: the fetch must count it as "another station", not
// as damaged.
std::string AnotherStation() { return Hex(framegen::UiFrame({"CQ", 0}, {"N0CALL", 0}, {'h', 'i'})); }

// Three pages of three: beacons 1 to 5, beacon 1 heard twice, and frames
// that are not beacons.
std::vector<ServedFrame> NineFrames() {
  // By page the beacons are 1, 2 | 1, 3 | 4, 5, which makes 6 found, 5 new and 1 already archived.
  // The other three are two frames of another station and beacon 4 cut to 80 digits, 40 bytes,
  // which is too short. The second hearing of beacon 1 is dated before frames of the first page,
  // so times do not simply rise from page to page.
  return {
      {Hex(testing::Beacon(1)), "2026-03-01T12:00:00Z", "JA1AAA-PM95"},
      {AnotherStation(), "2026-03-01T12:00:05Z", "JA1AAA-PM95"},
      {Hex(testing::Beacon(2)), "2026-03-01T12:00:10Z", "JA1AAA-PM95"},
      {Hex(testing::Beacon(1)), "2026-03-01T12:00:01Z", "DL1ABC-JN58"},
      {Hex(testing::Beacon(3)), "2026-03-01T12:00:20Z", "DL1ABC-JN58"},
      {Hex(testing::Beacon(4)).substr(0, 80), "2026-03-01T12:00:29Z", "DL1ABC-JN58"},
      {Hex(testing::Beacon(4)), "2026-03-01T12:00:30Z", "W1AW-FN31"},
      {AnotherStation(), "2026-03-01T12:00:35Z", "W1AW-FN31"},
      {Hex(testing::Beacon(5)), "2026-03-01T12:00:40Z", "W1AW-FN31"},
  };
}

// The same frames as a network export file, for import-satnogs.
std::string ExportOf(const std::vector<ServedFrame>& frames) {
  // Cuts "2026-03-01T12:00:00Z" into date and time, giving "2026-03-01 12:00:00|" and the hex
  // digits. The fixed positions rely on timestamps of this form; the station that heard the frame
  // is left out.
  std::string text;
  for (const auto& f : frames) text += f.timestamp.substr(0, 10) + " " + f.timestamp.substr(11, 8) + "|" + f.hex + "\n";
  return text;
}

// Gives a test its own folder for the archive, the served frames, the token file and the request
// log. Serve starts the server and Fetch runs the command against its address; Values and Stats
// then reduce an archive to text, so that two archives can be compared as strings.
class FetchTest : public ::testing::Test {
 protected:
  std::string Db() const { return m_dir.File("archive.sqlite"); }
  std::string RequestLog() const { return m_dir.File("requests.log"); }

  // Serves frames in pages of three, with the stand-in's further options.
  std::unique_ptr<StandInServer> Serve(const std::vector<ServedFrame>& frames, std::vector<std::string> options = {}) {
    // The file must be there before the server starts. A test may rewrite it later to change what
    // a running server offers.
    testing::WriteFile(m_dir.File("frames.json"), testing::FramesJson(frames));
    std::vector<std::string> args{
        "--frames",  m_dir.File("frames.json"), "--norad", Norad, "--page-size", "3", "--token", Token, "--log",
        RequestLog()};
    args.insert(args.end(), options.begin(), options.end());
    return std::make_unique<StandInServer>(args);
  }

  RunResult Fetch(const std::string& url, std::vector<std::string> options = {}, const std::string& token = Token) {
    // Written anew on each call, so a run with a wrong token does not spoil the next one.
    testing::WriteFile(m_dir.File("token"), token + "\n");
    std::vector<std::string> args{"--db",  Db(), "fetch-satnogs", "--norad",          Norad,
                                  "--url", url,  "--token-file",  m_dir.File("token")};
    args.insert(args.end(), options.begin(), options.end());
    return RunArchive(args);
  }

  std::string Values(const std::string& db) { return RunArchive({"--db", db, "export", "--format", "values"}).out; }
  // What stats says of the beacons and receptions (not of the files they came in).
  std::string Stats(const std::string& db) {
    // The lines on the archive and its logs are dropped because they differ between a fetched and
    // an imported archive even when the beacons agree.
    std::istringstream in(RunArchive({"--db", db, "stats"}).out);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("archive:", 0) != 0 && line.rfind("logs:", 0) != 0) kept += line + "\n";
    }
    return kept;
  }

  // The requests the stand-in was sent, one JSON line each.
  std::vector<std::string> Requests() const {
    // The log grows over the fetches made from a server, so back() is the latest request and
    // size() counts those of earlier runs too.
    std::vector<std::string> lines;
    std::istringstream in(testing::ReadFile(RequestLog()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  testing::TempDir m_dir;
};

// Holds what is the same whenever all nine frames are read; the caller supplies the beacon counts,
// which depend on what the archive held before.
std::string NineFramesLine(const std::string& url, const std::string& found) {
  return url + ", satellite 99999: 3 pages, 9 frames, " + found +
         ", 3 frames not beacons (2 another station, 1 too short)\n";
}

// The parameter says whether the server speaks HTTPS.
class FetchOverTest : public FetchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FetchOverTest, ThreePagesWithAWaitGiveTheArchiveOfTheSameFramesImported) {
  const bool tls = GetParam();
  // The second request is answered with HTTP 429 and a wait of 1 s. The requests are then the
  // first page, cursor 3, cursor 3 again and cursor 6.
  std::vector<std::string> serve{"--fault", "2:429:1"}, fetch;
  if (tls) {
    testing::MakeCertificate(m_dir.Path().string(), "IP:127.0.0.1");
    serve.insert(serve.end(), {"--cert", m_dir.File("cert.pem"), "--key", m_dir.File("key.pem")});
    // The server's own certificate doubles as the authority to trust. It has to name the IP
    // address, as that is the host in the URL.
    fetch = {"--ca-file", m_dir.File("cert.pem")};
  }
  const auto server = Serve(NineFrames(), serve);
  const RunResult run = Fetch(server->Url(), fetch);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, NineFramesLine(server->Url(), "6 beacons found, 5 new, 1 already archived"));
  // Comparing the whole error output also shows that nothing but the wait was reported.
  EXPECT_EQ(run.err, "qelta-archive: " + server->Url() + ": the server is busy (HTTP 429): waiting 1 s\n");
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 4u);  // the second page asked twice
  EXPECT_NE(requests[1].find("cursor=3"), std::string::npos);
  EXPECT_NE(requests[2].find("cursor=3"), std::string::npos);
  EXPECT_NE(requests[3].find("cursor=6"), std::string::npos);
  // The repeated request and those following a next-page link must carry the token and the
  // program's name as well, not just the first.
  for (const auto& request : requests) {
    EXPECT_NE(request.find("\"authorized\": true"), std::string::npos) << request;
    EXPECT_NE(request.find("\"user_agent\": \"qelta-archive/"), std::string::npos) << request;
  }

  const std::string imported = m_dir.File("imported.sqlite"), exportFile = m_dir.File("net.txt");
  testing::WriteFile(exportFile, ExportOf(NineFrames()));
  ASSERT_EQ(RunArchive({"--db", imported, "import-satnogs", exportFile}).status, 0);
  // The import is the yardstick: fetched in pages or read from one file, the same frames must
  // leave the same values and the same counts.
  EXPECT_EQ(Values(Db()), Values(imported));
  EXPECT_EQ(Stats(Db()), Stats(imported));
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, FetchOverTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Https" : "Http"); });

TEST_F(FetchTest, FetchingAgainAsksOnlyForWhatIsNewerAndAddsNothingTwice) {
  auto server = Serve(NineFrames());
  ASSERT_EQ(Fetch(server->Url()).status, 0);
  const std::string values = Values(Db()), stats = Stats(Db());

  const RunResult again = Fetch(server->Url());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out,
            server->Url() + ", satellite 99999: 1 pages, 0 frames, 0 beacons found, 0 new, 0 already archived\n");
  // The newest frame archived is of 12:00:40, and the next fetch starts one millisecond after it.
  // Starting at 12:00:40 itself would bring beacon 5 again.
  EXPECT_NE(Requests().back().find("start=2026-03-01T12:00:40.001Z"), std::string::npos) << Requests().back();
  EXPECT_EQ(Values(Db()), values);
  EXPECT_EQ(Stats(Db()), stats);

  // Other stations heard more meanwhile: only that is fetched.
  auto frames = NineFrames();
  frames.push_back({Hex(testing::Beacon(6)), "2026-03-01T12:01:00Z", "JA1AAA-PM95"});
  // Beacon 5 again, but heard later: it passes the start time, adds a reception and no beacon.
  // With beacon 6 that takes the archive from 5 beacons and 6 receptions to 6 and 8.
  frames.push_back({Hex(testing::Beacon(5)), "2026-03-01T12:01:05Z", "JA1AAA-PM95"});
  testing::WriteFile(m_dir.File("frames.json"), testing::FramesJson(frames));
  const RunResult newer = Fetch(server->Url());
  EXPECT_EQ(newer.out,
            server->Url() + ", satellite 99999: 1 pages, 2 frames, 2 beacons found, 1 new, 1 already archived\n");
  EXPECT_NE(Stats(Db()).find("beacons: 6\nreceptions: 8\n"), std::string::npos) << Stats(Db());

  // From an earlier time on at the user's word: nothing new either.
  const RunResult since = Fetch(server->Url(), {"--since", "2026-03-01T12:00:30Z"});
  // The start time is inclusive: the frames of 12:00:30, :35, :40, 12:01:00 and 12:01:05 make
  // five, three on the first page and two on the second. Four are beacons, all known by now.
  EXPECT_EQ(since.out, server->Url() +
                           ", satellite 99999: 2 pages, 5 frames, 4 beacons found, 0 new, 4 already archived, "
                           "1 frames not beacons (1 another station)\n");
  EXPECT_NE(Stats(Db()).find("beacons: 6\n"), std::string::npos);
}

// Without --norad the satellite is the station file's, as for --forward;
// --norad wins over the file.
TEST_F(FetchTest, FetchesTheSatelliteOfTheStationFileUnlessGivenOne) {
  const auto server = Serve(NineFrames());
  // Points the configuration at the test's folder, so that the station file of whoever runs the
  // tests is neither read nor changed.
  const testing::ScopedEnvironment configHome("XDG_CONFIG_HOME", m_dir.File("config"));
  const auto stationOf = [this](std::int64_t norad) {
    network::Station station;
    station.norad = norad;
    network::WriteStationFile(m_dir.File("config/QELTA/station.conf"), station);
  };
  // A number the server is not asked for anywhere else: had the file won over --norad, the check
  // of the requests at the end would find it.
  stationOf(11111);
  const RunResult given = Fetch(server->Url());
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(given.out, NineFramesLine(server->Url(), "6 beacons found, 5 new, 1 already archived"));

  stationOf(99999);
  testing::WriteFile(m_dir.File("token"), std::string(Token) + "\n");
  // A new archive, because in the first one the fetch would start after the newest frame and find
  // nothing.
  const std::string db = m_dir.File("station.sqlite");
  const RunResult fromFile =
      RunArchive({"--db", db, "fetch-satnogs", "--url", server->Url(), "--token-file", m_dir.File("token")});
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out, NineFramesLine(server->Url(), "6 beacons found, 5 new, 1 already archived"));
  EXPECT_EQ(Values(db), Values(Db()));
  for (const std::string& request : Requests()) EXPECT_NE(request.find("satellite=99999"), std::string::npos);
}

TEST_F(FetchTest, EndsAtA404AsAtALastPage) {
  const auto server = Serve(NineFrames(), {"--end", "404"});
  const RunResult run = Fetch(server->Url());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, NineFramesLine(server->Url(), "6 beacons found, 5 new, 1 already archived"));
  // Three pages and the request answered with 404, which is not counted as a page in the summary.
  EXPECT_EQ(Requests().size(), 4u);
}

TEST_F(FetchTest, FollowsARedirectOnTheSameServer) {
  const auto server = Serve(NineFrames(), {"--fault", "2:redirect:/moved/api/telemetry/?satellite=99999&cursor=3"});
  const RunResult run = Fetch(server->Url());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, NineFramesLine(server->Url(), "6 beacons found, 5 new, 1 already archived"));
  // The redirect adds no page to the count, and the page after it is asked for under the new path,
  // not the old one.
  EXPECT_NE(Requests().back().find("/moved/api/telemetry/"), std::string::npos);
}

// One way a fetch can fail: what the server does wrong, the text the error must contain and what
// the archive holds afterwards. Rows that leave out the last fields use plain HTTP with the right
// token.
struct BadAnswer {
  const char* title;
  std::vector<std::string> serve;  // the stand-in's faults
  const char* message;             // in the error, after the page's address
  int beaconsKept;                 // the archive's beacons after the run: those before the bad page
  // trusted matters only with tls: it decides whether the failing run is given the certificate as
  // its authority.
  bool tls = false, trusted = false;
  std::string altName = "IP:127.0.0.1";
  std::string token = Token;
};

// The count kept follows from the page that fails. With the first page stored it is 2, beacons 1
// and 2; with two pages stored it is 3, as the second page adds beacon 3. A link to another server
// is refused after the page bearing it was stored, hence 2 for a fault on page 1. One bad frame
// discards its whole page. The failures before any page was read keep 0.
const BadAnswer BadAnswers[] = {
    {"NotJson", {"--fault", "2:notjson"}, "': the answer is not JSON (illegal value at byte 1)\n", 2},
    {"AnObject", {"--fault", "2:object"}, "': the answer is a JSON object, not an array of frames\n", 2},
    {"FrameNotHex", {"--fault", "2:nothex"}, "': frame 3: 'frame' 'not-hex!", 2},
    {"MillionFrames", {"--fault", "2:million"}, "': the answer is larger than 67108864 bytes; refused\n", 2},
    {"RedirectToAnotherHost",
     {"--fault", "2:redirect:http://127.0.0.2:9/api/telemetry/?satellite=99999"},
     "': redirected to another server ('http://127.0.0.2:9/api/telemetry/?satellite=99999'); refused\n",
     2},
    {"NextPageOnAnotherHost",
     {"--fault", "1:link:http://127.0.0.2:9/api/telemetry/?cursor=3"},
     "': the next page 'http://127.0.0.2:9/api/telemetry/?cursor=3' is on another server; refused\n",
     2},
    {"NextPageReadBefore",
     {"--fault", "2:link:/api/telemetry/?satellite=99999"},
     "/api/telemetry/?satellite=99999' was read before\n",
     3},
    {"ServerError", {"--fault", "3:status:500"}, "': the server answered HTTP 500 Internal Server Error\n", 3},
    {"ClosedMidAnswer", {"--fault", "2:close"}, "': cannot fetch (", 2},
    {"WaitTooLong",
     {"--fault", "2:429:86400"},
     "': the server asks to wait 86400 s, more than 600 s; fetch again later\n",
     2},
    {"TokenRefused", {}, "': the token was refused (HTTP 401)\n", 0, false, false, "IP:127.0.0.1", "not-the-token"},
    {"UntrustedCertificate", {}, "': the server's certificate does not verify (", 0, true, false},
    {"CertificateForAnotherName", {}, "': the server's certificate does not verify (", 0, true, true, "DNS:db.example"},
};

// GoogleTest finds this by argument-dependent lookup and prints the title in place of the raw
// bytes of the struct.
void PrintTo(const BadAnswer& bad, std::ostream* out) { *out << bad.title; }

class BadAnswerTest : public FetchTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(BadAnswerTest, SaysWhyAndKeepsTheArchiveAsBeforeThePage) {
  const BadAnswer& bad = GetParam();
  std::vector<std::string> serve = bad.serve, fetch;
  if (bad.tls) {
    testing::MakeCertificate(m_dir.Path().string(), bad.altName);
    serve.insert(serve.end(), {"--cert", m_dir.File("cert.pem"), "--key", m_dir.File("key.pem")});
    if (bad.trusted) fetch = {"--ca-file", m_dir.File("cert.pem")};
  }
  auto server = Serve(NineFrames(), serve);
  const RunResult run = Fetch(server->Url(), fetch, bad.token);
  EXPECT_EQ(run.status, 1);
  // The message must open with the address of the page, which begins with the server's URL and a
  // slash.
  EXPECT_EQ(run.err.rfind("qelta-archive: '" + server->Url() + "/", 0), 0u) << run.err;
  // Searched for as a part, because some messages go on with a reason from the TLS or network
  // library.
  EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
  EXPECT_NE(Stats(Db()).find("beacons: " + std::to_string(bad.beaconsKept) + "\n"), std::string::npos) << Stats(Db());

  // No mark was left: a sound fetch then reads every page, adding each beacon once.
  server = Serve(NineFrames(),
                 bad.tls ? std::vector<std::string>{"--cert", m_dir.File("cert.pem"), "--key", m_dir.File("key.pem")}
                         : std::vector<std::string>{});
  // The row with the untrusted certificate failed for want of this option; with it the same
  // certificate is accepted.
  if (bad.tls && !bad.trusted) fetch = {"--ca-file", m_dir.File("cert.pem")};
  if (bad.altName != "IP:127.0.0.1") return;  // no sound fetch from a server of another name
  const RunResult sound = Fetch(server->Url(), fetch);
  EXPECT_EQ(sound.status, 0) << sound.err;
  // The beacons kept from the failed run are not new again: with 2 kept, 3 are new; with 0 kept, 5
  // are. The text is compared as a prefix, as the rest of the line varies with the row.
  EXPECT_EQ(sound.out.find(server->Url() + ", satellite 99999: 3 pages, 9 frames, 6 beacons found, " +
                           std::to_string(5 - bad.beaconsKept) + " new"),
            0u)
      << sound.out;
  EXPECT_NE(Stats(Db()).find("beacons: 5\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Answers, BadAnswerTest, ::testing::ValuesIn(BadAnswers),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(FetchTest, TheTokenIsInNoOutputAndNoFile) {
  const std::string wrong = "wr0ng70ken0123456789abcdef0123456789abcd";
  // The server writes the token into its next page's address, which the
  // archive keeps and the messages show.
  auto server = Serve(
      NineFrames(),
      {"--fault", "1:link:/api/telemetry/?satellite=99999&cursor=3&key=" + std::string(Token), "--fault", "3:notjson"});
  // Gathers both output streams of each run, to be searched once at the end.
  std::string said;
  // A braced list is evaluated from left to right, which the faults depend on: the first fetch
  // uses up the bad link and the answer that is not JSON, the second is refused for its token and
  // the third goes through. The logs and the export then show the addresses stored by them.
  for (const auto& run :
       {Fetch(server->Url()), Fetch(server->Url(), {}, wrong), Fetch(server->Url()), RunArchive({"--db", Db(), "logs"}),
        RunArchive({"--db", Db(), "export", "--receptions", "-o", m_dir.File("receptions.csv")})}) {
    said += run.out + run.err;
  }
  setenv("SATNOGS_DB_TOKEN", Token, 1);
  const RunResult fromEnvironment =
      RunArchive({"--db", Db(), "fetch-satnogs", "--norad", Norad, "--url", server->Url()});
  // Removed before the refusals below, so they are tested without a token in the environment.
  unsetenv("SATNOGS_DB_TOKEN");
  EXPECT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
  said += fromEnvironment.out + fromEnvironment.err;
  // Both spellings must be refused with status 2, a usage error, where a failed fetch gives 1. The
  // message must not repeat the argument, as it is searched for the token too.
  for (const std::string& arg : {"--token=" + std::string(Token), std::string("--token")}) {
    const RunResult refused = RunArchive({"--db", Db(), "fetch-satnogs", "--norad", Norad, arg, Token});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind("qelta-archive: the API token is never taken on the command line: set "
                                "SATNOGS_DB_TOKEN or give --token-file FILE\n",
                                0),
              0u);
    said += refused.out + refused.err;
  }
  // These four show that the runs really took the paths meant. Without them, output lacking the
  // token could just be output lacking those messages.
  EXPECT_NE(said.find("the token was refused"), std::string::npos);
  EXPECT_NE(said.find("key=[token]"), std::string::npos) << said;
  EXPECT_NE(said.find("': the answer is not JSON"), std::string::npos) << said;
  EXPECT_NE(said.find("beacons found"), std::string::npos);
  for (const std::string& token : {std::string(Token), wrong}) {
    EXPECT_EQ(said.find(token), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
      // These two hold the token by design: Fetch writes the one, and the server logs the
      // addresses it was asked for in the other. The archive and the exported CSV are searched
      // byte by byte.
      if (entry.path().filename() == "token" || entry.path().filename() == "requests.log") continue;
      EXPECT_EQ(testing::ReadFile(entry.path().string()).find(token), std::string::npos) << entry.path();
    }
  }
}

TEST_F(FetchTest, WithoutATokenNothingIsAskedAndNoArchiveMade) {
  // A token set in the tester's own environment would let the first case go on to a request.
  unsetenv("SATNOGS_DB_TOKEN");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "qelta-archive: no API token: set SATNOGS_DB_TOKEN or give --token-file FILE\n"},
      {{"--token-file", m_dir.File("none")}, "qelta-archive: '" + m_dir.File("none") + "': cannot open\n"},
      {{"--token-file", m_dir.File("empty")},
       "qelta-archive: '" + m_dir.File("empty") + "': no token on its first line\n"},
  };
  // The token stands on the second line, so the case also shows that later lines are not looked
  // at.
  testing::WriteFile(m_dir.File("empty"), "\n" + std::string(Token) + "\n");
  for (const auto& c : cases) {
    // No server is started for this test. A request sent in spite of the missing token would end
    // in a connection error and fail the exact comparison of the message.
    std::vector<std::string> args{"--db", Db(), "fetch-satnogs", "--norad", Norad, "--url", "http://127.0.0.1:9"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RunArchive(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
  }
  // The token is looked for before the archive is opened, or an empty database would be left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(Db()));
}

}  // namespace
}  // namespace qelta::cli
