/*
 * Connects to a KISS port over loopback and gathers what arrives in one growing buffer. The
 * constructor leaves a connected socket or throws; ReadFrames then polls, appends, and has
 * CountKissFrames recount the whole buffer before each further read. The buffer is never emptied,
 * so a frame count asked for is a total since connecting, not a number of new frames.
 */
#include "kiss_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qelta::testing {
namespace {

constexpr std::uint8_t Fend = 0xC0;

}  // namespace

std::size_t CountKissFrames(std::span<const std::uint8_t> bytes) {
  std::size_t frames = 0;
  bool opened = false;   // a FEND has been seen
  bool hasData = false;  // the frame opened holds a byte
  for (const std::uint8_t b : bytes) {
    if (b != Fend) {
      // Bytes ahead of the first FEND belong to no frame. C0 00 41 C0 C0 00 counts one: the second
      // C0 ends 00 41, the third ends an empty frame, and the last 00 is still open.
      hasData = opened;
      continue;
    }
    if (hasData) ++frames;
    opened = true;
    hasData = false;
  }
  return frames;
}

KissClient::KissClient(int port) {
  m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Taken before close, which may overwrite errno.
    const std::string reason = std::strerror(errno);
    if (m_fd >= 0) ::close(m_fd);
    throw std::runtime_error("cannot connect to the KISS port 127.0.0.1:" + std::to_string(port) + ": " + reason);
  }
}

KissClient::~KissClient() { ::close(m_fd); }

const std::vector<std::uint8_t>& KissClient::ReadFrames(std::size_t frames, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  std::uint8_t buffer[4096];
  while (!m_closed && CountKissFrames(m_received) < frames) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd readable{m_fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    // A signal cut the wait short; going round works out the time left again, so the deadline
    // stays put.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      m_received.insert(m_received.end(), buffer, buffer + n);
    } else if (n == 0 || errno != EINTR) {
      m_closed = true;
    }
  }
  return m_received;
}

}  // namespace qelta::testing
