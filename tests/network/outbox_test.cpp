/*
 * Drives the outbox on real database files in a temporary folder, with every time passed in as a
 * number, so leases and retries are tested without waiting. Rows enter through Add, are handed out
 * by TakeDue under a lease, and are settled by Record using the ids that TakeDue returned. Counts,
 * StateOf, NextDueMs and Refusals then show where each row ended up. The last test opens files
 * that hold something else and expects an error.
 */
#include "network/outbox.h"

#include <gtest/gtest.h>

#include "archive/archive.h"
#include "model/error.h"
#include "temp_dir.h"

namespace qelta::network {
namespace {

using testing::TempDir;
using State = OutboxResult::State;

// The body spells out the time and the last frame byte, so Frame("a", 1000, 1) carries
// "body-1000-1" and a test can recognise a row by its body. The server is not part of it.
OutgoingFrame Frame(const std::string& server, std::int64_t ms, std::uint8_t last) {
  return {server, ms, {0x94, 0xA2, last}, "body-" + std::to_string(ms) + "-" + std::to_string(last)};
}

// Each reception once per server, whoever queues it again; the rows and
// their states outlive the program.
TEST(Outbox, HoldsEachReceptionOncePerServerAcrossReopening) {
  TempDir dir;
  const std::string path = dir.File("outbox.sqlite");
  {
    Outbox outbox(path);
    // Each of the later rows differs from the first in just one part: the server, the frame or the
    // time. All four must count as separate receptions.
    const std::vector<OutgoingFrame> first = {Frame("a", 1000, 1), Frame("b", 1000, 1), Frame("a", 1000, 2),
                                              Frame("a", 2000, 1)};
    EXPECT_EQ(outbox.Add(first), 4u);
    // Add returns how many rows were new, so queueing the same four again gives 0.
    EXPECT_EQ(outbox.Add(first), 0u);
  }
  Outbox outbox(path);
  // The first row is already in the file from before it was reopened, so only the one at 3000 is
  // new. Server "a" then has 3 + 1 = 4 waiting.
  EXPECT_EQ(outbox.Add(std::vector<OutgoingFrame>{Frame("a", 1000, 1), Frame("a", 3000, 1)}), 1u);
  EXPECT_EQ(outbox.Counts("a").waiting, 4);
  EXPECT_EQ(outbox.Counts("b").waiting, 1);
  const std::vector<std::uint8_t> frame = {0x94, 0xA2, 1};
  EXPECT_EQ(outbox.StateOf("a", 1000, frame), State::Waiting);
  EXPECT_FALSE(outbox.StateOf("c", 1000, frame).has_value());
}

// Taken rows are leased: not due again until the lease ends or an answer
// puts them back; sent and refused ones are never due again, also when
// queued again.
TEST(Outbox, LeasesWhatIsTakenAndKeepsAnswers) {
  TempDir dir;
  Outbox outbox(dir.File("outbox.sqlite"));
  // Queued out of time order, so that the order TakeDue returns cannot come from the order of
  // insertion.
  outbox.Add(std::vector<OutgoingFrame>{Frame("a", 3000, 1), Frame("a", 1000, 1), Frame("a", 2000, 1)});
  // At time 10,000, at most two rows are taken and leased until 50,000. The next call allows ten
  // but gets only the third row, because the first two are under lease.
  const auto taken = outbox.TakeDue("a", 10'000, 2, 50'000);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].body, "body-1000-1");  // oldest reception first
  EXPECT_EQ(taken[1].body, "body-2000-1");
  const auto rest = outbox.TakeDue("a", 10'000, 10, 50'000);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].body, "body-3000-1");
  EXPECT_TRUE(outbox.TakeDue("a", 49'999, 10, 90'000).empty());

  // Each answer gives the row's id, its new state, the time it is due again and a reason. The due
  // time matters here only for the row that goes back to waiting.
  const std::vector<OutboxResult> answers = {{taken[0].id, State::Sent, 0, ""},
                                             {taken[1].id, State::Refused, 0, "HTTP 400: bad frame"},
                                             {rest[0].id, State::Waiting, 20'000, "HTTP 500"}};
  outbox.Record(answers, 10'500);
  const OutboxCounts counts = outbox.Counts("a");
  EXPECT_EQ(counts.sent, 1);
  EXPECT_EQ(counts.refused, 1);
  EXPECT_EQ(counts.waiting, 1);
  // The answer's 20,000 replaces the lease's 50,000, so a failed row need not sit out its lease. A
  // row is due from that exact millisecond on: not at 19,999, but at 20,000.
  EXPECT_EQ(outbox.NextDueMs("a"), 20'000);
  EXPECT_TRUE(outbox.TakeDue("a", 19'999, 10, 90'000).empty());
  const auto again = outbox.TakeDue("a", 20'000, 10, 90'000);
  ASSERT_EQ(again.size(), 1u);
  // The row has now been handed out twice but answered once, and attempts reads 1.
  EXPECT_EQ(again[0].attempts, 1);

  outbox.Add(std::vector<OutgoingFrame>{Frame("a", 1000, 1), Frame("a", 2000, 1)});
  EXPECT_EQ(outbox.Counts("a").waiting, 1);
  const auto refusals = outbox.Refusals("a");
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].receivedMs, 2000);
  EXPECT_EQ(refusals[0].reason, "HTTP 400: bad frame");
  // An answer for a row already answered (a second program's) changes
  // nothing.
  outbox.Record(std::vector<OutboxResult>{{taken[0].id, State::Waiting, 0, "late"}}, 11'000);
  EXPECT_EQ(outbox.Counts("a").sent, 1);
}

TEST(Outbox, RefusesAFileThatIsNoOutbox) {
  TempDir dir;
  const std::string archivePath = dir.File("archive.sqlite");
  { archive::Archive archive(archivePath); }
  // The whole file is compared before and after, since a rejected open must not leave even a new
  // table in somebody's archive.
  const std::string before = testing::ReadFile(archivePath);
  EXPECT_THROW(Outbox{archivePath}, QeltaError);
  EXPECT_EQ(testing::ReadFile(archivePath), before);
  testing::WriteFile(dir.File("text"), "not a database at all, not at all, not at all, not at all, no\n");
  try {
    Outbox outbox(dir.File("text"));
    ADD_FAILURE() << "a text file was opened";
  } catch (const QeltaError& error) {
    EXPECT_NE(std::string(error.what()).find(dir.File("text")), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace qelta::network
