#pragma once

#include <QTcpSocket>
#include <QTimer>

#include "tnc/live_source.h"
#include "tnc/tnc_retry.h"

namespace qelta::tnc {

// KISS over TCP (Dire Wolf's port 8001, soundmodems' 8100): connects,
// reconnects after a loss or a refusal (TncRetry's pauses), and hands on
// every byte received.
class TcpKissSource final : public LiveSource {
  Q_OBJECT

 public:
  TcpKissSource(QString host, quint16 port, QObject* parent = nullptr);

  void Start() override;
  void Stop() override;
  QString Name() const override;

 private:
  void Connect();
  void OnConnected();
  void OnDisconnected();
  void OnError(QAbstractSocket::SocketError error);
  void WaitAndRetry(const QString& reason, bool slow = false);

  QString m_host;
  quint16 m_port;
  QTcpSocket m_socket;
  TncRetry m_retry;
  QTimer m_connectTimeout;
  QByteArray m_buffer;
  bool m_connected = false;
  bool m_stopped = true;
};

}  // namespace qelta::tnc
