#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <vector>

namespace qelta::bench {

// Watches the event loop from inside while a long command runs on the
// window's thread. An event posted to the probe is taken at the next pass of
// event processing, as input would be, and posts the next one; so the gaps
// between them are the times the window could not answer. (A zero-interval
// timer would not do: Qt runs timers at most every other pass while events
// are pending.) A 10 ms timer stands for periodic work such as a repaint.
class EventLoopProbe : public QObject {
 public:
  static constexpr std::chrono::milliseconds TickInterval{10};

  EventLoopProbe();

  void Start();
  // Closes the last gap at the moment of the call.
  void Stop();

  std::uint64_t Passes() const { return m_passes; }
  std::uint64_t Ticks() const { return m_ticks; }
  // The longest time without event processing, the last gap included.
  double LongestGapMs() const { return m_longestGapNs / 1e6; }
  // From the last pass to Stop: what runs after the final yield.
  double LastGapMs() const { return m_lastGapNs / 1e6; }

  struct Gap {
    double startMs;  // since Start
    double lengthMs;
  };
  // The gaps longer than `longerThanMs`, in time order: where the window
  // stopped answering.
  std::vector<Gap> GapsLongerThan(double longerThanMs) const;

 private:
  bool event(QEvent* event) override;
  void OnPass();
  void CloseGap(qint64 now);

  bool m_running = false;
  QTimer m_tickTimer;
  QElapsedTimer m_clock;
  qint64 m_lastPassNs = 0;
  qint64 m_longestGapNs = 0;
  qint64 m_lastGapNs = 0;
  std::uint64_t m_passes = 0;
  std::uint64_t m_ticks = 0;
  std::vector<Gap> m_gaps;
};

}  // namespace qelta::bench
