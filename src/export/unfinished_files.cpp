#include "export/unfinished_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace qelta {
namespace {

// Fixed room, no allocation: the signal handler reads it as it stands.
constexpr int Notes = 256;
enum State : int { Free, Filling, Noted };

struct Note {
  std::atomic<int> state{Free};
  std::array<char, PATH_MAX> path{};
};

std::array<Note, Notes> notes;
const char* programName = "qelta";

void WriteErr(const char* text) {
  for (std::size_t left = std::strlen(text); left > 0;) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Only calls that are safe inside a signal handler.
void OnStop(int signal) {
  bool removed = false;
  for (Note& note : notes) {
    if (note.state.load(std::memory_order_acquire) == Noted && ::unlink(note.path.data()) == 0) removed = true;
  }
  if (removed) {
    WriteErr(programName);
    WriteErr(": stopped; unfinished files removed\n");
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);  // delivered once this handler returns
}

}  // namespace

int NoteUnfinished(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < Notes; ++i) {
    Note& note = notes[static_cast<std::size_t>(i)];
    int expected = Free;
    if (!note.state.compare_exchange_strong(expected, Filling, std::memory_order_acquire)) continue;
    std::memcpy(note.path.data(), path.c_str(), path.size() + 1);
    note.state.store(Noted, std::memory_order_release);
    return i;
  }
  return -1;
}

void Finished(int note) {
  if (note >= 0 && note < Notes) notes[static_cast<std::size_t>(note)].state.store(Free, std::memory_order_release);
}

void RemoveUnfinishedFilesOnStop(const char* program) {
  programName = program;
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction before {};
    // A signal ignored from the start (a program run in the background by
    // a shell without job control) stays ignored.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &stop, nullptr);
  }
}

}  // namespace qelta
