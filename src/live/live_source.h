#pragma once

#include <QByteArray>

#include <algorithm>
#include <QObject>
#include <QString>

namespace qelta::live {

// A live KISS byte stream: a TNC over TCP or a serial line, or a log that
// another program is still writing. It only listens; nothing is ever
// written to a TNC. Bytes go out as they come, in pieces of any size; what
// they mean is the core's business (LiveSession).
class LiveSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Begins connecting (or reading); what happens is told by the signals.
  virtual void Start() = 0;
  // Ends connecting or reading; no signal comes afterwards.
  virtual void Stop() = 0;
  // How messages name it: "127.0.0.1:8001", "/dev/ttyUSB0@9600", a path.
  virtual QString Name() const = 0;

 signals:
  void bytesReceived(const QByteArray& bytes);
  // The connection was lost; a frame on its way may have been cut off.
  void connectionLost();
  // A followed log shrank or was replaced: what comes next is its new
  // content from the start. reason is a line for the user.
  void startedOver(const QString& reason);
  // A change of state worth one line to the user ("connected to ...",
  // "waiting for the TNC at ...: connection refused").
  void stateChanged(const QString& message);
  // Something waiting cannot mend (a device that does not exist).
  void failed(const QString& message);
};

// The pause before the next attempt to connect: 1 s, doubled at each
// failure up to 10 s, back to 1 s once connected.
class RetryDelay {
 public:
  int NextMs() {
    const int delay = m_ms;
    m_ms = std::min(m_ms * 2, MaxMs);
    return delay;
  }
  void Reset() { m_ms = FirstMs; }

 private:
  static constexpr int FirstMs = 1000;
  static constexpr int MaxMs = 10000;
  int m_ms = FirstMs;
};

}  // namespace qelta::live
