/*
 * Reads CPU times from text files under /proc and turns them into seconds. The process total goes
 * through ParseStat, which converts clock ticks, while thread times come from schedstat in
 * nanoseconds. Two ThreadsCpu readings passed to CpuBetween give the use in an interval.
 */
#include "cpu_time.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qelta::bench {
namespace {

// Fields of a stat file after the name in parentheses: state is the
// first (3 in proc(5)), utime and stime the 12th and 13th (14 and 15).
constexpr std::size_t UserField = 11, SystemField = 12;

std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Name and CPU seconds from a stat file; false when it could not be read.
bool ParseStat(const std::string& text, std::string& name, double& seconds) {
  // The name may itself hold spaces or parentheses, so it runs from the first '(' to the last ')':
  // "7 (a) b) S" gives "a) b".
  const std::size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  name = text.substr(open + 1, close - open - 1);
  std::vector<std::string> fields;
  // Skips the ") " so that fields[0] is the state. The loop keeps a field when a space follows it,
  // so the last one is dropped.
  std::size_t at = close + 2;
  for (std::size_t next; (next = text.find(' ', at)) != std::string::npos; at = next + 1) {
    fields.push_back(text.substr(at, next - at));
  }
  if (fields.size() <= SystemField) return false;
  const double ticks = std::stod(fields[UserField]) + std::stod(fields[SystemField]);
  // With 100 ticks a second, 250 user and 50 system ticks make 3 seconds.
  seconds = ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
  return true;
}

}  // namespace

double ProcessCpuSeconds(pid_t pid) {
  std::string name;
  double seconds = 0;
  return ParseStat(ReadAll("/proc/" + std::to_string(pid) + "/stat"), name, seconds) ? seconds : 0;
}

std::vector<ThreadCpu> ThreadsCpu(pid_t pid) {
  std::vector<ThreadCpu> threads;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    ThreadCpu thread;
    thread.id = std::stoi(task.path().filename().string());
    thread.name = ReadAll((task.path() / "comm").string());
    if (!thread.name.empty() && thread.name.back() == '\n') thread.name.pop_back();
    // schedstat: nanoseconds on a core, nanoseconds waiting for one, slices.
    std::ifstream schedstat(task.path() / "schedstat");
    std::uint64_t onCore = 0, waiting = 0;
    // A thread may end between the listing and this read; it is then left out.
    if (!(schedstat >> onCore >> waiting)) continue;
    thread.seconds = static_cast<double>(onCore) / 1e9;
    thread.waited = static_cast<double>(waiting) / 1e9;
    threads.push_back(thread);
  }
  return threads;
}

std::vector<ThreadCpu> CpuBetween(const std::vector<ThreadCpu>& before, const std::vector<ThreadCpu>& after) {
  std::vector<ThreadCpu> used;
  for (ThreadCpu thread : after) {
    const auto earlier =
        std::find_if(before.begin(), before.end(), [&](const ThreadCpu& b) { return b.id == thread.id; });
    // Matched by id, as names can repeat: 2.0 s before and 3.5 s after leave 1.5 s. A thread found
    // in before alone drops out.
    if (earlier != before.end()) {
      thread.seconds -= earlier->seconds;
      thread.waited -= earlier->waited;
    }
    used.push_back(thread);
  }
  std::sort(used.begin(), used.end(), [](const ThreadCpu& a, const ThreadCpu& b) { return a.seconds > b.seconds; });
  return used;
}

}  // namespace qelta::bench
