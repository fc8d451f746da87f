/*
 * Runs one batch decode: the arguments are parsed, the command writes through a console bound to
 * the standard descriptors, and a failed write to standard output is remembered so that it can
 * turn a successful exit status into 1.
 */
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/decode_command.h"
#include "cli/locale_separator.h"

namespace {

bool g_outputFailed = false;

void WriteTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A lost message on standard error leaves the exit status alone.
      if (fd == STDOUT_FILENO) g_outputFailed = true;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const qelta::cli::Console console{[](std::string_view t) { WriteTo(STDOUT_FILENO, t); },
                                    [](std::string_view t) { WriteTo(STDERR_FILENO, t); }, STDOUT_FILENO};
  int status = qelta::cli::RunCommand(qelta::cli::ParseCommandLine(args), qelta::cli::LocaleDecimalSeparator(), console);
  // A status that already tells of a failure is kept as it is.
  if (g_outputFailed && status == 0) {
    WriteTo(STDERR_FILENO, "qelta-decode: cannot write the report to standard output\n");
    status = 1;
  }
  return status;
}
