#pragma once

// Forwards beacons to servers as they are heard, on a thread of its own:
// Take only copies the frame into a buffer, so the pipeline that reads the
// TNC, records the log and writes the CSV never waits for a server or for
// the outbox. The sender's thread, at the lowest priority, takes all that
// was heard at once, queues it in the outbox (on disk, one transaction)
// and posts each frame with keep-alive until every server took or refused
// it; what waits there is sent by the next Forwarder on the same outbox.
//
// What is safe when: a beacon is in the recorded log when it is heard; it
// is in the outbox, synced to disk, once the sender's thread had its turn
// (at once on a station whose cores are not all busy, after a burst on one
// whose are), and at the latest when Stop returns. A program killed before
// that leaves those beacons in its log but not in the outbox.

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "network/station.h"

class QThread;

namespace qelta::network {

class SidsSender;

struct ForwarderOptions {
  std::string outboxPath;
  std::vector<std::string> servers;  // URLs
  Station station;
  std::string caFile;      // an extra certificate authority (PEM), or empty
  int timeoutMs = 30'000;  // a request without progress for this long fails
  // Frames come from a pipeline reading a TNC (Take): the sender runs at
  // the lowest priority, and room for a burst is made ready. An upload of
  // what waits in the outbox sends at normal priority instead.
  bool besideReception = true;
};

struct ForwardCounts {
  std::int64_t forwarded = 0;  // taken by a server during this run
  std::int64_t waiting = 0;    // in the outbox for these servers
  std::int64_t refused = 0;    // refused during this run
  int failuresInARow = 0;      // the worst server's, 0 while all answer
  std::int64_t notQueued = 0;  // frames the outbox could not take (a full disk)
  // While every server is failing: how long until the first of them is
  // tried again, else 0.
  std::int64_t allPausedForMs = 0;
};

// Frames on their way from the pipeline to the sender's thread, back to
// back in one buffer. Two of them take turns, keeping what they grew to:
// once they have held a burst, taking a frame allocates nothing, so the
// pipeline neither faults fresh pages in nor shares the allocator with the
// sender's thread.
class HeardFrames {
 public:
  struct Heard {
    std::size_t offset = 0, size = 0;
    std::int64_t receivedMs = 0;
  };

  void Add(std::span<const std::uint8_t> frame, std::int64_t receivedMs);
  bool Empty() const { return m_heard.empty(); }
  const std::vector<Heard>& Frames() const { return m_heard; }
  std::span<const std::uint8_t> Bytes(const Heard& heard) const { return {m_bytes.data() + heard.offset, heard.size}; }
  // Empty again, keeping the room.
  void Clear();
  // Makes room for a burst of tens of thousands of beacons (some 8 MB),
  // touching it now.
  void Prepare();

 private:
  std::vector<std::uint8_t> m_bytes;
  std::vector<Heard> m_heard;
};

class Forwarder : public QObject {
  Q_OBJECT

 public:
  // Opens the outbox and reads the certificate authority here, so that
  // either failing throws QeltaError naming the file before anything
  // starts; the station must be able to forward (ForwardingProblem).
  explicit Forwarder(const ForwarderOptions& options, QObject* parent = nullptr);
  // Stops (see Stop).
  ~Forwarder() override;

  // A beacon heard at receivedMs; frame holds its bytes after the KISS
  // command byte. Any thread; never waits for the network or the disk.
  void Take(std::span<const std::uint8_t> frame, std::int64_t receivedMs);

  ForwardCounts Counts() const;
  // "forwarded N, waiting M" (and ", refused R" when any were).
  std::string StatusText() const;

  // Queues what was taken into the outbox, answers what came back and
  // ends the sender's thread: a request without an answer yet stays
  // waiting for the next run.
  void Stop();

 signals:
  // The counts changed (at most a few times a second).
  void countsChanged();
  // A server could not be reached or answered with a failure; the frames
  // wait. Told once per kind of trouble, not per frame.
  void trouble(const QString& message);

 private:
  friend class SidsSender;
  // Swaps what was heard into an empty buffer of the sender's.
  void TakeHeard(HeardFrames& into);

  std::unique_ptr<QThread> m_thread;
  SidsSender* m_sender = nullptr;  // lives on m_thread
  std::mutex m_heardMutex;
  HeardFrames m_heard;
  std::atomic<std::int64_t> m_forwarded{0}, m_waiting{0}, m_refused{0}, m_notQueued{0};
  std::atomic<int> m_failures{0};
  std::atomic<std::int64_t> m_allPausedUntilMs{0};
  bool m_stopped = false;
};

}  // namespace qelta::network
