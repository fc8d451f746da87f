// qelta-decode --listen and --follow: qelta-decode hands its arguments over
// to this program, which links Qt's network and serial port modules.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "cli/decode/decode_command.h"
#include "cli/fd_write.h"
#include "cli/decode/live_command.h"
#include "cli/locale_separator.h"

using qelta::cli::WriteTo;

int main(int argc, char** argv) {
  // Before Qt starts any thread, so that every thread leaves SIGINT and
  // SIGTERM to the event loop.
  qelta::cli::BlockStopSignals();
  // A reader of the beacon lines that goes away must not end the recording.
  ::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const qelta::cli::Console console{[](std::string_view t) { WriteTo(STDOUT_FILENO, t); },
                                    [](std::string_view t) { WriteTo(STDERR_FILENO, t); },
                                    STDOUT_FILENO,
                                    {}};
  const qelta::cli::CommandLine command = qelta::cli::ParseCommandLine(args);
  if (command.action != qelta::cli::CommandLine::Action::Listen &&
      command.action != qelta::cli::CommandLine::Action::Follow) {
    return qelta::cli::RunCommand(command, '.', console);
  }
  const char separator = qelta::cli::LocaleDecimalSeparator(console.err);
  QCoreApplication app(argc, argv);
  return qelta::cli::RunLiveCommand(command, separator, console);
}
