#include <unistd.h>

#include <string>
#include <vector>

#include "cli/archive/archive_command.h"
#include "cli/fd_write.h"
#include "cli/locale_separator.h"

using qelta::cli::WriteTo;

int main(int argc, char** argv) {
  const qelta::cli::Console console{[](std::string_view t) { WriteTo(STDOUT_FILENO, t); },
                                    [](std::string_view t) { WriteTo(STDERR_FILENO, t); },
                                    STDOUT_FILENO,
                                    {}};
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The locale module's warning names qelta-decode, whose module it is.
  const auto warn = [&console](std::string_view text) {
    constexpr std::string_view Theirs = "qelta-decode: ";
    if (text.substr(0, Theirs.size()) == Theirs) text.remove_prefix(Theirs.size());
    console.err("qelta-archive: " + std::string(text));
  };
  const auto separator = [&warn] { return qelta::cli::LocaleDecimalSeparator(warn); };
  return qelta::cli::RunArchiveCommand(qelta::cli::ParseArchiveCommandLine(args), separator, console);
}
