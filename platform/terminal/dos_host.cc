// The host half of platform/dos.h on a terminal: the command line, the
// environment, printing and the way out. The file services are shared
// with the virtual host (platform/posix/).
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty.h"

namespace {

constexpr size_t KEPT_SIZE = 16384;

// What goes to standard output or error while the editor owns the
// screen waits here, and is written once the terminal is restored.
struct KeptOutput {
  char text[KEPT_SIZE];
  volatile size_t length;
};

struct DosHost {
  int argument_count = 0;
  char** arguments = nullptr;
  void (*terminate_handler)() = nullptr;
  void (*emergency_handler)() = nullptr;
  bool terminate_ran = false;
  volatile bool emergency_ran = false;
};

DosHost dos_host;
KeptOutput kept_out;
KeptOutput kept_err;

void keep(KeptOutput& kept, const char* text) {
  size_t n = std::strlen(text);
  size_t at = kept.length;
  if (n > KEPT_SIZE - at) n = KEPT_SIZE - at;  // the rest is lost rather than the screen
  std::memcpy(kept.text + at, text, n);
  kept.length = at + n;
}

void print_to(int fd, KeptOutput& kept, const char* text) {
  if (terminal_holds_output())
    keep(kept, text);
  else
    terminal_write(fd, text, std::strlen(text));
}

void write_kept(int fd, KeptOutput& kept) {
  size_t n = kept.length;
  kept.length = 0;
  terminal_write(fd, kept.text, n);
}

}  // namespace

void terminal_keep_arguments(int argc, char** argv) {
  dos_host.argument_count = argc > 1 ? argc - 1 : 0;
  dos_host.arguments = argc > 1 ? argv + 1 : nullptr;
}

int dos_argument_count() { return dos_host.argument_count; }

const char* dos_argument(int index) {
  if (index < 0 || index >= dos_host.argument_count) return nullptr;
  return dos_host.arguments[index];
}

// getenv's storage is the environment a spawned shell inherits, so a
// change made in place reaches it.
char* dos_environment_value(const char* name) { return std::getenv(name); }

void dos_print_string(const char* text) { terminal_print(text); }
void dos_print_stdout(const char* text) { print_to(STDOUT_FILENO, kept_out, text); }
void dos_print_stderr(const char* text) { print_to(STDERR_FILENO, kept_err, text); }

void dos_set_terminate_handler(void (*handler)()) { dos_host.terminate_handler = handler; }
void dos_set_emergency_handler(void (*handler)()) { dos_host.emergency_handler = handler; }

void host_run_terminate_handler() {
  if (dos_host.terminate_ran || !dos_host.terminate_handler) return;
  dos_host.terminate_ran = true;
  dos_host.terminate_handler();
}

void host_run_emergency_handler() {
  if (dos_host.emergency_ran || !dos_host.emergency_handler) return;
  dos_host.emergency_ran = true;
  dos_host.emergency_handler();
}

void host_write_kept_output() {
  write_kept(STDOUT_FILENO, kept_out);
  write_kept(STDERR_FILENO, kept_err);
}

[[noreturn]] void dos_terminate(int return_code) {
  // An ending signal that came meanwhile (one that cut a wait short, and
  // so this way out) ends the program as that signal does.
  if (int sig = tty_end_signal(); sig != 0) tty_end_for_signal(sig);
  host_run_terminate_handler();
  terminal_shutdown();
  host_write_kept_output();
  std::exit(return_code);
}

[[noreturn]] void dos_abort(const char* message) {
  // No edit is lost: the editor secures modified buffers first.
  host_run_emergency_handler();
  host_run_terminate_handler();
  terminal_shutdown();
  host_write_kept_output();
  // The terminal is given back: these go straight out.
  dos_print_stderr("kovra: ");
  dos_print_stderr(message);
  dos_print_stderr("\n");
  std::abort();
}
