/*
 * Passes receptions through a small ring, so that a prefetched key slot has time to arrive before
 * it is needed. Once the ring is full, each Add first looks up the oldest entry, which yields a
 * known beacon's id or appends a new beacon, and then records the reception under that id. Finish
 * empties the ring before finishing both appenders, since the last lookups still add to them.
 */
#include "archive/reception_writer.h"

#include <algorithm>

#include "archive/beacon_keys.h"
#include "model/error.h"

namespace qelta::archive {

ReceptionWriter::ReceptionWriter(Database& db, BeaconKeys& keys, std::int64_t logId, AddReport& report)
    : m_logId(logId), m_report(report), m_keys(keys), m_beacons(db), m_receptions(db, logId) {}

void ReceptionWriter::Add(const Reception& reception) {
  if (reception.frame.size() < TelemetryOffset + TelemetrySize) {
    throw QeltaError("a beacon's frame is shorter than its telemetry");
  }
  if (m_waiting == Ahead) LookUpNext();
  // m_next is the oldest entry: with m_next 14 and 3 waiting, the new one goes to slot 17 % 16 =
  // 1.
  Waiting& next = m_ring[(m_next + m_waiting++) % Ahead];
  std::copy_n(reception.frame.begin() + TelemetryOffset, TelemetrySize, next.telemetry.begin());
  next.key = TelemetryKey(next.telemetry);
  next.satTime = reception.satTime;
  next.position = reception.position;
  next.receivedMs = reception.receivedMs;
  m_keys.Prefetch(next.key);
}

void ReceptionWriter::Finish() {
  while (m_waiting > 0) LookUpNext();
  m_beacons.Finish();
  m_receptions.Finish();
}

void ReceptionWriter::LookUpNext() {
  const Waiting& reception = m_ring[m_next];
  m_next = (m_next + 1) % Ahead;
  --m_waiting;
  ++m_report.beacons;
  std::int64_t id = Find(reception.telemetry, reception.key);
  if (id == 0) {
    id = m_beacons.Append(reception.telemetry, reception.satTime, reception.receivedMs, m_logId);
    // Entered at once, so that the same bytes later in this file are found and counted as known.
    m_keys.Add(reception.key, id);
    ++m_report.added;
  } else {
    if (reception.receivedMs) m_beacons.NoteEarlier(id, *reception.receivedMs);
    ++m_report.known;
  }
  m_receptions.Add(id, reception.position, reception.receivedMs);
}

// Different telemetry can share a key, so a candidate counts only when its stored bytes match.
std::int64_t ReceptionWriter::Find(std::span<const std::uint8_t> telemetry, std::uint64_t key) {
  m_candidates.clear();
  m_keys.Candidates(key, m_candidates);
  for (const std::int64_t candidate : m_candidates) {
    if (m_beacons.HasBytes(candidate, telemetry)) return candidate;
  }
  return 0;
}

}  // namespace qelta::archive
