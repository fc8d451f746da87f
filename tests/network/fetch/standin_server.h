#pragma once

// The telemetry database's stand-in (tests/support/telemetry_standin.py)
// run for one test on 127.0.0.1, and the frames and certificates it serves.

#include <sys/types.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace qelta::testing {

class StandInServer {
 public:
  // Starts the stand-in with these arguments (after the script) and waits
  // for its port. Throws std::runtime_error, with what it printed, when it
  // does not come up.
  explicit StandInServer(const std::vector<std::string>& args);
  ~StandInServer();
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  int Port() const { return m_port; }
  // "http://127.0.0.1:PORT" (https when serving TLS).
  std::string Url() const { return m_url; }

 private:
  void Stop();

  TempDir m_dir;
  pid_t m_pid = -1;
  int m_input = -1;
  int m_port = 0;
  std::string m_url;
};

// One frame as the database serves it.
struct ServedFrame {
  std::string hex;  // the AX.25 frame without the KISS command byte
  std::string timestamp;
  std::string observer;
};

// The frames as the database's JSON array, with a few fields a client must ignore.
std::string FramesJson(const std::vector<ServedFrame>& frames);

// A self-signed certificate and its key in dir (cert.pem, key.pem), for the
// name given as an openssl subjectAltName ("IP:127.0.0.1").
void MakeCertificate(const std::string& dir, const std::string& altName);

}  // namespace qelta::testing
