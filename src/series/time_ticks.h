#pragma once

// Reception time on a chart's axis as a clock a person reads: UTC ticks on
// round values, clock time on each, the date on the first tick and
// wherever it changes ("Dec 14 02:00", "02:05", "02:05:30" when seconds
// matter), dates for day steps ("Dec 14"), months and years beyond
// ("Nov 2026", "Dec", "Jan 2027"; "2027").

#include <cstdint>
#include <string>

#include "series/tick_ladder.h"

namespace qelta::series {

// The ticks over [fromMs, toMs] (ms since 1970-01-01 UTC; the ends may come
// in either order and are held within 1970 to 9999), at most maxTicks of
// them; tick values are ms.
AxisTicks UtcTicks(std::int64_t fromMs, std::int64_t toMs, int maxTicks);

// "Reception time (UTC)"; when the labels do not carry the year, the
// year or years of the span follow ("Reception time (UTC, 2026)").
std::string UtcAxisTitle(std::int64_t fromMs, std::int64_t toMs, TimeStep step);

}  // namespace qelta::series
