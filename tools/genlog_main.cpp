// qelta-genlog: writes a deterministic KISS log of satellite passes.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "genlog_options.h"

namespace {

using qelta::genlog::GenlogCommand;

// Returns the exit status: 2 when refusing a terminal, 1 when the output cannot be created or
// written, 0 otherwise.
int Generate(const GenlogCommand& command) {
  const bool toStdout = command.output == "-";
  if (toStdout && isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "qelta-genlog: not writing a binary log to a terminal; use -o FILE or redirect\n");
    return 2;
  }
  const std::string name = toStdout ? "standard output" : command.output;
  std::FILE* out = toStdout ? stdout : std::fopen(command.output.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "qelta-genlog: cannot create %s: %s\n", name.c_str(), std::strerror(errno));
    return 1;
  }
  int writeError = 0;
  qelta::genlog::GenerateLog(command.options, [&](std::span<const std::uint8_t> chunk) {
    // The generator cannot be stopped from here, so after a failure later chunks are dropped and
    // the first errno is kept for the message.
    if (writeError == 0 && std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) writeError = errno;
  });
  // Bytes may still sit in the stdio buffer, so a full disk can first show up here.
  if (std::fflush(out) != 0 && writeError == 0) writeError = errno;
  // fclose stands before the writeError test so that the file is closed even after a failed write;
  // standard output is left open.
  if (!toStdout && std::fclose(out) != 0 && writeError == 0) writeError = errno;
  if (writeError != 0) {
    std::fprintf(stderr, "qelta-genlog: cannot write %s: %s\n", name.c_str(), std::strerror(writeError));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The views point into argv, which outlives them.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const GenlogCommand command = qelta::genlog::ParseGenlogArgs(args);
  switch (command.action) {
    case GenlogCommand::Action::Help:
      // data() works as a C string here because the view covers a whole string literal, which ends
      // in a null.
      std::fputs(qelta::genlog::GenlogUsage.data(), stdout);
      return 0;
    case GenlogCommand::Action::UsageError:
      std::fprintf(stderr, "qelta-genlog: %s\n%s", command.error.c_str(), qelta::genlog::GenlogUsage.data());
      return 2;
    case GenlogCommand::Action::Generate:
      break;
  }
  return Generate(command);
}
