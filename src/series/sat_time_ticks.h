#pragma once

// Satellite time on a chart's axis as the satellite counts it and the
// Satellite Time box writes it: days and clock time ("12d 06:00",
// "06:30", "12d 06:00:30" when seconds matter, "12d" for day steps), the
// day on the first tick and wherever it changes.

#include <string>

#include "series/tick_ladder.h"

namespace qelta::series {

// The ticks over [fromSeconds, toSeconds] (either order), at most
// maxTicks of them, on whole multiples of the step counted from zero;
// tick values are seconds. Nothing for ends that are not finite.
AxisTicks SatelliteTicks(double fromSeconds, double toSeconds, int maxTicks);

std::string SatelliteAxisTitle();

}  // namespace qelta::series
