// qelta-archive upload: qelta-archive hands its arguments over to this
// program, which links Qt's network module.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "cli/fd_write.h"
#include "cli/upload/upload_command.h"

using qelta::cli::WriteTo;

// Help and usage errors are answered before a Qt object exists, with status 0 and 2. SIGPIPE is
// ignored so that writing to a closed pipe or connection returns an error instead of ending the
// process.
int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  const qelta::cli::Console console{[](std::string_view t) { WriteTo(STDOUT_FILENO, t); },
                                    [](std::string_view t) { WriteTo(STDERR_FILENO, t); },
                                    STDOUT_FILENO,
                                    {}};
  const std::vector<std::string> args(argv + 1, argv + argc);
  const qelta::cli::UploadCommandLine command = qelta::cli::ParseUploadCommandLine(args);
  if (command.action == qelta::cli::UploadCommandLine::Action::Help) {
    console.out(qelta::cli::UploadUsageText());
    return 0;
  }
  if (command.action == qelta::cli::UploadCommandLine::Action::UsageError) {
    console.err("qelta-archive: " + command.error + "\n(qelta-archive upload --help shows the usage)\n");
    return 2;
  }
  // RunUploadCommand's timer and event loop need the application object, so it is made first and
  // outlives them.
  QCoreApplication app(argc, argv);
  return qelta::cli::RunUploadCommand(command, console);
}
