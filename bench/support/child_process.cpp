/*
 * Forks and execs a program, then turns its wait status into one number. A pid from StartQuiet
 * goes to WaitFor or to Stop, not both, since Stop itself waits.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qelta::bench {

pid_t StartQuiet(const char* program, const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  // When exec fails the child leaves with 127, which WaitFor returns.
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  return WaitFor(pid);
}

}  // namespace qelta::bench
