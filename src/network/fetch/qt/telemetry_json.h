#pragma once

// A page of the telemetry database's answer, a JSON array of frames:
//
//   [{"frame": "A0A2...", "timestamp": "2026-03-01T12:00:00Z",
//     "observer": "N0CALL-JO65", "station_id": 123, ...}, ...]
//
// frame is the AX.25 frame in hexadecimal, timestamp the reception time in
// ISO 8601 (without an offset it is UTC). Other fields are ignored.

#include <QByteArray>
#include <cstddef>
#include <vector>

#include "network/fetch/fetched_page.h"

namespace qelta::network {

// The frames of answer, in its order. Throws QeltaError with the reason
// (not JSON, not an array of objects, a frame that is not hex, a time that
// is not a time, more than maxFrames frames); the caller names the page.
std::vector<FetchedFrame> ParseTelemetryPage(const QByteArray& answer, std::size_t maxFrames);

}  // namespace qelta::network
