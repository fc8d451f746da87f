#pragma once

// The program under measurement as a child process, its output to
// /dev/null so that the terminal's speed does not count.

#include <sys/types.h>

#include <string>
#include <vector>

namespace qelta::bench {

// Starts program with args; the child's id.
pid_t StartQuiet(const char* program, const std::vector<std::string>& args);
// Waits for the child to end: its exit status, -1 when a signal ended it.
int WaitFor(pid_t pid);
// Asks the child to end (SIGTERM), as a user's Ctrl+C would, and waits.
int Stop(pid_t pid);

}  // namespace qelta::bench
