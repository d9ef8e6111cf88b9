#include "platform/terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal/terminal.h"

namespace {

// How long the way out may wait for a terminal that stopped reading.
constexpr int LEAVING_TIMEOUT_MS = 1000;
constexpr size_t CRASH_RESTORE_SIZE = 256;

struct termios saved = {};

volatile sig_atomic_t pending_end_signal = 0;
volatile sig_atomic_t pending_resize = 0;
volatile sig_atomic_t pending_stop = 0;
volatile sig_atomic_t pending_continue = 0;
int wake_pipe[2] = {-1, -1};

// The terminal opened again for the editor's own writes, non-blocking
// for good: its flags are the editor's alone (the shell's description of
// the terminal is never changed), and a write takes no flag changes. -1:
// standard output is written, made non-blocking for each write.
int own_output = -1;

volatile sig_atomic_t leaving = 0;
volatile sig_atomic_t shutting_down = 0;
long long leaving_deadline_ms = 0;

// What a crash handler writes to give the terminal back, in two copies so
// that one is always whole while the other is rewritten.
volatile sig_atomic_t raw_for_signals = 0;
char crash_restore[2][CRASH_RESTORE_SIZE];
volatile sig_atomic_t crash_restore_length[2] = {0, 0};
volatile sig_atomic_t crash_restore_which = 0;
uint8_t alternate_stack[65536];

// Every signal whose default would end the program mid-edit, or mid-save,
// ends it the editor's way instead: the rescue, then the terminal back.
const int END_SIGNALS[] = {SIGHUP,    SIGTERM, SIGQUIT, SIGINT,  SIGUSR1,   SIGUSR2, SIGALRM,
                           SIGXCPU,   SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGPWR,  SIGSTKFLT,
                           SIGIO};
// A failing write reports its error instead: a pipe whose reader went away
// mid-save (EPIPE), a file past the size limit (RLIMIT_FSIZE: a full disk).
const int IGNORED_SIGNALS[] = {SIGPIPE, SIGXFSZ};
// Each would stop the editor with the terminal raw: it gives the terminal
// back first.
const int STOP_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

// The handlers keep errno as they found it: they may interrupt the
// editor between a failing call and its look at errno.
void wake() {
  if (wake_pipe[1] >= 0) {
    char byte = 0;
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
  }
}

void on_end_signal(int sig) {
  int saved_errno = errno;
  pending_end_signal = sig;
  wake();
  errno = saved_errno;
}

void on_flag_signal(int sig) {
  int saved_errno = errno;
  if (sig == SIGWINCH) pending_resize = 1;
  if (sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU) pending_stop = 1;
  if (sig == SIGCONT) pending_continue = 1;
  wake();
  errno = saved_errno;
}

void on_crash(int sig) {
  // Only async-signal-safe calls until the editor's own rescue runs.
  int saved_errno = errno;
  tty_begin_leaving();
  if (raw_for_signals) {
    int which = crash_restore_which;
    terminal_write(STDOUT_FILENO, crash_restore[which], static_cast<size_t>(crash_restore_length[which]));
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    raw_for_signals = 0;
  }
  host_run_emergency_handler();
  host_write_kept_output();
  errno = saved_errno;
  raise(sig);  // the handler was reset on entry: now the default action
}

// SIGTTOU blocked, a write or a mode change from the background goes
// through instead of stopping the program.
void block_terminal_stops(sigset_t* before) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTTOU);
  sigprocmask(SIG_BLOCK, &stops, before);
}

bool in_foreground() {
  pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == getpgrp();
}

}  // namespace

// ---- The clock ----

long long tty_now_us() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

long long tty_now_ms() { return tty_now_us() / 1000; }

// ---- Signals ----

void tty_install_signal_handlers() {
  if (pipe(wake_pipe) == 0) {
    for (int fd : wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  stack_t stack = {};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);

  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  // An ending signal interrupts whatever waits (no SA_RESTART), so that no
  // wait outlasts it.
  action.sa_flags = 0;
  action.sa_handler = on_end_signal;
  for (int sig : END_SIGNALS) sigaction(sig, &action, nullptr);
  action.sa_flags = SA_RESTART;
  action.sa_handler = SIG_IGN;
  for (int sig : IGNORED_SIGNALS) sigaction(sig, &action, nullptr);
  action.sa_handler = on_flag_signal;
  sigaction(SIGWINCH, &action, nullptr);
  sigaction(SIGCONT, &action, nullptr);
  // The stops too interrupt what waits: a write or a mode change from the
  // background brings SIGTTOU, and restarted it would bring it again.
  action.sa_flags = 0;
  for (int sig : STOP_SIGNALS) sigaction(sig, &action, nullptr);
  action.sa_handler = on_crash;
  // glibc gives these flags as unsigned constants; sa_flags is an int.
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_ONSTACK | SA_NODEFER);
  for (int sig : CRASH_SIGNALS) sigaction(sig, &action, nullptr);
}

int tty_end_signal() { return pending_end_signal; }
bool tty_resize_pending() { return pending_resize; }
void tty_note_resize() { pending_resize = 1; }

bool tty_take_resize() {
  bool was = pending_resize;
  pending_resize = 0;
  return was;
}

bool tty_take_continue() {
  bool was = pending_continue;
  pending_continue = 0;
  return was;
}

void tty_stop_if_continued_in_background() {
  if (pending_continue && !in_foreground()) {
    pending_continue = 0;
    pending_stop = 1;
  }
}

bool tty_take_stop() {
  bool was = pending_stop;
  pending_stop = 0;
  return was;
}

