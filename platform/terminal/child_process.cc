/*
 * Finds a program, spawns it and collects its end. find_program yields the path that start_child
 * needs, since posix_spawn does not search PATH; the pid from start_child then goes to
 * finish_child, which reaps it. A started child stays a zombie after its end until that last call.
 */
#include "platform/terminal/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/tty.h"

extern char** environ;

namespace {

constexpr char DEFAULT_PATH[] = "/usr/local/bin:/usr/bin:/bin";
constexpr int REAP_POLL_MS = 10;

bool is_executable_file(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

bool copy_into(char* out, size_t size, const char* text, size_t length) {
  if (length + 1 > size) return false;
  std::memcpy(out, text, length);
  out[length] = '\0';
  return true;
}

}  // namespace

bool find_program(const char* name, char* out, size_t size) {
  size_t name_length = std::strlen(name);
  if (name_length == 0) return false;
  // A name with a slash is copied unchecked; if nothing can be run there, start_child reports it.
  if (std::strchr(name, '/')) return copy_into(out, size, name, name_length);
  const char* path = std::getenv("PATH");
  if (!path) path = DEFAULT_PATH;
  while (*path) {
    const char* end = std::strchr(path, ':');
    size_t length = end ? static_cast<size_t>(end - path) : std::strlen(path);
    // Room for directory, slash, name and terminator; a directory too long for out is passed over
    // and the search goes on.
    if (length > 0 && length + 1 + name_length + 1 <= size) {
      std::memcpy(out, path, length);
      out[length] = '/';
      std::memcpy(out + length + 1, name, name_length + 1);
      if (is_executable_file(out)) return true;
    }
    if (!end) break;
    path = end + 1;
  }
  return false;
}

int start_child(const char* path, char* const argv[], int stdin_fd, bool quiet, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return ENOMEM;
  }
  int error = 0;
  if (stdin_fd >= 0 && stdin_fd != STDIN_FILENO)
    error = posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  if (quiet && error == 0) {
    error = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Actions run in the order added, so descriptor 1 is already /dev/null when it is copied to 2.
    if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // The editor ignores some signals and handles others: the program gets
  // them all at their defaults, and none blocked.
  sigset_t every, none;
  sigfillset(&every);
  sigemptyset(&none);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &every);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
  // Without these flags posix_spawn would ignore both signal sets.
  if (error == 0)
    error = posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
  // The error comes back as the return value, not in errno.
  if (error == 0) error = posix_spawn(pid, path, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

bool finish_child(pid_t pid, int timeout_ms) {
  long long deadline = tty_now_ms() + timeout_ms;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    // Asked before the deadline is checked, so even with timeout_ms 0 a child that has already
    // ended gives its own status.
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    if (tty_now_ms() >= deadline || tty_end_signal()) break;
    tty_sleep_until_woken(REAP_POLL_MS);
  }
  // The child is not yet reaped, so its pid cannot have passed to another process.
  kill(pid, SIGKILL);
  // SIGKILL cannot be caught, so this wait may block; a signal to the editor only restarts it, and
  // no zombie is left.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}
