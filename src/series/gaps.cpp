#include "series/gaps.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qelta::series {
namespace {

constexpr std::size_t MaxWindow = 64;
constexpr double NoSpacing = std::numeric_limits<double>::infinity();

// A spacing that tells the rate, or NoSpacing.
double Telling(double d) { return d > 0 ? d : NoSpacing; }

// Typical spacing: the median of the positive spacings in a window on each
// side of the one judged, the larger of the two. Local, because beacon
// rates differ from pass to pass and between stations, so one global
// figure would shatter a slow pass or bridge gaps in a fast one; the
// median, because the window may hold another gap; both sides and the
// larger, so a spacing at the edge of a pass is judged by the pass it
// belongs to. A side's window is read outward and stops before a spacing
// that is a gap to what it holds so far: a short pass at the end of a
// series, or between passes of another rate, is not judged by the pass
// beyond. Zero spacings (beacons in the same millisecond) say nothing
// about the rate and are left out.
class SpacingJudge {
 public:
  SpacingJudge(std::span<const double> spacings, GapRule rule) : m_d(spacings), m_rule(rule) {
    m_rule.window = std::clamp<std::size_t>(m_rule.window, 1, MaxWindow);
  }

  std::size_t Window() const { return m_rule.window; }

  // minBefore: the smallest positive spacing of the window before i, 0 if
  // none (RunningMinimum).
  bool IsGap(std::size_t i, double minBefore) const {
    // A side's typical spacing is at least its smallest positive one: a
    // spacing within factor of that cannot be a gap. Most spacings are
    // settled here, cheaply.
    const double d = m_d[i];
    if (m_rule.factor * minBefore >= d) return false;
    const std::size_t a1 = std::min(m_d.size(), i + 1 + m_rule.window);
    if (m_rule.factor * MinPositive(i + 1, a1) >= d) return false;
    const std::size_t before = std::min(i, m_rule.window);
    const double typical = std::max(SideTypical(i, before, false), SideTypical(i, a1 - i - 1, true));
    return typical > 0 && d > m_rule.factor * typical;
  }

 private:
  // The smallest positive spacing in [begin, end); 0 if none, which
  // settles nothing.
  double MinPositive(std::size_t begin, std::size_t end) const {
    double least = NoSpacing;
    for (std::size_t k = begin; k < end; ++k) least = std::min(least, Telling(m_d[k]));
    return least == NoSpacing ? 0 : least;
  }

  // The lower median of the positive spacings met walking `steps` spacings
  // away from i, forward or back, up to a gap; 0 if none.
  double SideTypical(std::size_t i, std::size_t steps, bool forward) const {
    std::array<double, MaxWindow> sorted;  // the first count are sorted
    std::size_t count = 0;
    for (std::size_t j = 1; j <= steps; ++j) {
      const double v = m_d[forward ? i + j : i - j];
      if (!(v > 0)) continue;
      if (count > 0 && v > m_rule.factor * sorted[(count - 1) / 2]) break;
      std::size_t at = count++;
      for (; at > 0 && sorted[at - 1] > v; --at) sorted[at] = sorted[at - 1];
      sorted[at] = v;
    }
    return count > 0 ? sorted[(count - 1) / 2] : 0;
  }

  std::span<const double> m_d;
  GapRule m_rule;
};

// The smallest positive spacing among the `window` before each one, for
// every spacing in turn at a few operations each: the spacings fall into
// blocks of window; the window before spacing i is the end of one block
// (its suffix minima, worked out once per block) and the start of the next
// (a running minimum).
class RunningMinimum {
 public:
  RunningMinimum(std::span<const double> spacings, std::size_t window) : m_d(spacings), m_window(window) {
    m_suffix.fill(NoSpacing);
  }

  // Called for i = 0, 1, 2, ... in turn.
  double Before(std::size_t i) {
    if (i == 0) return 0;
    const std::size_t last = i - 1;
    if (m_offset == m_window) m_offset = 0;
    if (m_offset == 0) StartBlock(last);
    m_prefix = std::min(m_prefix, Telling(m_d[last]));
    ++m_offset;
    const double least = m_offset < m_window ? std::min(m_prefix, m_suffix[m_offset]) : m_prefix;
    return least == NoSpacing ? 0 : least;
  }

 private:
  // The block starting at first begins; the one before it is complete.
  void StartBlock(std::size_t first) {
    m_prefix = NoSpacing;
    if (first < m_window) return;
    double least = NoSpacing;
    for (std::size_t k = m_window; k-- > 0;) m_suffix[k] = least = std::min(least, Telling(m_d[first - m_window + k]));
  }

  std::span<const double> m_d;
  std::size_t m_window;
  std::array<double, MaxWindow> m_suffix;
  double m_prefix = NoSpacing;
  std::size_t m_offset = 0;  // of spacing i - 1 in its block, once counted
};

std::vector<std::size_t> GapsByRule(const SeriesView& view, GapRule rule) {
  std::vector<std::size_t> breaks;
  const std::size_t count = view.Size();
  if (count < 3 || !(rule.factor > 0)) return breaks;
  std::vector<double> spacings(count - 1);
  double previous = view.XAt(0);
  for (std::size_t s = 1; s < count; ++s) {
    const double x = view.XAt(s);
    spacings[s - 1] = x - previous;
    previous = x;
  }
  const SpacingJudge judge(spacings, rule);
  RunningMinimum minimum(spacings, judge.Window());
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    if (judge.IsGap(i, minimum.Before(i))) breaks.push_back(i + 1);
  }
  return breaks;
}

}  // namespace

std::vector<std::size_t> FindBreaks(const SeriesView& view, AxisKind kind, std::span<const std::size_t> explicitBreaks,
                                    GapRule rule) {
  if (kind == AxisKind::Count) return {};
  std::vector<std::size_t> breaks = GapsByRule(view, rule);
  const std::size_t found = breaks.size();
  for (const std::size_t s : explicitBreaks) {
    if (s > 0 && s < view.Size()) breaks.push_back(s);
  }
  if (breaks.size() > found) {
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  }
  return breaks;
}

std::vector<SlotRange> Segments(std::size_t count, std::span<const std::size_t> breaks) {
  std::vector<SlotRange> segments;
  std::size_t begin = 0;
  for (const std::size_t s : breaks) {
    if (s <= begin || s >= count) continue;
    segments.push_back({begin, s});
    begin = s;
  }
  if (count > begin) segments.push_back({begin, count});
  return segments;
}

}  // namespace qelta::series
