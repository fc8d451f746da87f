// The archive's rows on every engine: the values beside each beacon, a
// file removed and added again, the station of a file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <tuple>

#include "archive/archive.h"
#include "archive/beacon_values.h"
#include "archive/open_archive.h"
#include "archive_engines.h"
#include "archive_fixtures.h"
#include "format/column_name.h"
#include "format/utc_time.h"
#include "model/channel_catalogue.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

using testing::ArchiveEngine;
using testing::TempDir;

class ArchiveRows : public ::testing::TestWithParam<ArchiveEngine> {};

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveRows, ::testing::ValuesIn(testing::ArchiveEngines()),
                         [](const auto& info) { return testing::EngineName(info.param); });

constexpr std::int64_t Noon = 1'772'366'400'000;  // 2026-03-01T12:00:00Z

// Every column of beacon_values, for beacons of all kinds of values (a
// generated pass) with and without times, against the decoder's own
// values, compared exactly.
TEST_P(ArchiveRows, BeaconValuesAreTheDecodersValuesAtFullPrecision) {
  const TempDir dir;
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  const auto frames = testing::WriteGeneratedLog(dir.File("pass.kss"), {.beacons = 300, .othersRatio = 0, .seed = 3});
  Archive archive = OpenArchive(where.location);
  archive.AddFile({dir.File("pass.txt"), 1, 1, SourceKind::NetworkExport}, [&](const Archive::ReceptionSink& sink) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const auto ms =
          i % 3 == 0 ? std::nullopt : std::optional<std::int64_t>(Noon + 1234 * static_cast<std::int64_t>(i));
      sink({frames[i], testing::RecordOf(frames[i]).Value[3], i + 1, ms});
    }
  });

  std::string columns = "v.received_ms, v.received_utc, v.sat_time, v.decoding, b.telemetry";
  for (int ch = 0; ch < ChannelCount; ++ch) columns += ", v." + ColumnName(Channel(ch).label.Name);
  auto read = archive.Db().Prepare("SELECT " + columns +
                                   " FROM beacon_values v JOIN beacons b ON b.id = v.beacon_id ORDER BY v.beacon_id");
  std::size_t rows = 0;
  while (read->Step()) {
    SCOPED_TRACE(rows);
    const auto& frame = frames.at(rows);
    const TelemetryRecord record = testing::RecordOf(frame);
    const auto bytes = read->Bytes(4);
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), frame.begin() + TelemetryOffset));
    if (rows % 3 == 0) {
      EXPECT_TRUE(read->IsNull(0) && read->IsNull(1));
    } else {
      const std::int64_t ms = Noon + 1234 * static_cast<std::int64_t>(rows);
      EXPECT_EQ(read->Int(0), ms);
      EXPECT_EQ(read->Text(1), UtcTime(ms));
    }
    EXPECT_EQ(read->Real(2), record.Value[3]);
    EXPECT_EQ(read->Int(3), ValuesDecoding);
    for (int ch = 0; ch < ChannelCount; ++ch) EXPECT_EQ(read->Real(5 + ch), record.Value[ch]) << ch;
    ++rows;
  }
  EXPECT_EQ(rows, frames.size());
}

// What the archive holds, by content rather than by id: each beacon's
// bytes with its first file (if asked), earliest time and values' time,
// and every reception with its file.
std::string Contents(Archive& archive, bool firstFiles = true) {
  const auto paths = archive.LogPaths();
  std::map<std::int64_t, std::string> bytesOf;
  std::vector<std::string> beacons, receptions;
  archive.ForEachBeacon([&](const ArchivedBeacon& b) {
    std::string bytes;
    for (const std::uint8_t byte : b.telemetry) bytes += std::to_string(byte) + ".";
    bytesOf[b.id] = bytes;
    beacons.push_back(bytes + " " + (firstFiles ? paths.at(static_cast<std::size_t>(b.logId)) : "") + " " +
                      (b.receivedMs ? UtcTime(*b.receivedMs) : "-"));
  });
  archive.ForEachReception([&](const ArchivedReception& r) {
    receptions.push_back(bytesOf.at(r.beaconId) + " " + paths.at(static_cast<std::size_t>(r.logId)) + " " +
                         std::to_string(r.position) + " " + (r.receivedMs ? UtcTime(*r.receivedMs) : "-"));
  });
  auto values = archive.Db().Prepare(
      "SELECT count(*) FROM beacon_values v JOIN beacons b ON b.id = v.beacon_id"
      " WHERE coalesce(v.received_ms, -1) = coalesce(b.received_ms, -1)");
  values->Step();
  std::sort(receptions.begin(), receptions.end());
  if (!firstFiles) std::sort(beacons.begin(), beacons.end());
  std::string text = "values in step: " + std::to_string(values->Int(0)) + "\n";
  for (const auto& line : beacons) text += line + "\n";
  for (const auto& line : receptions) text += line + "\n";
  return text;
}

