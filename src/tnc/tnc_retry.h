#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>

#include "tnc/live_source.h"

namespace qelta::tnc {

// Waiting for a TNC between attempts to reach it: the timer, the pause
// (RetryDelay), and the last state told, so that each change reaches the
// user once, not once per attempt.
class TncRetry {
 public:
  // attempt runs when a pause is over.
  TncRetry(LiveSource& source, std::function<void()> attempt);

  // Tells "waiting for the TNC at <name>: <reason>" unless that was the last
  // line told, and schedules the next attempt; nothing while one is due.
  // A slow wait takes the long pause at once: what failed was not the TNC
  // being away but something dearer to ask again (a name lookup).
  void Wait(const QString& reason, bool slow = false);
  // Tells "connected to <name>". After a connection that ended before a
  // byte came (a TNC that accepts and closes at once), it is told only
  // once the new one brings bytes or lasts a second, so that such a TNC
  // gets one line per change, not two per attempt.
  void Connected();
  // Bytes came on the connection.
  void Receiving();
  void Stop();

 private:
  void Tell(const QString& state);

  LiveSource& m_source;
  QTimer m_timer;
  QTimer m_confirm;        // tells a connection after a hollow one
  QElapsedTimer m_absent;  // since the TNC was last reached
  QString m_lastState;
  bool m_gotBytes = false;
  bool m_hollow = false;  // the last connection ended before a byte came
};

}  // namespace qelta::tnc
