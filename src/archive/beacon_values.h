#pragma once

// beacon_values: one row per beacon with its values where a SQL user looks
// for them, so a shell, pandas or a dashboard needs to know nothing of the
// bytes:
//
//   beacon_id     the beacon
//   received_ms   its earliest known reception, ms since 1970 UTC (NULL: none)
//   received_utc  the same as YYYY-MM-DDTHH:MM:SS.mmmZ
//   sat_time      the satellite's clock, seconds (channel 3)
//   the 39 channels in engineering units at full double precision, named
//                 after their captions (format/column_name.h)
//   decoding      the decoding the values came from (ValuesDecoding)
//
// The bytes stay the truth: the values are made from them when a beacon is
// added and made again whenever this program decodes otherwise.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace qelta::archive {

class SqlConnection;

// Raised with every change to a channel's conversion: archives written
// with another decoding have their values made again from the bytes.
inline constexpr std::int64_t ValuesDecoding = 1;

std::string BeaconValuesTable(const SqlConnection& sql);
void RecordValuesDecoding(SqlConnection& sql);
// Whether beacon_values holds this program's decoding.
bool ValuesAreCurrent(SqlConnection& sql);

// A beacon an add has just made.
struct NewBeacon {
  std::int64_t id = 0;
  std::optional<std::int64_t> receivedMs;
  std::span<const std::uint8_t> telemetry;
};
// Their values, decoded from the bytes the add holds.
void WriteValues(SqlConnection& sql, std::span<const NewBeacon> beacons);
// Every beacon's values, made afresh from the bytes.
void RebuildValues(SqlConnection& sql);

// A beacon's earliest reception time changed.
using BeaconTime = std::pair<std::int64_t, std::optional<std::int64_t>>;
void SetValueTimes(SqlConnection& sql, std::span<const BeaconTime> times);
// Beacons heard earlier than archived: each that still has no earlier time
// takes this one, in its row and in its values.
void TakeEarlierTimes(SqlConnection& sql, std::span<const BeaconTime> heard);

}  // namespace qelta::archive