// Every id the archive has handed out, in order: the files', the beacons'
// (with their first file's) and the receptions' (with their beacon's and
// file's). Another program's export or query sees these numbers.
std::string Ids(Archive& archive) {
  std::string text;
  const auto list = [&](const std::string& what, const std::string& query) {
    auto rows = archive.Db().Prepare(query);
    while (rows->Step()) {
      text += what;
      for (int column = 0; column < 3 && !rows->IsNull(column); ++column)
        text += " " + std::to_string(rows->Int(column));
      text += "\n";
    }
  };
  list("log", "SELECT id, NULL, NULL FROM logs ORDER BY id");
  list("beacon",
       "SELECT b.id, b.log_id, v.beacon_id FROM beacons b JOIN beacon_values v ON v.beacon_id = b.id ORDER BY b.id");
  list("reception", "SELECT id, beacon_id, log_id FROM receptions ORDER BY id");
  return text;
}

// Three overlapping logs, each removed in turn: its receptions go, the
// beacons only it had go, the others take their earliest time from what
// remains. Added again, the last added gives the archive it had, in the
// same order and by the same ids; another gives the same beacons and
// receptions, though a beacon it was the first to bring now has another
// first file.
TEST_P(ArchiveRows, RemoveThenAddAgainGivesTheArchiveItHad) {
  const struct {
    const char* log;
    std::uint64_t receptions, beacons;  // what removing it takes
    std::string firstOfTwo;             // beacon 2's earliest time while it is away
  } cases[] = {
      {"a.kss", 3, 1, "2026-03-01T12:00:05.000Z"},
      {"b.kss", 3, 0, "2026-03-01T12:00:02.000Z"},
      {"c.kss", 2, 1, "2026-03-01T12:00:02.000Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    const TempDir dir;
    QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
    testing::WriteFile(dir.File("a.kss"), testing::DatedLogOf({{Noon + 1000, 1}, {Noon + 2000, 2}, {Noon + 3000, 3}}));
    testing::WriteFile(dir.File("b.kss"), testing::DatedLogOf({{Noon + 5000, 2}, {Noon + 6000, 4}, {Noon + 7000, 3}}));
    testing::WriteFile(dir.File("c.kss"), testing::LogOf({4, 5}));
    Archive archive = OpenArchive(where.location);
    for (const char* log : {"a.kss", "b.kss", "c.kss"}) archive.AddLog(dir.File(log));
    const bool last = std::string(c.log) == "c.kss";
    const std::string before = Contents(archive, last);
    const std::string idsBefore = Ids(archive);
    const std::string path = std::filesystem::canonical(dir.File(c.log)).string();

    const RemoveReport removed = archive.Remove(dir.File(c.log));
    EXPECT_EQ(removed.logs, 1u);
    EXPECT_EQ(removed.receptions, c.receptions);
    EXPECT_EQ(removed.beacons, c.beacons);
    const std::string away = Contents(archive);
    EXPECT_EQ(away.find(" " + path + " "), std::string::npos) << away;
    EXPECT_NE(away.find(" " + c.firstOfTwo + "\n"), std::string::npos) << away;
    EXPECT_EQ(away.substr(0, away.find('\n')), "values in step: " + std::to_string(archive.Stats().beacons));
    EXPECT_EQ(archive.Stats().beacons, 5 - static_cast<std::int64_t>(c.beacons));

    EXPECT_FALSE(archive.AddLog(dir.File(c.log)).alreadyArchived);
    EXPECT_EQ(Contents(archive, last), before);
    if (last) {
      EXPECT_EQ(Ids(archive), idsBefore);
    }
  }
}

// The files added last, removed in any order and added again in theirs,
// take back the very ids they had: ids number on from the largest left,
// not from the largest ever handed out.
TEST_P(ArchiveRows, TheLastFilesRemovedAndAddedAgainTakeBackTheirIds) {
  const std::vector<std::vector<const char*>> removals = {{"c.kss", "b.kss"}, {"b.kss", "c.kss"}};
  for (const auto& removed : removals) {
    SCOPED_TRACE(removed.front() + std::string(" first"));
    const TempDir dir;
    QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
    testing::WriteFile(dir.File("a.kss"), testing::LogOf({1, 2, 3}));
    testing::WriteFile(dir.File("b.kss"), testing::LogOf({3, 4, 5}));
    testing::WriteFile(dir.File("c.kss"), testing::LogOf({5, 6, 1}));
    Archive archive = OpenArchive(where.location);
    for (const char* log : {"a.kss", "b.kss", "c.kss"}) archive.AddLog(dir.File(log));
    const std::string before = Ids(archive);

    for (const char* log : removed) archive.Remove(dir.File(log));
    for (const char* log : {"b.kss", "c.kss"}) {
      if (std::find(removed.begin(), removed.end(), std::string_view(log)) != removed.end()) {
        archive.AddLog(dir.File(log));
      }
    }
    EXPECT_EQ(Ids(archive), before);
  }
}

TEST_P(ArchiveRows, RemovingByIdAndWhatIsNotArchived) {
  const TempDir dir;
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  testing::WriteFile(dir.File("a.kss"), testing::LogOf({1, 2}));
  testing::WriteFile(dir.File("b.kss"), testing::LogOf({2, 3}));
  Archive archive = OpenArchive(where.location);
  archive.AddLog(dir.File("a.kss"));
  archive.AddLog(dir.File("b.kss"));
  const RemoveReport removed = archive.Remove(std::int64_t{1});
  EXPECT_EQ(removed.beacons, 1u);
  const ArchiveStats stats = archive.Stats();
  EXPECT_EQ(stats.logs, 1);
  EXPECT_EQ(stats.beacons, 2);
  EXPECT_EQ(stats.receptions, 2);
  const struct {
    std::function<void()> remove;
    std::string message;
  } missing[] = {
      {[&] { archive.Remove(std::int64_t{1}); }, "no archived file with id 1"},
      {[&] { archive.Remove(dir.File("a.kss")); },
       "no archived file at '" + std::filesystem::canonical(dir.File("a.kss")).string() + "'"},
  };
  for (const auto& m : missing) {
    try {
      m.remove();
      ADD_FAILURE() << m.message;
    } catch (const QeltaError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + archive.Path() + "': " + m.message);
    }
  }
  EXPECT_EQ(archive.Stats().receptions, 2);
  Archive reading = OpenArchive(where.location, ArchiveAccess::Read);
  EXPECT_THROW(reading.Remove(std::int64_t{2}), QeltaError);
}

