/*
 * Keeps the beacon blocks up to date while receptions are added. New beacons gather in the last
 * block in memory, which is stored when it fills and otherwise in Finish. Earlier times for
 * beacons in full, stored blocks go into copies of those blocks' time columns, held in a map until
 * Finish writes the changed ones. Because ids run without gaps, BlockStart finds a beacon's block
 * by arithmetic alone. Finish has to follow the last change, or what is still in memory is lost.
 */
#include "archive/beacon_appender.h"

#include <algorithm>
#include <string>

#include "archive/little_endian.h"
#include "ingest/beacon_check.h"
#include "model/error.h"

namespace qelta::archive {
namespace {

constexpr std::size_t BlockTelemetry = BeaconBlockSize * TelemetrySize;

BeaconBlock LastBlock(Database& db) {
  const std::int64_t lastId = LastBeaconId(db);
  if (lastId == 0) return BeaconBlock(1);
  // With 5000 beacons the last block starts at 4097 and is loaded with its 904 beacons to grow
  // further. With 4096 the block from 1 is full, so an empty one from 4097 is begun.
  const std::int64_t first = BlockStart(lastId);
  std::optional<BeaconBlock> block = ReadBeaconBlock(db, first);
  if (!block) throw QeltaError(db.What() + ": damaged archive (the beacons from " + std::to_string(first) + ")");
  if (block->Full()) return BeaconBlock(first + static_cast<std::int64_t>(BeaconBlockSize));
  return std::move(*block);
}

}  // namespace

BeaconAppender::BeaconAppender(Database& db)
    : m_db(db), m_last(LastBlock(db)), m_telemetry(db, "beacon_blocks", "telemetry"), m_one(TelemetrySize) {}

std::int64_t BeaconAppender::Append(std::span<const std::uint8_t> telemetry, double satTime,
                                    std::optional<std::int64_t> receivedMs, std::int64_t logId) {
  const std::int64_t id =
      m_last.Append(telemetry, satTime, receivedMs.value_or(NoTime), static_cast<std::int32_t>(logId));
  m_lastChanged = true;
  if (m_last.Full()) {
    // The reader is closed before the table is written, since SQLite expires an open blob handle
    // when its row changes.
    m_telemetry.Close();
    WriteBeaconBlock(m_db, m_last);
    m_last = BeaconBlock(m_last.First() + static_cast<std::int64_t>(BeaconBlockSize));
    m_lastChanged = false;
  }
  return id;
}

bool BeaconAppender::HasBytes(std::int64_t id, std::span<const std::uint8_t> telemetry) {
  // The last block is asked first because its newest beacons may not be in the database yet. Any
  // other id from its first id on does not exist.
  if (m_last.Holds(id))
    return std::ranges::equal(m_last.Columns().Telemetry(static_cast<std::size_t>(id - m_last.First())), telemetry);
  if (id < 1 || id >= m_last.First()) return false;
  return std::ranges::equal(StoredTelemetry(id), telemetry);
}

// A log that repeats archived beacons repeats them in archive order: the
// second beacon looked up in a block brings the whole block in.
std::span<const std::uint8_t> BeaconAppender::StoredTelemetry(std::int64_t id) {
  // The span returned points into m_held or m_one and is good until the next call. Ids 5000 and
  // 5001 share the block from 4097: looked up in turn, the second makes the block's 4096 * 76 =
  // 311296 bytes be read at once.
  const std::int64_t first = BlockStart(id);
  const std::size_t offset = static_cast<std::size_t>(id - first) * TelemetrySize;
  if (first != m_heldFirst && BlockStart(m_lastLookedUp) == first) {
    m_held.resize(BlockTelemetry);
    // A failed read sets 0, which is no block's first id, so the half-filled buffer is not taken
    // for a block and the single read below is tried.
    m_heldFirst = m_telemetry.Read(first, 0, m_held) ? first : 0;
  }
  m_lastLookedUp = id;
  if (first == m_heldFirst) return std::span(m_held).subspan(offset, TelemetrySize);
  if (!m_telemetry.Read(first, offset, m_one)) return {};
  return m_one;
}

BeaconAppender::Times& BeaconAppender::TimesOf(std::int64_t first) {
  auto found = m_times.find(first);
  if (found != m_times.end()) return found->second;
  Statement read = m_db.Prepare("SELECT received_ms FROM beacon_blocks WHERE first_id = ?1");
  read.Bind(1, first);
  // Full blocks alone come here, so the column must be 4096 * 8 = 32768 bytes; another length
  // would let the index in NoteEarlier run past its end.
  if (!read.Step() || read.Blob(0).size() != BeaconBlockSize * 8) {
    throw QeltaError(m_db.What() + ": damaged archive (the beacons from " + std::to_string(first) + ")");
  }
  const auto column = read.Blob(0);
  return m_times[first] = Times{std::vector<std::uint8_t>(column.begin(), column.end())};
}

void BeaconAppender::NoteEarlier(std::int64_t id, std::int64_t receivedMs) {
  if (m_last.Holds(id)) {
    const std::int64_t known = m_last.Columns().ReceivedMs(static_cast<std::size_t>(id - m_last.First()));
    // NoTime is the smallest number there is, so without its own test an unknown time would count
    // as the earliest and no real one could replace it.
    if (known != NoTime && known <= receivedMs) return;
    m_last.SetReceivedMs(id, receivedMs);
    m_lastChanged = true;
    return;
  }
  const std::int64_t first = BlockStart(id);
  Times& times = TimesOf(first);
  const auto i = static_cast<std::size_t>(id - first);
  const auto known = GetLittleEndian<std::int64_t>(times.receivedMs, i);
  if (known != NoTime && known <= receivedMs) return;
  SetLittleEndian<std::int64_t>(times.receivedMs, i, receivedMs);
  times.changed = true;
}

void BeaconAppender::Finish() {
  m_telemetry.Close();
  Statement write = m_db.Prepare("UPDATE beacon_blocks SET received_ms = ?2 WHERE first_id = ?1");
  for (const auto& [first, times] : m_times) {
    if (times.changed) write.Bind(1, first).Bind(2, std::span<const std::uint8_t>(times.receivedMs)).Run();
  }
  m_times.clear();
  // An empty block is not stored: IsWhole requires at least one beacon, so the next reading would
  // call the archive damaged.
  if (m_lastChanged && m_last.Count() > 0) WriteBeaconBlock(m_db, m_last);
  m_lastChanged = false;
}

}  // namespace qelta::archive
