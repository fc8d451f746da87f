/*
 * Reads each archived KISS log again from its path and collects the beacons that have a reception
 * time, counting those without one. Logs of other kinds are not opened; the beacon counts in their
 * archive entries are added up instead.
 */
#include "cli/upload/archived_beacons.h"

#include "ingest/log_loader.h"
#include "model/error.h"

namespace qelta::cli {

HeardBeacons ReadHeardBeacons(archive::Archive& archive) {
  HeardBeacons heard;
  LoadHooks hooks;
  hooks.onBeaconFrame = [&heard](const BeaconFrame& frame, const TelemetryRecord&) {
    if (!frame.receivedMs) {
      ++heard.withoutTime;
      return;
    }
    const auto bytes = frame.bytes.subspan(1);
    heard.beacons.push_back({{bytes.begin(), bytes.end()}, *frame.receivedMs});
  };
  for (const archive::ArchivedLog& log : archive.Logs()) {
    if (log.kind != archive::SourceKind::KissLog) {
      heard.fromNetwork += log.beacons;
      continue;
    }
    try {
      LoadLog(log.path, hooks);
    } catch (const QeltaError& error) {
      // One unreadable log does not keep the others from being read.
      heard.unreadable.emplace_back(error.what());
    }
  }
  return heard;
}

}  // namespace qelta::cli
