#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/archive/archive_command.h"
#include "cli/fd_write.h"
#include "cli/locale_separator.h"
#include "cli/program_folder.h"
#include "export/unfinished_files.h"

using qelta::cli::WriteTo;

namespace {

// The command word: the first argument that is neither an option nor the
// separate value of one.
std::string_view CommandWord(const std::vector<std::string>& args) {
  // Every option of qelta-archive and of its upload that takes a separate value.
  constexpr std::array<std::string_view, 16> TakeValues = {
      "--db",       "-o",    "--output", "--format",     "--from",    "--to",       "--station",   "--norad",
      "--callsign", "--url", "--since",  "--token-file", "--ca-file", "--latitude", "--longitude", "--outbox"};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") return i + 1 < args.size() ? std::string_view(args[i + 1]) : std::string_view();
    if (std::find(TakeValues.begin(), TakeValues.end(), args[i]) != TakeValues.end()) {
      ++i;
    } else if (args[i].empty() || args[i][0] != '-') {
      return args[i];
    }
  }
  return {};
}

// upload is the work of a program beside this one, which links Qt's
// network module; the other commands never load it.
int RunUpload(char** argv) {
  const std::string program = qelta::cli::ProgramFolder() + "qelta-archive-upload";
  ::execv(program.c_str(), argv);
  WriteTo(STDERR_FILENO, "qelta-archive: cannot start '" + program + "': " + std::strerror(errno) + "\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C or a kill in the middle of an export leaves no half-written file.
  qelta::RemoveUnfinishedFilesOnStop("qelta-archive");
  const qelta::cli::Console console{[](std::string_view t) { WriteTo(STDOUT_FILENO, t); },
                                    [](std::string_view t) { WriteTo(STDERR_FILENO, t); },
                                    STDOUT_FILENO,
                                    {}};
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (CommandWord(args) == "upload") return RunUpload(argv);
  // The locale module's warning names qelta-decode, whose module it is.
  const auto warn = [&console](std::string_view text) {
    constexpr std::string_view Theirs = "qelta-decode: ";
    if (text.substr(0, Theirs.size()) == Theirs) text.remove_prefix(Theirs.size());
    console.err("qelta-archive: " + std::string(text));
  };
  const auto separator = [&warn] { return qelta::cli::LocaleDecimalSeparator(warn); };
  return qelta::cli::RunArchiveCommand(qelta::cli::ParseArchiveCommandLine(args), separator, console);
}
