#pragma once

#include <cstdint>
#include <span>

#include "model/telemetry_record.h"

namespace qelta {

// Solar-cell current in milliamps from a 12-bit converter count.
double CurrentFromCounts(double x);

// Fills all 39 values of record from a beacon's frame bytes (positions 1 to
// at least 93; the information field is positions 18 to 93).
void DecodeTelemetry(std::span<const std::uint8_t> frame, TelemetryRecord& record);

}  // namespace qelta
