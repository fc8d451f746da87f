/*
 * Checks the list kept of a load's frames and the one-line summary of its counts. LoadPieces joins
 * wire pieces into one log, loads it from memory and lets the hooks fill the list in log order, so
 * a frame's index is its place among the reported frames. Other tests fill the list or the report
 * by hand to set times, repeated calls and sizes directly.
 */
#include "ingest/frame_list.h"

#include <gtest/gtest.h>

#include "awkward_frames.h"
#include "ingest/byte_source.h"

namespace qelta {
namespace {

using framegen::Bytes;

struct ListedLog {
  FrameList frames;
  LoadReport report;
  std::vector<std::uint64_t> offsets;  // where each piece began
};

ListedLog LoadPieces(const std::vector<Bytes>& pieces) {
  ListedLog listed;
  Bytes log;
  for (const Bytes& piece : pieces) {
    // Taken before the append, this is where the piece's first byte lands, the offset its frame is
    // expected to report.
    listed.offsets.push_back(log.size());
    framegen::Append(log, piece);
  }
  MemoryByteSource source(log);
  std::uint32_t records = 0;
  LoadHooks hooks;
  hooks.onBeaconFrame = [&](const BeaconFrame& frame, const TelemetryRecord&) {
    listed.frames.AddBeacon(frame, ++records);
  };
  hooks.onRejected = [&](const RejectedFrame& frame) { listed.frames.AddRejected(frame); };
  listed.report = LoadLog(source, hooks);
  return listed;
}

TEST(FrameList, ListsEveryFrameOfALoadWithItsVerdictOffsetSourceAndLength) {
  // The pieces come in the order of the FrameVerdict values, so one index below serves as piece,
  // list position and verdict.
  const ListedLog listed = LoadPieces(genlog::FramesOfEachVerdict(framegen::InfoField{}));
  ASSERT_EQ(listed.frames.Count(), static_cast<std::size_t>(FrameVerdictCount));
  struct Expected {
    const char* source;
    int length;  // -1: not pinned here
  };
  // Lengths count the unescaped frame with its 17 bytes before the info field, so a beacon is 17 +
  // 76 = 93. The source is filled in for the first three verdicts and empty from NotPort0 on.
  const Expected expected[FrameVerdictCount] = {
      {"JQ1YGU", 93}, {"N0CALL-3", 47}, {"JQ1YGU-1", 93}, {"", 93},
      {"", 93},       {"", 31},         {"", -1},         {"", FrameEntry::LongerThanKept},
      {"", -1},
  };
  for (int v = 0; v < FrameVerdictCount; ++v) {
    SCOPED_TRACE(Describe(static_cast<FrameVerdict>(v)));
    const FrameEntry& entry = listed.frames.At(static_cast<std::size_t>(v));
    EXPECT_EQ(entry.Verdict(), static_cast<FrameVerdict>(v));
    EXPECT_EQ(entry.offset, listed.offsets[static_cast<std::size_t>(v)]);
    EXPECT_EQ(listed.frames.Source(entry), expected[v].source);
    if (expected[v].length >= 0) {
      EXPECT_EQ(entry.length, expected[v].length);
    }
    EXPECT_FALSE(listed.frames.ReceivedMs(static_cast<std::size_t>(v)).has_value());
    EXPECT_EQ(listed.frames.CountOf(static_cast<FrameVerdict>(v)), 1u);
  }
  EXPECT_EQ(listed.frames.At(0).detail, 1u);  // the beacon's record number
}

TEST(FrameList, KeepsRecordNumbersReceptionTimesAndEachCallOnce) {
  FrameList frames;
  // Zeros make no real beacon: AddBeacon files the frame under Beacon without judging its bytes.
  const std::uint8_t bytes[93] = {};
  frames.AddBeacon(BeaconFrame{bytes, 0, 1'700'000'000'123}, 1);
  frames.AddRejected(RejectedFrame{94, FrameVerdict::AnotherStation, "DL1ABC", 40, std::nullopt});
  frames.AddBeacon(BeaconFrame{bytes, 140, std::nullopt}, 2);
  frames.AddRejected(RejectedFrame{234, FrameVerdict::AnotherStation, "DL1ABC", 40, 5});
  frames.AddRejected(RejectedFrame{280, FrameVerdict::SsidNotZero, "JQ1YGU-2", 93, std::nullopt});

  EXPECT_EQ(frames.ReceivedMs(0), 1'700'000'000'123);
  EXPECT_EQ(frames.ReceivedMs(1), std::nullopt);
  EXPECT_EQ(frames.At(2).detail, 2u);
  // Frames 1 and 2 have no time, and that must not shift the time of frame 3.
  EXPECT_EQ(frames.ReceivedMs(3), 5);
  // For frames from another station detail stands for the stored call, so equal details mean that
  // "DL1ABC" was kept once.
  EXPECT_EQ(frames.At(1).detail, frames.At(3).detail);
  EXPECT_EQ(frames.Source(frames.At(3)), "DL1ABC");
  EXPECT_EQ(frames.Source(frames.At(4)), "JQ1YGU-2");
  EXPECT_EQ(frames.CountOf(FrameVerdict::Beacon), 2u);
  EXPECT_EQ(frames.CountOf(FrameVerdict::AnotherStation), 2u);
}

TEST(FrameList, KeepsFramesAcrossBlocksWithinAFewTensOfBytesEach) {
  static_assert(sizeof(FrameEntry) <= 16);
  FrameList frames;
  constexpr std::uint64_t Count = 300'000;  // more than two blocks
  for (std::uint64_t i = 0; i < Count; ++i) {
    frames.AddRejected(
        RejectedFrame{i * 50, FrameVerdict::AnotherStation, i % 3 ? "N0CALL" : "DL1ABC", 40, std::nullopt});
  }
  ASSERT_EQ(frames.Count(), Count);
  // The two middle indexes are neighbours at 2^17, where the first block ends and the second
  // begins. The last one is in the third block, as 2 * 131072 is 262144.
  for (const std::uint64_t i : {std::uint64_t{0}, std::uint64_t{131'071}, std::uint64_t{131'072}, Count - 1}) {
    EXPECT_EQ(frames.At(i).offset, i * 50);
    EXPECT_EQ(frames.Source(frames.At(i)), i % 3 ? "N0CALL" : "DL1ABC");
  }
  EXPECT_LE(frames.MemoryBytes() / frames.Count(), 16u);
}

TEST(LoadSummary, CountsFramesBeaconsAndEachReasonInTheBatchCommandsWords) {
  const ListedLog listed = LoadPieces(genlog::FramesOfEachVerdict(framegen::InfoField{}));
  EXPECT_EQ(LoadSummary(listed.report),
            "9 frames read, 1 beacons decoded, 8 rejected (1 another station, 1 SSID not 0, 1 not KISS port 0, "
            "1 destination not J..., 1 too short, 1 damaged escape, 1 too long, 1 cut short by the end of the file)");
  // With nothing rejected the bracketed reasons are left out, and with no timestamps so is their
  // count.
  EXPECT_EQ(LoadSummary(LoadReport{}), "0 frames read, 0 beacons decoded, 0 rejected");
}

// A live source names its cut frames for what cut them; one timestamp is
// one.
TEST(LoadSummary, NamesCutFramesAsToldAndCountsOneTimestamp) {
  LoadReport report;
  report.framesRead = 2;
  report.byVerdict[static_cast<std::size_t>(FrameVerdict::CutShort)] = 2;
  report.timestamps = 1;
  EXPECT_EQ(LoadSummary(report, "cut short by a lost connection"),
            "2 frames read, 0 beacons decoded, 2 rejected (2 cut short by a lost connection), 1 timestamp");
}

}  // namespace
}  // namespace qelta
