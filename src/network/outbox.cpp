#include "network/outbox.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "archive/archive_file.h"
#include "model/error.h"

namespace qelta::network {
namespace {

using archive::Statement;

// BEGIN IMMEDIATE ... COMMIT, rolled back when not committed (an
// exception): each change to the outbox is whole or not at all.
class Transaction {
 public:
  // IMMEDIATE takes SQLite's write lock at once; TakeDue relies on it, as nobody else can lease
  // the same rows between its SELECT and its UPDATE.
  explicit Transaction(archive::Database& db) : m_db(db) { m_db.Execute("BEGIN IMMEDIATE"); }
  ~Transaction() {
    // Calls SQLite directly and ignores the result, since a destructor must not throw while
    // another exception is on its way.
    if (m_open) sqlite3_exec(m_db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    m_db.Execute("COMMIT");
    m_open = false;
  }

 private:
  archive::Database& m_db;
  bool m_open = true;
};

// "QOut" in PRAGMA application_id: a file that carries another id is not
// an outbox and is never written.
constexpr std::int64_t OutboxApplicationId = 0x514F7574;
constexpr int BusyTimeoutMs = 10'000;

// A new row is due at once through next_try_ms 0. The index follows TakeDue: equal server and
// state, then its sort order.
constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS outbox ("
    " id INTEGER PRIMARY KEY,"
    " server TEXT NOT NULL,"
    " received_ms INTEGER NOT NULL,"
    " frame BLOB NOT NULL,"
    " body TEXT NOT NULL,"
    " state INTEGER NOT NULL DEFAULT 0,"  // 0 waiting, 1 sent, 2 refused
    " attempts INTEGER NOT NULL DEFAULT 0,"
    " next_try_ms INTEGER NOT NULL DEFAULT 0,"
    " reason TEXT NOT NULL DEFAULT '',"
    " done_ms INTEGER,"
    " UNIQUE (server, received_ms, frame));"
    "CREATE INDEX IF NOT EXISTS outbox_due ON outbox (server, state, next_try_ms, received_ms);";

// Two programs opening a new outbox at once (two uploads, an upload beside
// a live pass) both switch it to the write-ahead log; the switch answers
// "locked" at once rather than waiting, so it is tried again until the
// outbox is in that mode, whoever set it.
void UseWriteAheadLog(archive::Database& db) {
  constexpr int Tries = 200, PauseMs = 25;
  for (int attempt = 1;; ++attempt) {
    try {
      db.Execute("PRAGMA journal_mode = WAL");
      return;
    } catch (const QeltaError&) {
      archive::Statement mode = db.Prepare("PRAGMA journal_mode");
      if (mode.Step() && mode.Text(0) == "wal") return;
      if (attempt == Tries) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
  }
}

archive::Database OpenOutboxFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  archive::Database db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "outbox " + path);
  db.SetBusyTimeout(BusyTimeoutMs);
  // Tables first: another program making the outbox just now gives it its
  // tables and its mark in one commit, which may fall between the two.
  const std::int64_t tables = db.QueryInt("SELECT count(*) FROM sqlite_master");
  const std::int64_t id = db.QueryInt("PRAGMA application_id");
  if (id != OutboxApplicationId && (id != 0 || tables != 0)) db.Fail("not an outbox of QELTA");
  UseWriteAheadLog(db);
  Transaction transaction(db);
  db.Execute(Schema);
  db.Execute("PRAGMA application_id = " + std::to_string(OutboxApplicationId));
  transaction.Commit();
  // Answers are recorded without waiting for the disk: a machine that
  // stops just then sends a frame again, never loses one. Frames queued
  // wait for the disk (see Add).
  db.Execute("PRAGMA synchronous = NORMAL");
  return db;
}

}  // namespace

std::string DefaultOutboxPath() {
  return (std::filesystem::path(archive::DefaultArchivePath()).parent_path() / "outbox.sqlite").string();
}

Outbox::Outbox(const std::string& path) : m_path(path), m_db(OpenOutboxFile(path)) {}

std::size_t Outbox::Add(std::span<const OutgoingFrame> frames) {
  if (frames.empty()) return 0;
  std::size_t added = 0;
  // Set outside the transaction, as SQLite does not change it within one; the block below ends the
  // transaction before the level is set back.
  m_db.Execute("PRAGMA synchronous = FULL");
  {
    Transaction transaction(m_db);
    Statement insert = m_db.Prepare(
        "INSERT INTO outbox (server, received_ms, frame, body) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT (server, received_ms, frame) DO NOTHING");
    for (const OutgoingFrame& frame : frames) {
      insert.Bind(1, frame.server).Bind(2, frame.receivedMs).Bind(3, std::span<const std::uint8_t>(frame.frame));
      insert.Bind(4, frame.body).Run();
      // 1 for a new row, 0 when the conflict clause skipped a duplicate.
      added += static_cast<std::size_t>(sqlite3_changes(m_db.Handle()));
    }
    transaction.Commit();
  }
  m_db.Execute("PRAGMA synchronous = NORMAL");
  return added;
}

std::vector<OutboxEntry> Outbox::TakeDue(const std::string& server, std::int64_t nowMs, std::size_t limit,
                                         std::int64_t leaseUntilMs) {
  std::vector<OutboxEntry> entries;
  Transaction transaction(m_db);
  Statement due = m_db.Prepare(
      "SELECT id, body, attempts FROM outbox WHERE server = ?1 AND state = 0 AND next_try_ms <= ?2"
      " ORDER BY next_try_ms, received_ms LIMIT ?3");
  due.Bind(1, server).Bind(2, nowMs).Bind(3, static_cast<std::int64_t>(limit));
  while (due.Step()) entries.push_back({due.Int(0), due.Text(1), static_cast<int>(due.Int(2))});
  Statement lease = m_db.Prepare("UPDATE outbox SET next_try_ms = ?2 WHERE id = ?1");
  // Moves the next try to the end of the lease while the state stays waiting: if the sender stops
  // before Record, the entry falls due again then. attempts is left for Record to raise.
  for (const OutboxEntry& entry : entries) lease.Bind(1, entry.id).Bind(2, leaseUntilMs).Run();
  transaction.Commit();
  return entries;
}

void Outbox::Record(std::span<const OutboxResult> results, std::int64_t nowMs) {
  if (results.empty()) return;
  Transaction transaction(m_db);
  // Only waiting entries change, so a late result cannot reopen one already sent or refused. An
  // entry put back to waiting keeps done_ms empty.
  Statement update = m_db.Prepare(
      "UPDATE outbox SET state = ?2, next_try_ms = ?3, reason = ?4, attempts = attempts + 1,"
      " done_ms = CASE WHEN ?2 = 0 THEN NULL ELSE ?5 END WHERE id = ?1 AND state = 0");
  for (const OutboxResult& result : results) {
    update.Bind(1, result.id).Bind(2, static_cast<std::int64_t>(result.state)).Bind(3, result.nextTryMs);
    update.Bind(4, result.reason).Bind(5, nowMs).Run();
  }
  transaction.Commit();
}

OutboxCounts Outbox::Counts(const std::string& server) {
  OutboxCounts counts;
  Statement count = m_db.Prepare("SELECT state, count(*) FROM outbox WHERE server = ?1 GROUP BY state");
  count.Bind(1, server);
  while (count.Step()) {
    const std::int64_t n = count.Int(1);
    switch (count.Int(0)) {
      case 0:
        counts.waiting = n;
        break;
      case 1:
        counts.sent = n;
        break;
      default:
        counts.refused += n;
        break;
    }
  }
  return counts;
}

std::optional<std::int64_t> Outbox::NextDueMs(const std::string& server) {
  Statement next = m_db.Prepare("SELECT min(next_try_ms) FROM outbox WHERE server = ?1 AND state = 0");
  next.Bind(1, server);
  if (!next.Step()) return std::nullopt;
  // min over no rows still gives one row holding NULL, which stands for nothing waiting. The time
  // may lie in the past, and for a leased entry it is the lease's end.
  return next.OptionalInt(0);
}

std::vector<Refusal> Outbox::Refusals(const std::string& server) {
  std::vector<Refusal> refusals;
  Statement refused = m_db.Prepare(
      "SELECT received_ms, frame, reason FROM outbox WHERE server = ?1 AND state = 2 ORDER BY received_ms, id");
  refused.Bind(1, server);
  while (refused.Step()) {
    const auto frame = refused.Blob(1);
    refusals.push_back({refused.Int(0), {frame.begin(), frame.end()}, refused.Text(2)});
  }
  return refusals;
}

std::optional<OutboxResult::State> Outbox::StateOf(const std::string& server, std::int64_t receivedMs,
                                                   std::span<const std::uint8_t> frame) {
  Statement state = m_db.Prepare("SELECT state FROM outbox WHERE server = ?1 AND received_ms = ?2 AND frame = ?3");
  state.Bind(1, server).Bind(2, receivedMs).Bind(3, frame);
  if (!state.Step()) return std::nullopt;
  return static_cast<OutboxResult::State>(state.Int(0));
}

}  // namespace qelta::network
