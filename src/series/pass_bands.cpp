/*
 * Condenses a series into one low, mean and high band per pass, then coarsens the bands to suit
 * the zoom. A private accumulator takes either points or finished bands and is emptied wherever a
 * pass, pixel column or run ends. SummarisePasses makes the bands, MergeByColumn can thin them,
 * BandBreaks finds where runs start, and MergeNarrowRuns takes those starts and rewrites bands and
 * starts together. The steps rely on bands in x order.
 */
#include "series/pass_bands.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "series/gaps.h"

namespace qelta::series {
namespace {

// A pass under way: its summary so far and the sum for its mean.
struct PassSum {
  // While points are added, meanY and x are not kept up to date and passes stays 0; Flush fills
  // them in.
  PassBand band;
  double sum = 0;

  void Add(const Point& p) {
    // Skipped before anything is touched, so a pass without a value keeps count at 0 and yields no
    // band.
    if (std::isnan(p.y)) return;
    if (band.count == 0) {
      band.firstX = band.lastX = p.x;
      band.minY = band.maxY = p.y;
      band.firstIndex = p.index;
    }
    band.firstX = std::min(band.firstX, p.x);
    band.lastX = std::max(band.lastX, p.x);
    band.minY = std::min(band.minY, p.y);
    band.maxY = std::max(band.maxY, p.y);
    sum += p.y;
    ++band.count;
  }

  void Add(const PassBand& other) {
    if (other.count == 0) return;
    if (band.count == 0) {
      band = other;
      // Multiplying back weights the mean by points: means 10 over 2 points and 40 over 1 give (20
      // + 40) / 3 = 20, not 25.
      sum = other.meanY * static_cast<double>(other.count);
      return;
    }
    band.firstX = std::min(band.firstX, other.firstX);
    band.lastX = std::max(band.lastX, other.lastX);
    band.minY = std::min(band.minY, other.minY);
    band.maxY = std::max(band.maxY, other.maxY);
    sum += other.meanY * static_cast<double>(other.count);
    band.count += other.count;
    band.passes += other.passes;
  }

