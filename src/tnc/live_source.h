#pragma once

#include <QByteArray>

#include <QObject>
#include <QString>

namespace qelta::tnc {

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
  // The bytes are valid only during the call (a buffer reused for every
  // read, so that a burst costs no allocation per read).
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

// The most read at a time.
inline constexpr qint64 ReadSize = 64 << 10;

// Hands on everything the device has, read by read, through buffer. A
// receiver may close the device (a full disk ends the run): reading stops
// there.
template <typename Device>
void ReadAvailable(Device& device, QByteArray& buffer, LiveSource& source) {
  buffer.resize(ReadSize);
  while (device.isOpen()) {
    const qint64 n = device.read(buffer.data(), ReadSize);
    if (n <= 0) return;
    emit source.bytesReceived(QByteArray::fromRawData(buffer.constData(), n));
  }
}

// The pause before the next attempt to reach the TNC. A TNC only hands
// its frames to the clients connected when it decodes them, so the first
// ten minutes of an absence are tried often enough to be back within a
// quarter of a second (a refused attempt costs microseconds); a TNC gone
// for longer is tried every 2 s.
class RetryDelay {
 public:
  static constexpr int ShortMs = 150;
  static constexpr int LongMs = 2000;
  static constexpr qint64 ShortForMs = 10 * 60 * 1000;

  // The pause after an absence of absentMs so far.
  static int AfterMs(qint64 absentMs) { return absentMs < ShortForMs ? ShortMs : LongMs; }
};

}  // namespace qelta::tnc
