#pragma once

// Dire Wolf as a real KISS TNC for tests: it demodulates 1200-baud audio
// written to its standard input and serves the frames it hears on a KISS TCP
// port of this machine. Who reads that port is up to the test: a KissClient,
// or the program under test pointed at 127.0.0.1:KissPort().
//
// What Dire Wolf 1.6 does, and why the steps below are as they are:
// - it sends a frame only to the clients attached when the frame is decoded,
//   so attach every client (WaitForClients) before feeding audio;
// - it reads standard input as fast as it can, far faster than real time;
// - at the end of its input it exits at once, possibly before the last
//   frames reach its clients, so keep the input open until they have
//   arrived and then Stop();
// - its KISS port listens on every interface (it has no setting for the
//   address); clients here only ever connect over loopback.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace qelta::testing {

struct TncOptions {
  std::string program = "direwolf";  // looked up on PATH
  std::chrono::milliseconds startTimeout{10000};
  std::chrono::milliseconds feedTimeout{30000};  // for one Feed to be taken in
};

class DireWolfTnc {
 public:
  // Starts Dire Wolf on a free port and returns once its KISS port accepts
  // connections. Throws std::runtime_error saying why not: not installed,
  // exited (with what it printed), or not ready in time. No process is left
  // behind when it throws.
  explicit DireWolfTnc(const TncOptions& options = {});
  ~DireWolfTnc();
  DireWolfTnc(const DireWolfTnc&) = delete;
  DireWolfTnc& operator=(const DireWolfTnc&) = delete;

  int KissPort() const { return m_port; }
  // "127.0.0.1:PORT", as a client is told where to connect.
  std::string KissAddress() const { return "127.0.0.1:" + std::to_string(m_port); }
  pid_t Pid() const { return m_pid; }

  // Waits until Dire Wolf reports count KISS clients attached in all; false
  // if it does not in time or exits.
  bool WaitForClients(int count, std::chrono::milliseconds timeout);

  // Writes raw audio (16-bit signed little-endian, 48 kHz, mono) to its
  // standard input, which stays open. Throws std::runtime_error when it
  // has exited or does not take the audio within the feed timeout.
  void Feed(std::span<const std::uint8_t> audio);

  // Ends its standard input; it then exits by itself.
  void CloseInput();

  // Stops it (SIGTERM, SIGKILL if it lingers) and reaps it. Safe to call
  // again; the destructor calls it.
  void Stop();

  // Whether the process is still there (reaps it if it has exited).
  bool Running();

  // Everything it printed so far, standard output and error together.
  std::string Output() const;

 private:
  bool TryStart(const TncOptions& options);

  std::filesystem::path m_dir;  // its configuration and output, removed at the end
  pid_t m_pid = -1;
  int m_input = -1;  // write end of its standard input
  int m_port = 0;
  std::chrono::milliseconds m_feedTimeout;
};

}  // namespace qelta::testing
