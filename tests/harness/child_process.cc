/*
 * Forks, runs a callable in the child and folds its wait status into one int, with -1 for failed
 * forking or waiting.
 */
#include "tests/harness/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int in_child(const std::function<int()>& body) {
  // Emptied before the fork, or the child would inherit pending output and could write it twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int failed(const char* what) {
  std::fprintf(stderr, "child: %s\n", what);
  return 1;
}
