#pragma once

// The outbox: frames waiting on disk until each server took them, across
// restarts of the program and of the machine. An SQLite file of its own
// (beside the archive by default), one row per server and reception; the
// same frame received at the same time goes to a server once, whoever
// queued it (a live pass, an upload of the archive, another program).
//
// A row is waiting, sent, or refused with the server's reason. A program
// that takes waiting rows to send leases them for a while, so that two
// programs sending to the same server do not send the same frame twice;
// a lease that ends without an answer (the program ended) makes the row
// due again.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sqlite_db.h"

namespace qelta::network {

// A reception for one server, with its SiDS body.
struct OutgoingFrame {
  std::string server;
  std::int64_t receivedMs = 0;
  std::vector<std::uint8_t> frame;  // the bytes after the KISS command byte
  std::string body;
};

struct OutboxEntry {
  std::int64_t id = 0;
  std::string body;
  int attempts = 0;
};

// What a server's answer made of one row.
struct OutboxResult {
  enum class State { Waiting = 0, Sent = 1, Refused = 2 };
  std::int64_t id = 0;
  State state = State::Waiting;
  std::int64_t nextTryMs = 0;  // Waiting
  std::string reason;          // Refused, and why a waiting one failed
};

struct OutboxCounts {
  std::int64_t waiting = 0, sent = 0, refused = 0;
};

struct Refusal {
  std::int64_t receivedMs = 0;
  std::vector<std::uint8_t> frame;
  std::string reason;
};

// The default outbox: outbox.sqlite beside the default archive.
std::string DefaultOutboxPath();

class Outbox {
 public:
  // Opens or creates the outbox (and its folder); throws QeltaError naming
  // it when it cannot, or when the file is not an outbox.
  explicit Outbox(const std::string& path);

  const std::string& Path() const { return m_path; }

  // Queues the frames in one transaction, synced to disk before it
  // returns; frames the outbox already holds for that server are left as
  // they are. Returns how many were new.
  std::size_t Add(std::span<const OutgoingFrame> frames);

  // Up to limit waiting rows for server that are due at nowMs, oldest
  // reception first, leased until leaseUntilMs.
  std::vector<OutboxEntry> TakeDue(const std::string& server, std::int64_t nowMs, std::size_t limit,
                                   std::int64_t leaseUntilMs);
  // Records answers in one transaction.
  void Record(std::span<const OutboxResult> results, std::int64_t nowMs);

  OutboxCounts Counts(const std::string& server);
  // When the earliest waiting row for server is due.
  std::optional<std::int64_t> NextDueMs(const std::string& server);
  std::vector<Refusal> Refusals(const std::string& server);
  // The state of this reception for server, if the outbox holds it.
  std::optional<OutboxResult::State> StateOf(const std::string& server, std::int64_t receivedMs,
                                             std::span<const std::uint8_t> frame);

 private:
  std::string m_path;
  archive::Database m_db;
};

}  // namespace qelta::network
