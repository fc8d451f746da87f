#include "tnc/tcp_kiss_source.h"

namespace qelta::tnc {
namespace {

// An attempt that has not connected by then is given up and tried again.
constexpr int ConnectTimeoutMs = 5000;

QString Reason(QAbstractSocket::SocketError error, const QString& text) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return "connection refused";
    case QAbstractSocket::RemoteHostClosedError:
      return "connection closed by the TNC";
    case QAbstractSocket::HostNotFoundError:
      return "host not found";
    case QAbstractSocket::NetworkError:
      return "network unreachable";
    case QAbstractSocket::SocketTimeoutError:
      return "no answer";
    default:
      return text.isEmpty() ? text : text.left(1).toLower() + text.mid(1);
  }
}

}  // namespace

TcpKissSource::TcpKissSource(QString host, quint16 port, QObject* parent)
    : LiveSource(parent), m_host(std::move(host)), m_port(port), m_retry(*this, [this] { Connect(); }) {
  m_connectTimeout.setSingleShot(true);
  connect(&m_connectTimeout, &QTimer::timeout, this, [this] {
    WaitAndRetry("no answer");  // first, so the abort's own error is not told
    m_socket.abort();
  });
  connect(&m_socket, &QTcpSocket::connected, this, &TcpKissSource::OnConnected);
  connect(&m_socket, &QTcpSocket::disconnected, this, &TcpKissSource::OnDisconnected);
  connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpKissSource::OnError);
  // A peer faster than the decoding waits in the kernel's buffer, not in
  // ours: memory stays bounded whatever it sends.
  m_socket.setReadBufferSize(ReadSize);
  connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
    m_retry.Receiving();
    ReadAvailable(m_socket, m_buffer, *this);
  });
}

QString TcpKissSource::Name() const {
  const bool v6 = m_host.contains(':');
  return (v6 ? "[" + m_host + "]" : m_host) + ":" + QString::number(m_port);
}

void TcpKissSource::Start() {
  m_stopped = false;
  Connect();
}

void TcpKissSource::Stop() {
  m_stopped = true;
  m_retry.Stop();
  m_connectTimeout.stop();
  m_connected = false;
  m_socket.abort();
}

void TcpKissSource::Connect() {
  if (m_stopped) return;
  m_connectTimeout.start(ConnectTimeoutMs);
  // Read only: QELTA never sends anything to a TNC.
  m_socket.connectToHost(m_host, m_port, QIODevice::ReadOnly);
}

void TcpKissSource::OnConnected() {
  m_connectTimeout.stop();
  m_connected = true;
  m_retry.Connected();
}

void TcpKissSource::OnDisconnected() {
  if (!m_connected || m_stopped) return;
  m_connected = false;
  emit connectionLost();
  WaitAndRetry("connection closed by the TNC");
}

void TcpKissSource::OnError(QAbstractSocket::SocketError error) {
  if (m_stopped) return;
  if (m_connected) {
    // A connection that breaks also ends in disconnected(); say why there.
    if (m_socket.state() == QAbstractSocket::UnconnectedState) OnDisconnected();
    return;
  }
  m_connectTimeout.stop();
  WaitAndRetry(Reason(error, m_socket.errorString()), error == QAbstractSocket::HostNotFoundError);
}

void TcpKissSource::WaitAndRetry(const QString& reason, bool slow) {
  if (!m_stopped) m_retry.Wait(reason, slow);
}

}  // namespace qelta::tnc
