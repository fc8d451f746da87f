#pragma once

// Zoomed out over weeks, a pass is narrower than a few pixels and its line
// collapses into a smear: what a reader wants to see then is each pass's
// lowest, mean and highest value, drawn as a band with the mean through it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "series/series.h"

namespace qelta::series {

// One pass (a run of slots between two breaks) or several merged into one
// pixel column, counting only points with a value.
struct PassBand {
  double x = 0;  // where it is drawn: midway between firstX and lastX
  double firstX = 0, lastX = 0;
  double minY = 0, meanY = 0, maxY = 0;
  std::size_t count = 0;
  std::size_t passes = 0;
  std::uint32_t firstIndex = 0;  // the first point's place in the caller's columns
};

// Every pass with a value that has a point with x in [x0, x1], whole (its
// points outside the range count too), in x order. The passes are the runs
// FindBreaks' breaks (ascending) cut the view into. One pass over the
// points in range.
std::vector<PassBand> SummarisePasses(const SeriesView& view, std::span<const std::size_t> breaks, double x0,
                                      double x1);

// The median width in x (last x - first x) of the passes that breaks
// (ascending) cut the view into, of those with two points or more (a lone
// point has no width to speak of); 0 for none. Taken over the whole series,
// so that whether passes are drawn as bands depends on the zoom alone,
// not on which passes happen to be in view.
double TypicalPassWidth(const SeriesView& view, std::span<const std::size_t> breaks);

// The passes whose x falls in one of `columns` equal columns across
// [x0, x1] merged into one band for the column: a pass narrower than a
// pixel shows nothing its neighbours in the column do not.
std::vector<PassBand> MergeByColumn(std::span<const PassBand> passes, double x0, double x1, int columns);

// The bands that start a new run: no band or mean line crosses a spacing
// between bands that is a gap by FindBreaks' rule (an outage of days among
// passes hours apart), nor more than BandJoinColumns of the `columns`
// across [x0, x1] with nothing received: passes hours apart on a chart of
// days stand apart, each its own bar, rather than as one band that looks
// as if the satellite had been heard all along.
inline constexpr double BandJoinColumns = 3;
std::vector<std::size_t> BandBreaks(std::span<const PassBand> bands, double x0, double x1, int columns);

// Each run of bands (as BandBreaks' starts cut them) narrower than
// NarrowRunColumns of the `columns` across [x0, x1] merged into one band, and
// the starts of the runs that remain: a pass the gaps rule cut in two, or
// two passes a column apart, drawn across two pixels as an outline and a
// mean line would read as a stroke, not as the pass's lowest to highest
// value. Shown as one bar, it does.
inline constexpr double NarrowRunColumns = 4;
void MergeNarrowRuns(std::vector<PassBand>& bands, std::vector<std::size_t>& starts, double x0, double x1, int columns);

}  // namespace qelta::series
