// qelta-afsk: plays the frames of a KISS log as 1200-baud packet radio audio.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "afsk_options.h"
#include "export/atomic_file.h"
#include "model/error.h"
#include "kiss_log_frames.h"

namespace {

using qelta::afsk::AfskCommand;

// The whole log; false with errno set when it cannot be read.
bool ReadAll(std::FILE* in, std::vector<std::uint8_t>& bytes) {
  std::uint8_t buffer[1 << 16];
  // fread returns 0 both at the end and on an error, so only ferror below tells a complete log
  // from a broken one.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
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
  // Reported before fclose, which could overwrite errno.
  if (!ok) std::fprintf(stderr, "qelta-afsk: cannot read %s: %s\n", name.c_str(), std::strerror(errno));
  if (!fromStdin) std::fclose(in);
  return ok;
}

// Writes the audio frame by frame, so that a long log never sits in memory
// as audio.
void Play(const qelta::afsk::LogFrames& frames, const qelta::afsk::AfskOptions& options, qelta::OutputSink& out) {
  // One modulator serves the whole log, so tone and phase carry over from frame to frame although
  // the samples are taken out after each.
  qelta::afsk::AfskModulator modulator(options);
  const auto write = [&] {
    const std::vector<std::uint8_t> pcm = modulator.TakePcm();
    out.Write(std::string_view(reinterpret_cast<const char*>(pcm.data()), pcm.size()));
  };
  for (const auto& frame : frames.frames) {
    modulator.AddSilence(options.gapSeconds);
    modulator.AddFrame(frame);
    write();
  }
  // Closes the audio with a gap: two frames give gap, frame, gap, frame, gap, and a log without
  // frames still gives one gap.
  modulator.AddSilence(options.gapSeconds);
  write();
}

int Modulate(const AfskCommand& command) {
  std::vector<std::uint8_t> log;
  // The log is read in full before any output is opened, so an unreadable log leaves an existing
  // output file as it was.
  if (!ReadLog(command.log, log)) return 1;
  const bool toStdout = command.output == "-";
  if (toStdout && isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "qelta-afsk: not writing audio to a terminal; use -o FILE or a pipe\n");
    return 2;
  }
  const qelta::afsk::LogFrames frames = qelta::afsk::KissDataFrames(log);
  try {
    if (toStdout) {
      qelta::DescriptorSink out(STDOUT_FILENO, "standard output");
      Play(frames, command.options, out);
    } else {
      // Complete or not there at all, and a device is written in place.
      qelta::AtomicFile out(command.output);
      Play(frames, command.options, out);
      // Reached only when Play has written everything; an exception on the way skips the commit
      // and goes to the handler below.
      out.Commit();
    }
  } catch (const qelta::QeltaError& error) {
    std::fprintf(stderr, "qelta-afsk: %s\n", error.what());
    return 1;
  }
  // Goes to stderr because stdout may be carrying the audio.
  std::fprintf(stderr, "qelta-afsk: %zu frames sent, %llu skipped\n", frames.frames.size(),
               static_cast<unsigned long long>(frames.skipped));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const AfskCommand command = qelta::afsk::ParseAfskArgs(args);
  // Exit codes: 0 for success or help, 1 when reading or writing fails, 2 for a usage error or
  // audio refused to a terminal.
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
