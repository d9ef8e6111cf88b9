// The terminal host's own routines, beside the BIOS and DOS ones it
// provides: what main, a spawned shell and the DOS half of the host need
// of the terminal.
#pragma once
#include <cstddef>
#include <cstdint>

// Kept by main for dos_argument.
void terminal_keep_arguments(int argc, char** argv);

// Hands the terminal back in the modes it had before start-up (to a
// shell the editor runs, or when stopped) and takes it again afterwards,
// with the whole screen drawn anew. Both do nothing while the terminal
// is not in the editor's hands.
void terminal_release();
void terminal_resume();

// Brings the terminal up to date with video memory (before a wait).
void terminal_flush_screen();

// ---- Used by the DOS half of the host ----

// DOS print string: at the cursor, after the screen is brought up to date.
void terminal_print(const char* text);
// The screen brought up to date and the terminal put back as it was, on
// every way out.
void terminal_shutdown();
// True while output to standard output or error would land in the middle
// of the editor's screen (so it is kept until the terminal is restored).
bool terminal_holds_output();

// How a write of the host's ended.
enum class WriteOutcome : uint8_t {
  WRITTEN,
  FAILED,       // the descriptor refused it: gone, closed, an error
  INTERRUPTED,  // an ending signal came while the reader was not reading
  TIMED_OUT,    // on the way out, the reader did not read in time
};
// Writes all of it to the descriptor (the terminal, standard output or
// error). A reader that stops reading holds it only until an ending
// signal comes, and on the way out only a bounded time. Safe to call from
// a signal handler.
WriteOutcome terminal_write(int fd, const void* bytes, size_t length);

// Kept by the DOS half: the routines run on the way out.
void host_run_terminate_handler();
void host_run_emergency_handler();
// Writes what was kept back for standard output and error. Safe to call
// from a signal handler.
void host_write_kept_output();
