/*
 * Runs whole archive commands against real files in a temporary folder and checks the exit status,
 * both output streams and the exported files to the byte. RunArchive stands for one call of the
 * program, so what one call leaves for the next lives only in the archive and the files on disk.
 * Expected exports are built by CsvOf from beacon numbers, with the same CsvWriter as the program,
 * which ties the tests to the choice and order of beacons rather than to the CSV layout. The order
 * of calls matters: the ids that remove takes and the order of an export both follow from what was
 * added first.
 */
#include "archive_run.h"
#include "cli/archive/archive_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <tuple>

#include "archive_engines.h"
#include "archive_fixtures.h"
#include "export/csv_writer.h"

namespace qelta::cli {
namespace {

using testing::TempDir;

// The CSV the archive must export: the log CSV of these beacons, in this
// order; with times, each line led by its time field.
std::string CsvOf(const std::vector<int>& beacons, const std::vector<std::string>& times = {}, char separator = '.') {
  // Runs one write on a CsvWriter of its own and returns the text. The writer is flushed before
  // the sink is read, so that nothing it still holds is missing.
  const auto text = [separator](const auto& write) {
    StringSink sink;
    CsvWriter writer(sink, separator);
    write(writer);
    writer.Flush();
    return sink.text;
  };
  // The separator goes to the CsvWriter only; the time field is set off by ';' whatever it is.
  std::string csv = (times.empty() ? "" : "Received (UTC);") + text([](CsvWriter& w) { w.WriteHeader(); });
  for (std::size_t i = 0; i < beacons.size(); ++i) {
    const TelemetryRecord record = testing::RecordOf(testing::Beacon(beacons[i]));
    // An undated beacon has an empty time, which still leaves its ';' so that the columns line up.
    // When times is not empty it needs an entry for each beacon, as it is read by the same index.
    csv += (times.empty() ? "" : times[i] + ";") + text([&](CsvWriter& w) { w.WriteRecord(record); });
  }
  return csv;
}

// One step: a file made and added (a KISS log) or imported (an export).
struct Step {
  // A bare name inside the test's folder. Using it again in a later step means the same path,
  // which is how a case adds a file twice or rewrites it.
  std::string name;
  std::string content;  // empty: the file as an earlier step left it
  // Chooses the command for the step: import-satnogs when true, add when false.
  bool network = false;
  std::string report;  // the command's line for it, after "NAME: "
};

// A sequence of steps on one archive and what the archive must give afterwards. The steps run in
// the order listed, each on top of the ones before.
struct OverlapCase {
  const char* title;
  std::vector<Step> steps;
  // Each beacon stands once, at the place of its first arrival and not of its time: in
  // NetworkExportFirstThenTheLog this is 3, 2, 1 although beacon 2 was received before 3.
  std::vector<int> exported;           // beacon numbers, in archive order
  // One entry for each beacon in exported, empty where no source gave a time.
  std::vector<std::string> utcFields;  // the first column of export --utc
  std::string stats = {};              // stats after its "archive:" line; empty: not checked
};

// Names the case in test listings instead of its bytes.
void PrintTo(const OverlapCase& overlap, std::ostream* out) { *out << overlap.title; }

// Builds the text of a network export, one line for each pair in the order given, so a case can
// list receptions out of time order.
std::string Net(std::initializer_list<std::pair<const char*, int>> lines) {
  std::string text;
  for (const auto& [time, n] : lines) text += testing::ExportLine(time, n);
  return text;
}

// Dated logs give their times as offsets in milliseconds: Noon + 10'250 is 12:00:10.250.
constexpr std::int64_t Noon = 1'772'366'400'000;  // 2026-03-01T12:00:00Z

const OverlapCase OverlapCases[] = {
    {"SameBeaconsInTwoLogs",
     {{"a.kss", testing::LogOf({1, 2, 3}), false, "3 beacons found, 3 new, 0 already archived"},
      {"b.kss", testing::LogOf({2, 3, 4}), false, "3 beacons found, 1 new, 2 already archived"}},
     {1, 2, 3, 4},
     {"", "", "", ""}},
    {"LogAddedTwice",
     {{"a.kss", testing::LogOf({1, 2}), false, "2 beacons found, 2 new, 0 already archived"},
      {"a.kss", "", false, "already archived, nothing added"}},
     {1, 2},
     {"", ""}},
    {"CopyOfALogUnderAnotherName",
     {{"a.kss", testing::LogOf({2, 1}), false, "2 beacons found, 2 new, 0 already archived"},
      {"copy.kss", testing::LogOf({2, 1}), false, "2 beacons found, 0 new, 2 already archived"}},
     {2, 1},
     {"", ""}},
    {"LogChangedSinceItWasAdded",
     {{"a.kss", testing::LogOf({1}), false, "1 beacons found, 1 new, 0 already archived"},
      {"a.kss", testing::LogOf({1, 5}), false, "2 beacons found, 1 new, 1 already archived"}},
     {1, 5},
     {"", ""}},
    {"BeaconRepeatedInOneLog",
     {{"a.kss", testing::LogOf({1, 1, 2, 1}), false, "4 beacons found, 2 new, 2 already archived"}},
     {1, 2},
     {"", ""}},
    {"NetworkExportOfTheSamePass",
     {{"a.kss", testing::LogOf({1, 2, 3}), false, "3 beacons found, 3 new, 0 already archived"},
      {"net.txt", Net({{"2026-03-01 12:00:10", 2}, {"2026-03-01 12:00:20", 3}, {"2026-03-01 12:00:30", 5}}), true,
       "3 lines, 3 beacons found, 1 new, 2 already archived"}},
     {1, 2, 3, 5},
     {"", "2026-03-01T12:00:10.000Z", "2026-03-01T12:00:20.000Z", "2026-03-01T12:00:30.000Z"}},
    {"NetworkExportFirstThenTheLog",
     {{"net.txt", Net({{"2026-03-01 12:00:20", 3}, {"2026-03-01 12:00:10", 2}}), true,
       "2 lines, 2 beacons found, 2 new, 0 already archived"},
      {"a.kss", testing::LogOf({1, 2, 3}), false, "3 beacons found, 1 new, 2 already archived"},
      {"net.txt", "", true, "already archived, nothing added"}},
     {3, 2, 1},
     {"2026-03-01T12:00:20.000Z", "2026-03-01T12:00:10.000Z", ""}},
    {"TwoStationsExportsEarliestTimeKept",
     {{"one.txt", Net({{"2026-03-01 12:00:09", 4}}), true, "1 lines, 1 beacons found, 1 new, 0 already archived"},
      {"two.txt", Net({{"2026-03-01 12:00:07", 4}, {"2026-03-01 12:00:11", 6}}), true,
       "2 lines, 2 beacons found, 1 new, 1 already archived"},
      {"three.txt", Net({{"2026-03-01 12:00:08", 4}}), true, "1 lines, 1 beacons found, 0 new, 1 already archived"}},
     {4, 6},
     {"2026-03-01T12:00:07.000Z", "2026-03-01T12:00:11.000Z"}},
    // Each beacon's earliest reception leads, whichever source gave it.
    {"LiveRecordedLogAndTheNetworkExportOfThePass",
     {{"live.kss", testing::DatedLogOf({{Noon + 10'250, 1}, {Noon + 20'500, 2}, {Noon + 30'750, 3}}), false,
       "3 beacons found, 3 new, 0 already archived"},
      {"net.txt", Net({{"2026-03-01 12:00:09", 1}, {"2026-03-01 12:00:21", 2}, {"2026-03-01 12:00:30", 3}}), true,
       "3 lines, 3 beacons found, 0 new, 3 already archived"}},
     {1, 2, 3},
     {"2026-03-01T12:00:09.000Z", "2026-03-01T12:00:20.500Z", "2026-03-01T12:00:30.000Z"},
     "beacons: 3\nreceptions: 6\nlogs: 2\nfirst reception: 2026-03-01T12:00:09.000Z\n"
     "last reception: 2026-03-01T12:00:30.750Z\nsatellite time: 10 s to 30 s (0d 00:00:10 to 0d 00:00:30)\n"},
};

// The parameter pairs a case with an engine, so the same expectations must hold whichever engine
// keeps the archive.
class OverlappingFiles : public ::testing::TestWithParam<std::tuple<OverlapCase, testing::ArchiveEngine>> {};

// Plays the steps of a case and checks each report, then compares the exports with and without
// times, and stats where the case gives it.
TEST_P(OverlappingFiles, GiveTheExactArchiveExport) {
  const TempDir dir;
  const auto& [overlap, engine] = GetParam();
  // Declares where, whose location is both what --db is given and what stats prints after
  // 'archive: '.
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, engine, dir.File("archive.sqlite"));
  const std::string db = where.location;
  for (const auto& step : overlap.steps) {
    const std::string path = dir.File(step.name);
    // With no content the file stays untouched, time stamp included, and must be recognised as
    // already archived.
    if (!step.content.empty()) {
      // A rewritten file must look changed even within the clock's grain.
      const bool existed = std::filesystem::exists(path);
      testing::WriteFile(path, step.content);
      if (existed)
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    }
    const RunResult run = RunArchive({"--db", db, step.network ? "import-satnogs" : "add", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, path + ": " + step.report + "\n");
    // The overlaps are ordinary input: a beacon or file archived before is counted in the report
    // and draws no message on the error stream.
    EXPECT_EQ(run.err, "");
  }
  // ASSERT, because the comparison after it would only read a file that was not written.
  ASSERT_EQ(RunArchive({"--db", db, "export", "-o", dir.File("all.csv")}).status, 0);
  EXPECT_EQ(testing::ReadFile(dir.File("all.csv")), CsvOf(overlap.exported));
  ASSERT_EQ(RunArchive({"--db", db, "export", "--utc", "-o", dir.File("utc.csv")}).status, 0);
  EXPECT_EQ(testing::ReadFile(dir.File("utc.csv")), CsvOf(overlap.exported, overlap.utcFields));
  if (!overlap.stats.empty()) {
    const RunResult stats = RunArchive({"--db", db, "stats"});
    EXPECT_EQ(stats.out, "archive: " + db + "\n" + overlap.stats);
  }
}

// Every case is combined with every engine that ArchiveEngines lists, so a new entry in
// OverlapCases needs nothing here.
INSTANTIATE_TEST_SUITE_P(Archive, OverlappingFiles,
                         ::testing::Combine(::testing::ValuesIn(OverlapCases),
                                            ::testing::ValuesIn(testing::ArchiveEngines())),
                         [](const auto& info) {
                           // The case title becomes part of the test's name, so titles must be
                           // unique and hold letters and digits only, as GoogleTest requires.
                           return std::string(std::get<0>(info.param).title) + "On" +
                                  testing::EngineName(std::get<1>(info.param));
                         });

// A station given to add names the log in logs and its receptions in the
// export; remove takes a log out by id or path, and says which it did not
// find while doing the others.
TEST(ArchiveCommand, StationAndRemove) {
  const TempDir dir;
  const std::string db = dir.File("archive.sqlite");
  testing::WriteFile(dir.File("a.kss"), testing::LogOf({1, 2}));
  testing::WriteFile(dir.File("b.kss"), testing::LogOf({2, 3}));
  testing::WriteFile(dir.File("c.kss"), testing::LogOf({4}));
  ASSERT_EQ(RunArchive({"--db", db, "add", "--station", "JA1YXP", dir.File("a.kss")}).status, 0);
  // Ids follow the order of adding: a.kss has 1 from the call before, b.kss gets 2 and c.kss 3.
  ASSERT_EQ(RunArchive({"--db", db, "add", dir.File("b.kss"), dir.File("c.kss")}).status, 0);
  const RunResult logs = RunArchive({"--db", db, "logs"});
  EXPECT_NE(logs.out.find("1 " + dir.File("a.kss") + ": KISS log, station JA1YXP, added "), std::string::npos)
      << logs.out;
  ASSERT_EQ(RunArchive({"--db", db, "export", "--receptions", "-o", dir.File("receptions.csv")}).status, 0);
  const std::string receptions = testing::ReadFile(dir.File("receptions.csv"));
  // The leading newline ties the match to the start of a row: beacon 1, no reception time, and the
  // station where the source would stand.
  EXPECT_NE(receptions.find("\n1,,JA1YXP,"), std::string::npos) << receptions;

  // An id, a path that was never archived and an archived path in one call. The one in the middle
  // makes the status 1, yet the one after it is still removed.
  const RunResult removed = RunArchive({"--db", db, "remove", "1", dir.File("nothing.kss"), dir.File("c.kss")});
  EXPECT_EQ(removed.status, 1);
  // a.kss held beacons 1 and 2, but b.kss has 2 as well, so two receptions go and only beacon 1
  // goes with them.
  EXPECT_EQ(removed.out, "1: removed, 2 receptions, 1 beacons no other file had\n" + dir.File("c.kss") +
                             ": removed, 1 receptions, 1 beacons no other file had\n");
  EXPECT_EQ(removed.err, "qelta-archive: '" + db + "': no archived file at '" + dir.File("nothing.kss") + "'\n");
  ASSERT_EQ(RunArchive({"--db", db, "export", "-o", dir.File("all.csv")}).status, 0);
  // Beacon 2 stays through its reception in b.kss.
  EXPECT_EQ(testing::ReadFile(dir.File("all.csv")), CsvOf({2, 3}));
}

// The test runs in dir, so that relative names resolve there.
class WorkingFolder {
 public:
  // The old folder is read in the initializer, before the body changes it; the other way round
  // there would be nothing to return to.
  explicit WorkingFolder(const std::filesystem::path& dir) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingFolder() { std::filesystem::current_path(m_previous); }
  // A copy would change the folder back a second time, at the end of its own life.
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path m_previous;
};

// The ids logs lists, each followed by a space.
std::string ArchivedIds(const std::string& db) {
  // Takes the text before the first space of each line, so a line '2 /x/b.kss: KISS log' adds '2
  // '. An archive without logs gives an empty string.
  std::string ids;
  const std::string logs = RunArchive({"--db", db, "logs"}).out;
  // The step relies on every line ending in a newline: past the last one, line equals logs.size()
  // and the loop ends.
  for (std::size_t line = 0; line < logs.size(); line = logs.find('\n', line) + 1) {
    ids += logs.substr(line, logs.find(' ', line) - line) + " ";
  }
  return ids;
}

// Digits are an id, unless they also name an archived file: then remove
// takes out nothing and says how to give either; './1' is the file.
TEST(ArchiveCommand, RemoveRefusesAnIdThatIsAlsoAnArchivedFile) {
  const TempDir dir;
  // Declared after dir and so destroyed before it: the process has left the folder by the time dir
  // goes.
  const WorkingFolder here(dir.Path());
  const std::string db = dir.File("archive.sqlite"), named = dir.File("1");
  testing::WriteFile(dir.File("pass.kss"), testing::LogOf({1}));
  testing::WriteFile(dir.File("b.kss"), testing::LogOf({2}));
  testing::WriteFile(named, testing::LogOf({3}));
  // The ids become 1 for pass.kss, 2 for b.kss and 3 for the file named 1, so '1' can mean two
  // different logs.
  ASSERT_EQ(RunArchive({"--db", db, "add", "pass.kss", "b.kss", "1"}).status, 0);

  // The clear id comes first on purpose: 2 must stay as well, so all arguments have to be resolved
  // before anything is removed.
  const RunResult refused = RunArchive({"--db", db, "remove", "2", "1"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "qelta-archive: '1' is ambiguous: the id 1 or the archived file '" + named +
                             "'; give './1' for the file, or the path logs shows for id 1\n");
  EXPECT_EQ(ArchivedIds(db), "1 2 3 ");

  // With './' in front the argument is no longer digits only and can only be a path. It takes out
  // id 3 and leaves id 1 alone.
  const RunResult file = RunArchive({"--db", db, "remove", "./1"});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, "./1: removed, 1 receptions, 1 beacons no other file had\n");
  EXPECT_EQ(ArchivedIds(db), "1 2 ");
  // The file is still there but no longer archived: the digits are the id.
  const RunResult id = RunArchive({"--db", db, "remove", "1"});
  EXPECT_EQ(id.status, 0) << id.err;
  EXPECT_EQ(ArchivedIds(db), "2 ");
}

// A file named as its own id: both readings take out the same log.
TEST(ArchiveCommand, RemoveTakesAFileNamedAsItsOwnId) {
  const TempDir dir;
  const WorkingFolder here(dir.Path());
  const std::string db = dir.File("archive.sqlite");
  testing::WriteFile(dir.File("1"), testing::LogOf({1}));
  testing::WriteFile(dir.File("b.kss"), testing::LogOf({2}));
  // The file named 1 is added first and gets id 1, so there is nothing to ask about and remove
  // goes ahead.
  ASSERT_EQ(RunArchive({"--db", db, "add", "1", "b.kss"}).status, 0);
  const RunResult removed = RunArchive({"--db", db, "remove", "1"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(ArchivedIds(db), "2 ");
}

// Timestamp frames past 9999 date nothing: their beacons are archived
// without a time, counted and exported like every other.
TEST(ArchiveCommand, TimesPastTheYear9999AreNotArchived) {
  const TempDir dir;
  const std::string db = dir.File("archive.sqlite"), log = dir.File("odd.kss");
  // The last two entries sit on either side of the limit: LatestTimestampMs is still a time, one
  // millisecond more is not. The largest 64-bit value shows that a number far past it is handled
  // the same way.
  testing::WriteFile(log, testing::DatedLogOf({{Noon, 1},
                                               {std::numeric_limits<std::int64_t>::max(), 2},
                                               {LatestTimestampMs + 1, 3},
                                               {LatestTimestampMs, 4}}));
  ASSERT_EQ(RunArchive({"--db", db, "add", log}).status, 0);
  // All four count as beacons and receptions, while first and last reception come from the two
  // dated ones.
  EXPECT_EQ(RunArchive({"--db", db, "stats"}).out,
            "archive: " + db +
                "\nbeacons: 4\nreceptions: 4\nlogs: 1\n"
                "first reception: 2026-03-01T12:00:00.000Z\nlast reception: 9999-12-31T23:59:59.999Z\n"
                "satellite time: 10 s to 40 s (0d 00:00:10 to 0d 00:00:40)\n");
  ASSERT_EQ(RunArchive({"--db", db, "export", "--receptions", "-o", dir.File("r.csv")}).status, 0);
  // The source column holds the resolved path, which can differ from the name given to add when
  // the temporary folder is reached through a link.
  const std::string source = std::filesystem::canonical(log).string();
  // By time, the undated last; each at its frame's offset.
  EXPECT_EQ(testing::ReadFile(dir.File("r.csv")),
            "beacon_id,received_utc,source,position\r\n"
            "1,2026-03-01T12:00:00.000Z," +
                source +
                ",43\r\n"
                "4,9999-12-31T23:59:59.999Z," +
                source +
                ",461\r\n"
                "2,," +
                source +
                ",182\r\n"
                "3,," +
                source + ",321\r\n");
}

// The missing file comes first, so a.kss goes in only if the command carries on. A file that opens
// but holds no beacon gets its report with zero counts and a message as well.
TEST(ArchiveCommand, AFailedFileDoesNotStopTheOthers) {
  const TempDir dir;
  const std::string db = dir.File("archive.sqlite");
  testing::WriteFile(dir.File("a.kss"), testing::LogOf({1}));
  testing::WriteFile(dir.File("noise.kss"), "no frames here");
  const RunResult run =
      RunArchive({"--db", db, "add", dir.File("missing.kss"), dir.File("noise.kss"), dir.File("a.kss")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, dir.File("noise.kss") + ": 0 beacons found, 0 new, 0 already archived\n" + dir.File("a.kss") +
                         ": 1 beacons found, 1 new, 0 already archived\n");
  EXPECT_EQ(run.err, "qelta-archive: '" + dir.File("missing.kss") + "': cannot open (No such file or directory)\n" +
                         "qelta-archive: " + dir.File("noise.kss") + ": no beacon of JQ1YGU found\n");
}

// Files all archived before are told so from a read: an archive damaged
// away from its list of files says so only when something is to be added.
TEST(ArchiveCommand, FilesGivenAgainAreToldFromARead) {
  const TempDir dir;
  const std::string db = dir.File("archive.sqlite");
  for (const auto& [name, beacons] : {std::pair{"a.kss", std::vector{1, 2}}, {"b.kss", {3}}, {"c.kss", {4}}})
    testing::WriteFile(dir.File(name), testing::LogOf(beacons));
  const std::string a = dir.File("a.kss"), b = dir.File("b.kss"), c = dir.File("c.kss");
  const std::string again = ": already archived, nothing added\n";
  ASSERT_EQ(RunArchive({"--db", db, "add", a}).status, 0);
  const RunResult mixed = RunArchive({"--db", db, "add", a, b});
  EXPECT_EQ(mixed.status, 0);
  EXPECT_EQ(mixed.out, a + again + b + ": 1 beacons found, 1 new, 0 already archived\n");
  // Given in the other order than they were added, to show that the reports follow the arguments.
  const RunResult both = RunArchive({"--db", db, "add", b, a});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, b + again + a + again);

  std::string damaged = testing::ReadFile(db);
  // The SQLite header keeps the page size at bytes 16 and 17, high byte first: 16 and 0 make 16 *
  // 256 + 0 = 4096. The casts keep a byte above 127 from turning negative.
  const std::size_t page = static_cast<unsigned char>(damaged[16]) * 256u + static_cast<unsigned char>(damaged[17]);
  // The replacement is as long as the page, so the file keeps its size and only the content of
  // that page is wrong.
  damaged.replace(damaged.size() - page, page, std::string(page, '\x55'));  // the last page: not the files' list
  testing::WriteFile(db, damaged);
  const RunResult told = RunArchive({"--db", db, "add", a, b});
  EXPECT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(told.out, a + again + b + again);
  // One new file among the known ones is enough to need a write, and then the damage must be found
  // before anything is changed.
  const RunResult refused = RunArchive({"--db", db, "add", a, c});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("damaged archive"), std::string::npos) << refused.err;
  // Compared inside EXPECT_TRUE so that a failure does not print two whole databases.
  EXPECT_TRUE(testing::ReadFile(db) == damaged) << "the damaged archive changed";
}

TEST(ArchiveCommand, MalformedImportLinesAreNamedAndTheRestGoesIn) {
  const TempDir dir;
  const std::string db = dir.File("archive.sqlite");
  testing::WriteFile(dir.File("net.txt"), testing::ExportLine("2026-03-01 12:00:01", 1) + "garbage\n" +
                                              testing::ExportLine("2026-03-01 12:00:02", 2) +
                                              "2026-03-01 12:00:03|0\n");
  const RunResult run = RunArchive({"--db", db, "import-satnogs", dir.File("net.txt")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            dir.File("net.txt") + ": 4 lines, 2 beacons found, 2 new, 0 already archived, 2 malformed lines\n");
  const std::string prefix = "qelta-archive: " + dir.File("net.txt") + ": line ";
  const std::string why = ": malformed (not 'YYYY-MM-DD HH:MM:SS|HEXFRAME'); skipped\n";
  EXPECT_EQ(run.err, prefix + "2" + why + prefix + "4" + why);
}

TEST(ArchiveCommand, StatsAndExportInTheLocalesSeparator) {
  const TempDir dir;
  const std::string db = dir.File("archive.sqlite");
  // Beacon 7 before 3, so the export shows archive order and not number order. Beacon n carries a
  // satellite time of n times 10 s, hence 30 s to 70 s in stats.
  testing::WriteFile(dir.File("a.kss"), testing::LogOf({7, 3}));
  testing::WriteFile(dir.File("net.txt"),
                     testing::ExportLine("2026-03-01 12:00:09", 3) + testing::ExportLine("2026-03-02 00:00:00", 3));
  RunArchive({"--db", db, "add", dir.File("a.kss")});
  RunArchive({"--db", db, "import-satnogs", dir.File("net.txt")});
  const RunResult stats = RunArchive({"--db", db, "stats"});
  EXPECT_EQ(stats.status, 0);
  // Beacon 3 counts once but has three receptions, one from the log and two from the network,
  // which with beacon 7 makes four. The undated ones add to the count and leave the first and last
  // reception alone.
  EXPECT_EQ(stats.out, "archive: " + db +
                           "\nbeacons: 2\nreceptions: 4\nlogs: 2\n"
                           "first reception: 2026-03-01T12:00:09.000Z\nlast reception: 2026-03-02T00:00:00.000Z\n"
                           "satellite time: 30 s to 70 s (0d 00:00:30 to 0d 00:01:10)\n");
  ASSERT_EQ(RunArchive({"--db", db, "export", "-o", dir.File("comma.csv")}, ',').status, 0);
  EXPECT_EQ(testing::ReadFile(dir.File("comma.csv")), CsvOf({7, 3}, {}, ','));
}

TEST(ArchiveCommand, RefusedArchiveAndUsageErrors) {
  const TempDir dir;
  testing::WriteFile(dir.File("a.kss"), testing::LogOf({1}));
  // A log given as the archive must be refused before anything is written to it.
  const RunResult refused = RunArchive({"--db", dir.File("a.kss"), "stats"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "qelta-archive: '" + dir.File("a.kss") +
                             "': not a QELTA archive (not an SQLite database); left unchanged\n");
  const RunResult usage = RunArchive({"add"});
  // Status 2 means the command line was wrong; status 1, as above and below, means the command was
  // understood but could not be carried out.
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "qelta-archive: no file given\n(qelta-archive --help shows the usage)\n");
  ASSERT_EQ(RunArchive({"--db", dir.File("x.sqlite"), "add", dir.File("a.kss")}).status, 0);
  const RunResult unwritable =
      RunArchive({"--db", dir.File("x.sqlite"), "export", "-o", dir.File("no/such/folder/x.csv")});
  EXPECT_EQ(unwritable.status, 1);
  // The failed export has made neither the missing folders nor a partial file, and no helper file
  // of the archive is left beside it.
  EXPECT_EQ(testing::Listing(dir.Path()), "a.kss x.sqlite ");
}

}  // namespace
}  // namespace qelta::cli
