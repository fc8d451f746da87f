/*
 * Spaces out connection attempts with a single-shot timer and holds back a waiting line equal to
 * the last one told, so repeated failures for one reason are told once while the pauses still
 * grow.
 */
#include "live/tnc_retry.h"

namespace qelta::live {

TncRetry::TncRetry(LiveSource& source, std::function<void()> attempt) : m_source(source) {
  m_timer.setSingleShot(true);
  QObject::connect(&m_timer, &QTimer::timeout, &source, std::move(attempt));
}

void TncRetry::Wait(const QString& reason) {
  if (m_timer.isActive()) return;
  const QString state = "waiting for the TNC at " + m_source.Name() + ": " + reason;
  if (state != m_lastState) emit m_source.stateChanged(state);
  m_lastState = state;
  m_timer.start(m_delay.NextMs());
}

void TncRetry::Connected() {
  m_delay.Reset();
  m_lastState = "connected to " + m_source.Name();
  emit m_source.stateChanged(m_lastState);
}

}  // namespace qelta::live
