#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/decode/decode_command.h"
#include "cli/fd_write.h"
#include "cli/program_folder.h"
#include "cli/locale_separator.h"
#include "export/unfinished_files.h"

using qelta::cli::WriteTo;

namespace {

// --listen and --follow are the work of a program beside this one, which
// links Qt's network and serial port modules; the batch runs never load
// them. It takes the same arguments and the same process.
int RunLive(char** argv) {
  // Blocked across the exec, so that a signal in between is not lost but
  // waits for the live program's event loop.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  const std::string program = qelta::cli::ProgramFolder() + "qelta-decode-live";
  ::execv(program.c_str(), argv);
  WriteTo(STDERR_FILENO, "qelta-decode: cannot start '" + program + "': " + std::strerror(errno) + "\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C or a kill in the middle of a CSV leaves no half-written file.
  qelta::RemoveUnfinishedFilesOnStop("qelta-decode");
  // The decoding threads take and give back buffers of a megabyte or more for
  // every part of a log. Kept in the heap, they are reused; mapped and
  // unmapped each time, or trimmed off the heap's top, they would cost a
  // page fault per page when taken again and, in a process with threads, a
  // pause of every core at each unmapping.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  bool reportLost = false;
  const qelta::cli::Console console{
      [&reportLost](std::string_view t) { reportLost = !WriteTo(STDOUT_FILENO, t) || reportLost; },
      [](std::string_view t) { WriteTo(STDERR_FILENO, t); }, STDOUT_FILENO,
      [argv](const qelta::cli::CommandLine&) { return RunLive(argv); }};
  const std::vector<std::string> args(argv + 1, argv + argc);
  const char separator = qelta::cli::LocaleDecimalSeparator(console.err);
  int status = qelta::cli::RunCommand(qelta::cli::ParseCommandLine(args), separator, console);
  if (reportLost && status == 0) {
    WriteTo(STDERR_FILENO, "qelta-decode: cannot write the report to standard output\n");
    status = 1;
  }
  return status;
}
