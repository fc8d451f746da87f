/*
 * Listens to a serial device, passes on its bytes and tries again when the device is missing or
 * lost. Start reports a missing device as failed, while Open, which is also what the retry calls,
 * waits for it to come back. OnError closes a lost port and leaves the rest to WaitAndRetry. Open,
 * OnError and WaitAndRetry all check m_stopped, so nothing is reopened after Stop until Start
 * clears it.
 */
#include "tnc/serial_kiss_source.h"

#include <QFileInfo>

namespace qelta::tnc {

SerialKissSource::SerialKissSource(QString device, qint32 baud, QObject* parent)
    : LiveSource(parent), m_device(std::move(device)), m_baud(baud), m_retry(*this, [this] { Open(); }) {
  connect(&m_port, &QSerialPort::errorOccurred, this, &SerialKissSource::OnError);
  // A peer faster than the decoding waits in the kernel's buffer, not in
  // ours: memory stays bounded whatever it sends.
  m_port.setReadBufferSize(ReadSize);
  connect(&m_port, &QSerialPort::readyRead, this, [this] {
    m_retry.Receiving();
    ReadAvailable(m_port, m_buffer, *this);
  });
}

QString SerialKissSource::Name() const { return m_device + "@" + QString::number(m_baud); }

void SerialKissSource::Start() {
  m_stopped = false;
  if (!QFileInfo::exists(m_device)) {
    emit failed("no device '" + m_device + "'");
    return;
  }
  Open();
}

void SerialKissSource::Stop() {
  // Set before the port is closed, so that OnError ignores any error the closing raises.
  m_stopped = true;
  m_retry.Stop();
  if (m_port.isOpen()) m_port.close();
}

void SerialKissSource::Open() {
  if (m_stopped) return;
  if (!QFileInfo::exists(m_device)) {
    WaitAndRetry("no such device");
    return;
  }
  m_port.setPortName(m_device);
  m_port.setBaudRate(m_baud);
  m_port.setDataBits(QSerialPort::Data8);
  m_port.setParity(QSerialPort::NoParity);
  m_port.setStopBits(QSerialPort::OneStop);
  m_port.setFlowControl(QSerialPort::NoFlowControl);
  // Read only: QELTA never sends anything to a TNC.
  if (!m_port.open(QIODevice::ReadOnly)) {
    // Waiting does not grant access, so a refused permission is reported as final; other causes
    // are tried again.
    if (m_port.error() == QSerialPort::PermissionError) {
      emit failed("cannot open '" + m_device + "': " + m_port.errorString());
    } else {
      WaitAndRetry(m_port.errorString());
    }
    return;
  }
  m_retry.Connected();
}

void SerialKissSource::OnError(QSerialPort::SerialPortError error) {
  // An error while the port is not open belongs to a failed open, which Open deals with itself.
  if (m_stopped || error == QSerialPort::NoError || !m_port.isOpen()) return;
  if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
  // The port must be closed here, as the retry opens the same object again and an open port
  // refuses that.
  m_port.close();
  emit connectionLost();
  WaitAndRetry("the device went away");
}

void SerialKissSource::WaitAndRetry(const QString& reason) {
  if (!m_stopped) m_retry.Wait(reason);
}

}  // namespace qelta::tnc
