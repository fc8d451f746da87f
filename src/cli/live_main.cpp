// qelta-decode --listen and --follow: qelta-decode hands its arguments over
// to this program, which links Qt's network and serial port modules.
#include <unistd.h>

#include <QCoreApplication>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "cli/live_command.h"
#include "cli/locale_separator.h"

namespace {

bool WriteTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt starts any thread, so that every thread leaves SIGINT and
  // SIGTERM to the event loop.
  qelta::cli::BlockStopSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const qelta::cli::Console console{[](std::string_view t) { WriteTo(STDOUT_FILENO, t); },
                                    [](std::string_view t) { WriteTo(STDERR_FILENO, t); }, STDOUT_FILENO, {}};
  const qelta::cli::CommandLine command = qelta::cli::ParseCommandLine(args);
  if (command.action != qelta::cli::CommandLine::Action::Listen &&
      command.action != qelta::cli::CommandLine::Action::Follow) {
    return qelta::cli::RunCommand(command, '.', console);
  }
  const char separator = qelta::cli::LocaleDecimalSeparator(console.err);
  QCoreApplication app(argc, argv);
  return qelta::cli::RunLiveCommand(command, separator, console);
}