  // Hands the finished band to out (if it had a value) and starts afresh.
  void Flush(std::vector<PassBand>& out) {
    if (band.count > 0) {
      band.meanY = sum / static_cast<double>(band.count);
      band.x = (band.firstX + band.lastX) / 2;
      // Zero means the band was built from points, hence one pass; merged bands bring their own
      // total.
      if (band.passes == 0) band.passes = 1;
      out.push_back(band);
    }
    *this = {};
  }
};

}  // namespace

std::vector<PassBand> SummarisePasses(const SeriesView& view, std::span<const std::size_t> breaks, double x0,
                                      double x1) {
  std::vector<PassBand> out;
  const SlotRange in = SlotsBetween(view, x0, x1);
  if (in.Size() == 0) return out;
  // Whole passes: from the start of the one holding the first slot in range
  // to the end of the one holding the last.
  auto next = std::upper_bound(breaks.begin(), breaks.end(), in.begin);
  // With breaks {4, 9} and slots [5, 7) in range, next points at 9, so start is 4 and end becomes
  // 9.
  const std::size_t start = next == breaks.begin() ? 0 : *(next - 1);
  // Searching from the last slot in range leaves out a pass that begins exactly at in.end.
  const auto past = std::upper_bound(next, breaks.end(), in.end - 1);
  const std::size_t end = past == breaks.end() ? view.Size() : std::min(*past, view.Size());
  PassSum pass;
  for (std::size_t s = start; s < end; ++s) {
    // Breaks must not repeat: next would stay behind s after a duplicate, and later passes would
    // run together.
    if (next != breaks.end() && s == *next) {
      pass.Flush(out);
      ++next;
    }
    pass.Add(view.PointAt(s));
  }
  pass.Flush(out);
  return out;
}

double TypicalPassWidth(const SeriesView& view, std::span<const std::size_t> breaks) {
  if (view.Size() == 0) return 0;
  std::vector<double> widths;
  widths.reserve(breaks.size() + 1);
  for (const SlotRange& pass : Segments(view.Size(), breaks)) {
    // Slots without a y count towards the width here, unlike in SummarisePasses.
    if (pass.Size() > 1) widths.push_back(view.PointAt(pass.end - 1).x - view.PointAt(pass.begin).x);
  }
  if (widths.empty()) return 0;
  // An even number of widths gives the upper middle one: 4, 6, 8, 10 give 8.
  const auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
  std::nth_element(widths.begin(), middle, widths.end());
  return *middle;
}

std::vector<PassBand> MergeByColumn(std::span<const PassBand> passes, double x0, double x1, int columns) {
  std::vector<PassBand> out;
  const double width = (x1 - x0) / std::max(columns, 1);
  // Written as a negation so that a NaN width, like an empty or reversed range, returns the passes
  // unmerged.
  if (!(width > 0)) return {passes.begin(), passes.end()};
  const auto columnOf = [&](double x) { return std::floor((x - x0) / width); };
  PassSum merged;
  double column = NAN;
  for (const PassBand& pass : passes) {
    const double here = columnOf(pass.x);
    // Comparing with the previous column is enough because equal columns are adjacent in x order.
    if (here != column && merged.band.count > 0) merged.Flush(out);
    column = here;
    merged.Add(pass);
  }
  merged.Flush(out);
  return out;
}

std::vector<std::size_t> BandBreaks(std::span<const PassBand> bands, double x0, double x1, int columns) {
  std::vector<double> xs;
  xs.reserve(bands.size());
  for (const PassBand& band : bands) xs.push_back(band.x);
  // The centres serve as both columns; with no order list they must already be non-decreasing.
  std::vector<std::size_t> breaks = FindBreaks(SeriesView{xs, xs, {}}, AxisKind::Time);
  const double widest = BandJoinColumns * (x1 - x0) / std::max(columns, 1);
  if (!(widest > 0)) return breaks;
  std::vector<std::size_t> apart;
  for (std::size_t b = 1; b < bands.size(); ++b) {
    // Measured edge to edge, so wide bands with distant centres can still join.
    if (bands[b].firstX - bands[b - 1].lastX > widest) apart.push_back(b);
  }
  std::vector<std::size_t> all;
  // Both lists ascend, and a start found by both rules appears once: {2, 5} and {5, 7} give {2, 5,
  // 7}.
  std::set_union(breaks.begin(), breaks.end(), apart.begin(), apart.end(), std::back_inserter(all));
  return all;
}

void MergeNarrowRuns(std::vector<PassBand>& bands, std::vector<std::size_t>& starts, double x0, double x1,
                     int columns) {
  const double narrowest = NarrowRunColumns * (x1 - x0) / std::max(columns, 1);
  if (bands.empty() || !(narrowest > 0)) return;
  std::vector<PassBand> merged;
  std::vector<std::size_t> mergedStarts;
  const auto runEnd = [&](std::size_t run) { return run < starts.size() ? starts[run] : bands.size(); };
  std::size_t begin = 0;
  for (std::size_t run = 0; begin < bands.size(); ++run) {
    const std::size_t end = runEnd(run);
    if (end <= begin) continue;  // a start at 0 opens the first run
    // Starts are renumbered for the merged list, and the first run's is left out: six bands with
    // starts {2, 5}, where just the first run is narrow, end with starts {1, 4}.
    if (!merged.empty()) mergedStarts.push_back(merged.size());
    if (bands[end - 1].lastX - bands[begin].firstX < narrowest) {
      PassSum sum;
      for (std::size_t b = begin; b < end; ++b) sum.Add(bands[b]);
      sum.Flush(merged);
    } else {
      merged.insert(merged.end(), bands.begin() + static_cast<std::ptrdiff_t>(begin),
                    bands.begin() + static_cast<std::ptrdiff_t>(end));
    }
    begin = end;
  }
  bands = std::move(merged);
  starts = std::move(mergedStarts);
}

}  // namespace qelta::series
