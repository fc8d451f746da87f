/*
 * Keeps one port number for the server's whole life, with the listening socket and the accepted
 * client as separate descriptors. Listen binds the port the constructor found, Accept takes a
 * client from the listener, and Send and ReceivedNothing work on that client. Close leaves the
 * client connected and Drop leaves the listener open, so a test can cut either one alone.
 */
#include "kiss_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace qelta::testing {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int BoundSocket(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Lets Listen bind the port again while connections from an earlier round are still in
  // TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = Loopback(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind");
  return fd;
}

}  // namespace

KissServer::KissServer() {
  // Port 0 makes the kernel choose; getsockname then tells which one it took.
  const int fd = BoundSocket(0);
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  ::close(fd);
}

KissServer::~KissServer() {
  Drop();
  Close();
}

void KissServer::Listen() {
  if (m_listener >= 0) return;
  m_listener = BoundSocket(m_port);
  ::listen(m_listener, 4);
}

void KissServer::Close() {
  if (m_listener >= 0) ::close(m_listener);
  m_listener = -1;
}

bool KissServer::Accept(int timeoutMs) {
  pollfd wait{m_listener, POLLIN, 0};
  if (::poll(&wait, 1, timeoutMs) != 1) return false;
  m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
  // Without this, small pieces could be held back and merged into one segment.
  const int on = 1;
  ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return m_client >= 0;
}

void KissServer::Send(std::span<const std::uint8_t> bytes, std::span<const std::size_t> pieces) {
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    // The sizes repeat and the last piece is cut to fit: 10 bytes in pieces of 3 and 4 go out as
    // 3, 4, 3. There must be at least one size above zero.
    const std::size_t size = std::min(pieces[i % pieces.size()], bytes.size() - at);
    for (std::size_t sent = 0; sent < size;) {
      const ssize_t n = ::send(m_client, bytes.data() + at + sent, size - sent, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("send");
      sent += static_cast<std::size_t>(n);
    }
    at += size;
    if (i % 16 == 0) ::usleep(1000);
  }
}

bool KissServer::ReceivedNothing() {
  std::uint8_t byte = 0;
  // Peeking leaves the byte queued, so asking again gives the same answer. A client that has
  // closed its end yields 0, which counts as false.
  return ::recv(m_client, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void KissServer::Drop() {
  if (m_client >= 0) ::close(m_client);
  m_client = -1;
}

}  // namespace qelta::testing
