/*
 * Measures the time between passes of the event loop with an event that posts its successor. Start
 * posts the first one, event hands each to OnPass, which closes a gap and posts the next, and Stop
 * ends the chain before the gaps are read.
 */
#include "event_loop_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace qelta::bench {
namespace {

const QEvent::Type PassEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

EventLoopProbe::EventLoopProbe() {
  m_tickTimer.setInterval(TickInterval);
  m_tickTimer.setTimerType(Qt::PreciseTimer);
  connect(&m_tickTimer, &QTimer::timeout, this, [this] { ++m_ticks; });
}

void EventLoopProbe::Start() {
  m_passes = m_ticks = 0;
  m_longestGapNs = m_lastGapNs = 0;
  m_gaps.clear();
  m_clock.start();
  m_lastPassNs = 0;
  m_running = true;
  QCoreApplication::postEvent(this, new QEvent(PassEvent));
  m_tickTimer.start();
}

void EventLoopProbe::CloseGap(qint64 now) {
  // Each gap starts where the one before ended: passes at 2 ms and 7 ms record a start of 2 and a
  // length of 5.
  const qint64 gap = now - m_lastPassNs;
  m_longestGapNs = std::max(m_longestGapNs, gap);
  m_gaps.push_back({static_cast<double>(m_lastPassNs) / 1e6, static_cast<double>(gap) / 1e6});
  m_lastPassNs = now;
}

bool EventLoopProbe::event(QEvent* event) {
  if (event->type() != PassEvent) return QObject::event(event);
  if (m_running) OnPass();
  return true;
}

void EventLoopProbe::OnPass() {
  CloseGap(m_clock.nsecsElapsed());
  ++m_passes;
  QCoreApplication::postEvent(this, new QEvent(PassEvent));
}

void EventLoopProbe::Stop() {
  m_running = false;
  QCoreApplication::removePostedEvents(this, PassEvent);
  m_tickTimer.stop();
  const qint64 now = m_clock.nsecsElapsed();
  // Taken before CloseGap, which moves m_lastPassNs to now and would make this 0.
  m_lastGapNs = now - m_lastPassNs;
  CloseGap(now);
}

std::vector<EventLoopProbe::Gap> EventLoopProbe::GapsLongerThan(double longerThanMs) const {
  std::vector<Gap> gaps;
  // A gap of exactly longerThanMs is left out.
  std::copy_if(m_gaps.begin(), m_gaps.end(), std::back_inserter(gaps),
               [longerThanMs](const Gap& gap) { return gap.lengthMs > longerThanMs; });
  return gaps;
}

}  // namespace qelta::bench