// A file's station names its receptions in the exports; without one, the
// file's path does.
TEST_P(ArchiveRows, ReceptionsAreNamedByTheirStationElseTheirFile) {
  const TempDir dir;
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  testing::WriteFile(dir.File("a.kss"), testing::DatedLogOf({{Noon + 1000, 1}}));
  testing::WriteFile(dir.File("b.kss"), testing::DatedLogOf({{Noon + 2000, 1}}));
  Archive archive = OpenArchive(where.location);
  archive.AddLog(dir.File("a.kss"), nullptr, "JA1YXP");
  archive.AddLog(dir.File("b.kss"));
  std::vector<std::string> sources;
  archive.ForEachReceptionByTime({}, [&](const SourcedReception& r) { sources.push_back(r.source); });
  EXPECT_EQ(sources, (std::vector<std::string>{"JA1YXP", std::filesystem::canonical(dir.File("b.kss")).string()}));
  const auto logs = archive.Logs();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].station, "JA1YXP");
  EXPECT_EQ(logs[1].station, "");
}

// Fetched frames name their station: the same reception fetched again
// under another page's address (or twice in one page) is kept once, while
// a reception naming no station (a station's own log) is kept every time.
TEST_P(ArchiveRows, AReceptionNamingItsStationIsKeptOnce) {
  const TempDir dir;
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  const auto frames = testing::WriteGeneratedLog(dir.File("pass.kss"), {.beacons = 3, .othersRatio = 0, .seed = 5});
  Archive archive = OpenArchive(where.location);
  struct Heard {
    std::size_t frame;
    std::int64_t ms;
    std::string station;
  };
  const auto add = [&](const std::string& name, const std::vector<Heard>& heard) {
    return archive.AddFile({dir.File(name), 1, 1, SourceKind::NetworkExport}, [&](const Archive::ReceptionSink& sink) {
      std::uint64_t position = 0;
      for (const Heard& h : heard) {
        const auto& frame = frames[h.frame];
        sink({frame, testing::RecordOf(frame).Value[3], ++position, h.ms, h.station});
      }
    });
  };
  const auto receptions = [&] { return archive.Db().QueryInt("SELECT count(*) FROM receptions"); };

  add("page1", {{0, Noon, "JA1YXP-PM95"}, {1, Noon, "JA1YXP-PM95"}, {1, Noon, "JA1YXP-PM95"}});
  EXPECT_EQ(receptions(), 2);
  const AddReport again = add("page1-again", {{1, Noon, "JA1YXP-PM95"},      // fetched before
                                              {1, Noon + 1, "JA1YXP-PM95"},  // another time
                                              {1, Noon, "W1AW-FN31"},        // another station
                                              {2, Noon, "JA1YXP-PM95"}});    // another beacon
  EXPECT_EQ(again.added, 1u);
  EXPECT_EQ(receptions(), 5);
  add("log-a", {{0, Noon, ""}});
  add("log-b", {{0, Noon, ""}});
  EXPECT_EQ(receptions(), 7);
  EXPECT_EQ(archive.Db().QueryInt("SELECT count(*) FROM beacons"), 3);
}

