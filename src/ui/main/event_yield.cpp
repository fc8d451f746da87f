/*
 * Counts frames, reads the clock at every sixteenth and restarts it after processing events, so
 * the time the handlers took does not count.
 */
#include "ui/main/event_yield.h"

#include <QCoreApplication>

namespace qelta::ui {

EventYield::EventYield(std::chrono::milliseconds interval) : m_interval(interval) { m_clock.start(); }

void EventYield::AfterFrame() {
  if (++m_frames < FramesPerClockCheck) return;
  m_frames = 0;
  if (m_clock.elapsed() >= m_interval.count()) ProcessNow();
}

void EventYield::ProcessNow() {
  QCoreApplication::processEvents();
  ++m_yields;
  m_clock.restart();
}

}  // namespace qelta::ui
