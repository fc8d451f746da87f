/*
 * Checks how a live recording names its log, lays out its bytes and reports failure. Two tests
 * drive LogRecorder directly, by file name and by exact bytes; the other two reach it through the
 * recordFolder of a LiveSession and expect a QeltaError. Each test works in its own TempDir and
 * reads the files back from there.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "export/log_recorder.h"
#include "file_size_limit.h"
#include "frame_builder.h"
#include "model/error.h"
#include "live/live_session.h"
#include "temp_dir.h"

namespace qelta {
namespace {

using framegen::Bytes;
using testing::TempDir;

TEST(Recording, NamesAfterTheStartAndNeverReplaces) {
  TempDir dir;
  // This is 2026-12-14 00:34:56.789 UTC; the name keeps whole seconds and drops the 789 ms.
  const std::int64_t start = 1'797'208'496'789;
  EXPECT_EQ(RecordingName(start, 1), "JQ1YGU-20261214-003456Z.kss");
  EXPECT_EQ(RecordingName(start, 3), "JQ1YGU-20261214-003456Z-3.kss");
  testing::WriteFile(dir.File("JQ1YGU-20261214-003456Z.kss"), "earlier");
  LogRecorder second(dir.Path().string(), start);
  // The second recorder's file must exist from its construction on, or this one would take "-2" as
  // well. The slash ending the folder must not appear doubled in the path.
  LogRecorder third(dir.Path().string() + "/", start);
  EXPECT_EQ(second.Path(), dir.File("JQ1YGU-20261214-003456Z-2.kss"));
  EXPECT_EQ(third.Path(), dir.File("JQ1YGU-20261214-003456Z-3.kss"));
  EXPECT_EQ(testing::ReadFile(dir.File("JQ1YGU-20261214-003456Z.kss")), "earlier");
}

TEST(Recording, EachFrameFollowsItsTimestampByteForByte) {
  TempDir dir;
  LogRecorder recorder(dir.Path().string(), 0);
  const Bytes frame = {Fend, 0x00, Fesc, Tfend, 0x41, Fesc, 0x42, Fend};  // a damaged escape kept as sent
  // 13 is the length of the timestamp frame and so the offset where the given frame starts: FEND,
  // 0x09, five plain bytes, two escaped pairs for C0 and DB, 0x08 and FEND make 1+1+5+2+2+1+1.
  EXPECT_EQ(recorder.Record(0x0102030405C0DB08, frame), 13u);
  const Bytes expected = {Fend, 0x09, 0x01, 0x02, 0x03, 0x04,  0x05, Fesc, Tfend, Fesc, Tfesc,
                          0x08, Fend, Fend, 0x00, Fesc, Tfend, 0x41, Fesc, 0x42,  Fend};
  // The recorder is still open here, so Record must have passed its bytes on to the file by the
  // time it returns.
  const std::string bytes = testing::ReadFile(recorder.Path());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
}

// A read-only folder is tried only where permissions apply (not as root).
TEST(Recording, AFolderThatCannotTakeTheLogIsAnError) {
  TempDir dir;
  testing::WriteFile(dir.File("file"), "");
  std::vector<std::string> folders = {dir.File("missing"), dir.File("file")};
  const std::filesystem::path readOnly = dir.Path() / "read-only";
  std::filesystem::create_directory(readOnly);
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(readOnly.c_str(), W_OK) != 0) folders.push_back(readOnly.string());
  for (const std::string& folder : folders) {
    LiveSessionOptions options;
    options.recordFolder = folder;
    try {
      LiveSession session(options, {});
      ADD_FAILURE() << folder;
    } catch (const QeltaError& e) {
      // rfind from position 0 tests for a prefix; the cause after the colon differs from folder to
      // folder.
      EXPECT_EQ(std::string(e.what()).rfind("cannot record in folder '" + folder + "': ", 0), 0u) << e.what();
    }
  }
}

// The disk fills while beacons arrive: the error comes back, and the log
// and the CSV hold whole frames and whole lines, the CSV those of the log.
// What was told and counted is what the log holds, not a beacon more.
TEST(Recording, AFullDiskLeavesWholeFramesAndWholeLines) {
  TempDir dir;
  Bytes sent;
  for (int i = 0; i < 200; ++i) framegen::Append(sent, framegen::KissWrap(framegen::BeaconFrame({})));
  LiveSessionOptions options;
  options.recordFolder = dir.Path().string();
  std::string log;
  std::uint64_t told = 0;
  LoadReport counted;
  LiveSessionHooks hooks;
  hooks.onBeacon = [&](const LiveBeacon& beacon) { told = beacon.number; };
  // 200 beacons with information fields of at least 76 bytes come to over 15,200 bytes, so the
  // limit is reached before the input ends.
  testing::WithFileSizeLimit(12'000, [&] {
    LiveSession session(options, hooks);
    log = session.LogPath();
    EXPECT_THROW(
        for (std::size_t at = 0; at < sent.size(); at += 150) {
          session.Receive(std::span(sent).subspan(at, std::min<std::size_t>(150, sent.size() - at)), 5);
        },
        QeltaError);
    // Copied after the throw, while the session still exists: a beacon whose writing failed must
    // not be in the counts.
    counted = session.Report();
  });
  const LoadReport again = LoadLog(log, {});
  EXPECT_GT(again.beacons, 30u);
  EXPECT_EQ(again.Rejected(), 0u);
  EXPECT_EQ(again.timestamps, again.beacons);
  const std::string csv = testing::ReadFile(dir.File(std::filesystem::path(log).stem().string() + ".csv"));
  EXPECT_EQ(csv.back(), '\n');
  const auto lines = static_cast<std::uint64_t>(std::count(csv.begin(), csv.end(), '\n'));
  // One line is the header. The CSV may lag behind the log but must not run ahead of it.
  EXPECT_LE(lines, again.beacons + 1);
  EXPECT_EQ(told, again.beacons);
  EXPECT_EQ(counted.beacons, told);
}

}  // namespace
}  // namespace qelta
