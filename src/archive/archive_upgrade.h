#pragma once

namespace qelta::archive {

class SqlConnection;

// Brings an archive file of an older schema (1 to 4) up to date, one
// version at a time, all in the caller's transaction.
//
//   1  beacons (id, telemetry, sat_time) and receptions as rows
//   2  and each beacon's first log and earliest reception time
//   3  and the beacons again in blocks for the trends
//   4  beacons and receptions packed in blocks of 4096 instead of rows
//   5  rows again, with stations and the beacons' values
//
// Version 3 goes straight to 5: its rows are already what 5 keeps.
void UpgradeSchema(SqlConnection& sql, int fromVersion);

}  // namespace qelta::archive