// The reads by time take every time an archive may hold, the largest a
// count of milliseconds holds too (older QELTAs archived such times from
// timestamp frames): uncut, from a time on, or up to one (exclusive).
TEST_P(ArchiveRows, ReadsByTimeLeaveOutNoTimeAtEitherEnd) {
  constexpr std::int64_t Latest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t Earliest = std::numeric_limits<std::int64_t>::min();
  const TempDir dir;
  QELTA_FRESH_ARCHIVE_OR_SKIP(where, GetParam(), dir.File("archive.sqlite"));
  const auto frames = testing::WriteGeneratedLog(dir.File("pass.kss"), {.beacons = 4, .othersRatio = 0, .seed = 9});
  Archive archive = OpenArchive(where.location);
  // Beacons 1 to 4, one reception each.
  const std::optional<std::int64_t> times[] = {Noon, Latest, std::nullopt, 0};
  archive.AddFile({dir.File("pass.kss"), 1, 1, SourceKind::KissLog}, [&](const Archive::ReceptionSink& sink) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      sink({frames[i], testing::RecordOf(frames[i]).Value[3], i, times[i]});
    }
  });
  const auto label = [](const std::optional<std::int64_t>& ms) -> std::string {
    if (!ms) return "-";
    return *ms == Latest ? "latest" : *ms == Noon ? "noon" : std::to_string(*ms);
  };
  const struct {
    TimeCut cut;
    std::string taken;  // beacon@time, in the order read
  } cases[] = {
      {{}, "4@0 1@noon 2@latest 3@- "}, {{Noon, {}}, "1@noon 2@latest "},
      {{Latest, {}}, "2@latest "},      {{{}, Noon}, "4@0 "},
      {{{}, Noon + 1}, "4@0 1@noon "},  {{Noon + 1, Latest}, ""},
      {{0, Latest}, "4@0 1@noon "},     {{{}, Earliest}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(label(c.cut.fromMs) + " to " + label(c.cut.toMs));
    std::string receptions, beacons;
    archive.ForEachReceptionByTime(c.cut, [&](const SourcedReception& r) {
      receptions += std::to_string(r.beaconId) + "@" + label(r.receivedMs) + " ";
    });
    archive.ForEachBeaconByTime(
        c.cut, [&](const ArchivedBeacon& b) { beacons += std::to_string(b.id) + "@" + label(b.receivedMs) + " "; });
    EXPECT_EQ(receptions, c.taken);
    EXPECT_EQ(beacons, c.taken);
  }
}

// Values written by another decoding are made again from the bytes by the
// next writer, never by a reader.
TEST(BeaconValues, FromAnotherDecodingAreMadeAgainWhenWriting) {
  const TempDir dir;
  const std::string path = dir.File("archive.sqlite");
  testing::WriteFile(dir.File("a.kss"), testing::LogOf({1, 2}));
  {
    Archive archive(path);
    archive.AddLog(dir.File("a.kss"));
    archive.Db().Execute(
        "UPDATE beacon_values SET satellite_time = -1, decoding = 0;"
        "UPDATE meta SET value = 0 WHERE name = 'values_decoding'");
  }
  const auto wrong = [&](Archive& archive) {
    return archive.Db().QueryInt("SELECT count(*) FROM beacon_values WHERE satellite_time = -1 OR decoding = 0");
  };
  Archive reading(path, ArchiveAccess::Read);
  EXPECT_EQ(wrong(reading), 2);
  Archive writing(path);
  EXPECT_EQ(wrong(writing), 0);
  EXPECT_EQ(writing.Db().QueryInt("SELECT count(*) FROM beacon_values WHERE satellite_time = sat_time"), 2);
}

}  // namespace
}  // namespace qelta::archive
