#pragma once

#include <QString>
#include <QTimer>
#include <functional>

#include "live/live_source.h"

namespace qelta::live {

// Waiting for a TNC between attempts to reach it: the timer, its growing
// pause, and the last state told, so that each change reaches the user once.
class TncRetry {
 public:
  // attempt runs when a pause is over.
  TncRetry(LiveSource& source, std::function<void()> attempt);

  // Tells "waiting for the TNC at <name>: <reason>" unless that was the last
  // line told, and schedules the next attempt; nothing while one is due.
  void Wait(const QString& reason);
  // Tells "connected to <name>"; the next wait starts at the shortest pause.
  void Connected();
  void Stop() { m_timer.stop(); }

 private:
  LiveSource& m_source;
  QTimer m_timer;
  RetryDelay m_delay;
  QString m_lastState;
};

}  // namespace qelta::live