int tty_wake_fd() { return wake_pipe[0]; }

void tty_drain_wake() {
  char drain[64];
  while (read(wake_pipe[0], drain, sizeof drain) > 0) {
  }
}

void tty_sleep_until_woken(int timeout_ms) {
  struct pollfd wakeup = {wake_pipe[0], POLLIN, 0};
  if (poll(&wakeup, wake_pipe[0] >= 0 ? 1 : 0, timeout_ms) > 0 && (wakeup.revents & POLLIN)) tty_drain_wake();
}

[[noreturn]] void tty_end_for_signal(int sig) {
  tty_begin_leaving();
  // No edit is lost: the editor secures modified buffers first.
  host_run_emergency_handler();
  host_run_terminate_handler();
  terminal_shutdown();
  host_write_kept_output();
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

[[noreturn]] void tty_end_for_hang_up() { tty_end_for_signal(SIGHUP); }

void tty_stop_here() {
  pending_stop = 0;
  sigset_t before;
  block_terminal_stops(&before);
  terminal_release();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  kill(getpid(), SIGSTOP);
  terminal_resume();
}

void tty_wait_for_foreground() {
  while (!in_foreground() && !pending_end_signal) kill(getpid(), SIGSTOP);
}

// ---- Programs the editor runs ----

void tty_hold_interrupts(bool hold) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = hold ? SIG_IGN : on_end_signal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
}

bool tty_wait_for_child(pid_t pid) {
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WUNTRACED);
    if (done == pid && WIFSTOPPED(status)) {
      kill(getpid(), SIGSTOP);
      kill(pid, SIGCONT);
      continue;
    }
    if (done == pid || (done < 0 && errno == ECHILD)) break;
    if (pending_end_signal) return false;
  }
  // The program's Ctrl-Z and the continue after it were the program's.
  pending_stop = 0;
  pending_continue = 0;
  return true;
}

void tty_take_foreground() {
  sigset_t before;
  block_terminal_stops(&before);
  if (!in_foreground()) tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// ---- Modes ----

bool tty_is_terminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

bool tty_size(int* rows, int* columns) {
  struct winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) < 0) return false;
  *rows = ws.ws_row;
  *columns = ws.ws_col;
  return true;
}

bool tty_save_modes() { return tcgetattr(STDIN_FILENO, &saved) == 0; }

void tty_enter_raw() {
  struct termios t = saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // LF is a plain line feed
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
  raw_for_signals = 1;
  if (own_output < 0) {
    const char* name = ttyname(STDOUT_FILENO);
    int fd = name ? open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    struct stat mine = {}, out = {};
    // Only the very terminal standard output is will do.
    if (fd >= 0 && fstat(fd, &mine) == 0 && fstat(STDOUT_FILENO, &out) == 0 && S_ISCHR(mine.st_mode) &&
        mine.st_rdev == out.st_rdev)
      own_output = fd;
    else if (fd >= 0)
      close(fd);
  }
}

void tty_restore_modes() {
  raw_for_signals = 0;
  if (leaving) {
    // Not waiting for output to drain: the terminal may have stopped reading.
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  } else {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  }
}

void tty_set_crash_restore(const char* text, size_t length) {
  int spare = 1 - crash_restore_which;
  if (length > CRASH_RESTORE_SIZE) length = CRASH_RESTORE_SIZE;
  std::memcpy(crash_restore[spare], text, length);
  crash_restore_length[spare] = static_cast<sig_atomic_t>(length);
  crash_restore_which = spare;
}

// ---- The way out, and the writes ----

void tty_begin_leaving() {
  if (leaving) return;
  block_terminal_stops(nullptr);
  leaving_deadline_ms = tty_now_ms() + LEAVING_TIMEOUT_MS;
  leaving = 1;
}

void tty_shutting_down() { shutting_down = 1; }

// The descriptor is made non-blocking meanwhile, so that a reader that
// stopped reading holds the write only in a poll that an ending signal
// wakes (the write is then given up), or, on the way out, only until the
// deadline. Async-signal-safe.
WriteOutcome terminal_write(int fd, const void* bytes, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  if (fd == STDOUT_FILENO && own_output >= 0) fd = own_output;
  int flags = fd == own_output ? O_NONBLOCK : fcntl(fd, F_GETFL);
  bool made_non_blocking = flags >= 0 && !(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  WriteOutcome outcome = WriteOutcome::WRITTEN;
  while (length > 0) {
    if (pending_end_signal && !leaving) {
      if (!shutting_down) {
        outcome = WriteOutcome::INTERRUPTED;
        break;
      }
      tty_begin_leaving();
    }
    ssize_t n = write(fd, p, length);
    if (n > 0) {
      p += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      // Stopped from outside, or written from the background: the stop
      // comes first, and the screen is drawn anew after it.
      if (pending_stop && !leaving) {
        outcome = WriteOutcome::INTERRUPTED;
        break;
      }
      continue;
    }
    if (n == 0 || errno != EAGAIN) {
      outcome = WriteOutcome::FAILED;
      break;
    }
    int timeout_ms = -1;
    if (leaving) {
      long long left = leaving_deadline_ms - tty_now_ms();
      if (left <= 0) {
        outcome = WriteOutcome::TIMED_OUT;
        break;
      }
      timeout_ms = static_cast<int>(left);
    }
    struct pollfd fds[2] = {{fd, POLLOUT, 0}, {leaving ? -1 : wake_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) > 0 && (fds[1].revents & POLLIN)) tty_drain_wake();
  }
  if (made_non_blocking) fcntl(fd, F_SETFL, flags);
  return outcome;
}
