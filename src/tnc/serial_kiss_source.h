#pragma once

#include <QSerialPort>

#include "tnc/live_source.h"
#include "tnc/tnc_retry.h"

namespace qelta::tnc {

// KISS over a serial line, 8 data bits, no parity, one stop bit, opened for
// reading only. A device that goes away (a USB adapter pulled out) is
// waited for and opened again.
class SerialKissSource final : public LiveSource {
  Q_OBJECT

 public:
  SerialKissSource(QString device, qint32 baud, QObject* parent = nullptr);

  // Fails at once when the device does not exist; later absences are
  // waited out.
  void Start() override;
  void Stop() override;
  QString Name() const override;

 private:
  void Open();
  void OnError(QSerialPort::SerialPortError error);
  void WaitAndRetry(const QString& reason);

  QString m_device;
  qint32 m_baud;
  QSerialPort m_port;
  TncRetry m_retry;
  QByteArray m_buffer;
  bool m_stopped = true;
};

}  // namespace qelta::tnc
