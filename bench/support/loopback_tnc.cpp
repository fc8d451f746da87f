/*
 * Opens a listening TCP socket, takes one client and writes bytes to it. The constructor listens,
 * Port tells where, and Accept must succeed before Send can reach the client.
 */
#include "loopback_tnc.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qelta::bench {
namespace {

constexpr int AcceptWaitMs = 20'000;

}  // namespace

LoopbackTnc::LoopbackTnc() {
  // Close-on-exec keeps a program started by fork and exec from inheriting the socket.
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The port was left 0 for the system to choose, so it is read back here.
  socklen_t length = sizeof address;
  ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  ::listen(m_listener, 1);
}

LoopbackTnc::~LoopbackTnc() {
  if (m_client >= 0) ::close(m_client);
  ::close(m_listener);
}

bool LoopbackTnc::Accept() {
  pollfd wait{m_listener, POLLIN, 0};
  if (::poll(&wait, 1, AcceptWaitMs) != 1) return false;
  m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
  // A single beacon goes out at once, as a TNC sends it when decoded.
  const int on = 1;
  ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return m_client >= 0;
}

void LoopbackTnc::Send(const std::vector<std::uint8_t>& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // One send may take only part of the bytes. MSG_NOSIGNAL makes a closed connection an error
    // return instead of a SIGPIPE.
    const ssize_t n = ::send(m_client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace qelta::bench
