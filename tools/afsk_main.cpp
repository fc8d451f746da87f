// qelta-afsk: plays the frames of a KISS log as 1200-baud packet radio audio.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "afsk_options.h"
#include "kiss_log_frames.h"

namespace {

using qelta::afsk::AfskCommand;

// The whole log; false with errno set when it cannot be read.
bool ReadAll(std::FILE* in, std::vector<std::uint8_t>& bytes) {
  std::uint8_t buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  return std::ferror(in) == 0;
}

bool ReadLog(const std::string& path, std::vector<std::uint8_t>& bytes) {
  const bool fromStdin = path == "-";
  const std::string name = fromStdin ? "standard input" : path;
  std::FILE* in = fromStdin ? stdin : std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "qelta-afsk: cannot open %s: %s\n", name.c_str(), std::strerror(errno));
    return false;
  }
  const bool ok = ReadAll(in, bytes);
  if (!ok) std::fprintf(stderr, "qelta-afsk: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
  if (!fromStdin) std::fclose(in);
  return ok;
}

// Writes the audio frame by frame, so that a long log never sits in memory
// as audio.
int Modulate(const AfskCommand& command) {
  std::vector<std::uint8_t> log;
  if (!ReadLog(command.log, log)) return 1;
  const bool toStdout = command.output == "-";
  if (toStdout && isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "qelta-afsk: not writing audio to a terminal; use -o FILE or a pipe\n");
    return 2;
  }
  const std::string name = toStdout ? "standard output" : command.output;
  std::FILE* out = toStdout ? stdout : std::fopen(command.output.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "qelta-afsk: cannot create %s: %s\n", name.c_str(), std::strerror(errno));
    return 1;
  }
  const qelta::afsk::LogFrames frames = qelta::afsk::KissDataFrames(log);
  qelta::afsk::AfskModulator modulator(command.options);
  int writeError = 0;
  const auto write = [&] {
    const std::vector<std::uint8_t> pcm = modulator.TakePcm();
    if (writeError == 0 && std::fwrite(pcm.data(), 1, pcm.size(), out) != pcm.size()) writeError = errno;
  };
  for (const auto& frame : frames.frames) {
    modulator.AddSilence(command.options.gapSeconds);
    modulator.AddFrame(frame);
    write();
  }
  modulator.AddSilence(command.options.gapSeconds);
  write();
  if (std::fflush(out) != 0 && writeError == 0) writeError = errno;
  if (!toStdout && std::fclose(out) != 0 && writeError == 0) writeError = errno;
  if (writeError != 0) {
    std::fprintf(stderr, "qelta-afsk: cannot write %s: %s\n", name.c_str(), std::strerror(writeError));
    if (!toStdout) std::remove(command.output.c_str());
    return 1;
  }
  std::fprintf(stderr, "qelta-afsk: %zu frames sent, %llu skipped\n", frames.frames.size(),
               static_cast<unsigned long long>(frames.skipped));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const AfskCommand command = qelta::afsk::ParseAfskArgs(args);
  switch (command.action) {
    case AfskCommand::Action::Help:
      std::fputs(qelta::afsk::AfskUsage.data(), stdout);
      return 0;
    case AfskCommand::Action::UsageError:
      std::fprintf(stderr, "qelta-afsk: %s\n%s", command.error.c_str(), qelta::afsk::AfskUsage.data());
      return 2;
    case AfskCommand::Action::Modulate:
      break;
  }
  return Modulate(command);
}
