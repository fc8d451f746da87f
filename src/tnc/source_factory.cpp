/*
 * Builds the live source that reads a TNC address or a log path, and checks such inputs
 * beforehand. Each check returns an empty text when it has no objection, otherwise the message to
 * show. TncProblem tests whether a serial device exists and TncMisnamed what it is, so a missing
 * path is reported by the first alone.
 */
#include "tnc/source_factory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <chrono>

#include "tnc/followed_log.h"
#include "tnc/serial_kiss_source.h"
#include "tnc/tcp_kiss_source.h"

namespace qelta::tnc {

std::unique_ptr<LiveSource> MakeTncSource(const TncAddress& address) {
  if (address.kind == TncAddress::Kind::Serial) {
    return std::make_unique<SerialKissSource>(QFile::decodeName(address.device.c_str()), address.baud);
  }
  // Every kind other than Serial ends up here, so a new kind needs its own branch above.
  return std::make_unique<TcpKissSource>(QString::fromStdString(address.host), address.port);
}

std::unique_ptr<LiveSource> MakeFollowedLog(const std::string& path) {
  return std::make_unique<FollowedLog>(QFile::decodeName(path.c_str()));
}

std::string TncProblem(const TncAddress& address) {
  if (address.kind == TncAddress::Kind::Serial && !QFileInfo::exists(QFile::decodeName(address.device.c_str()))) {
    return "no device '" + address.device + "'";
  }
  return "";
}

std::string TncMisnamed(const TncAddress& address) {
  if (address.kind != TncAddress::Kind::Serial) return "";
  struct stat info {};
  if (::stat(address.device.c_str(), &info) != 0) return "";  // TncProblem's
  bool terminal = false;
  // Files and folders skip the open and keep terminal false.
  if (S_ISCHR(info.st_mode)) {
    // Only a character device can be one; opened without becoming the
    // controlling terminal and without waiting for a carrier.
    const int fd = ::open(address.device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";  // no access: the serial port says so when opened
    // /dev/null, for example, is a character device and opens, but isatty gives 0, so it is
    // refused.
    terminal = ::isatty(fd) == 1;
    ::close(fd);
  }
  return terminal ? "" : "'" + address.device + "' is not a serial device";
}

std::string FollowedLogProblem(const std::string& path) {
  const QFileInfo log(QFile::decodeName(path.c_str()));
  if (!log.exists()) return "cannot open log '" + path + "': No such file or directory";
  // exists() is true for a directory too, hence this second test.
  if (log.isDir()) return "cannot read log '" + path + "': it is a directory";
  return "";
}

// Wall-clock time, which can jump backwards when the system clock is set.
std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace qelta::tnc
