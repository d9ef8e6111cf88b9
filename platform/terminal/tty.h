// The tty under the terminal host: its modes, writes that an ending
// signal can interrupt, the signal handlers and the pipe that wakes the
// key wait. The only part of the host that touches termios or signals.
#pragma once
#include <sys/types.h>

#include <cstddef>

// ---- The clock ----
long long tty_now_us();
long long tty_now_ms();

// ---- Signals ----
// Handlers only set a flag and write to the wake pipe; the host acts on
// the flags when it next looks.
void tty_install_signal_handlers();
// The ending signal that came, or 0.
int tty_end_signal();
bool tty_resize_pending();
void tty_note_resize();
// Each gives whether the flag was set, and clears it.
bool tty_take_resize();
bool tty_take_continue();
// Continued in the background after a stop the editor did not see
// coming: the terminal is the shell's now, so stop again.
void tty_stop_if_continued_in_background();
bool tty_take_stop();
// The read end of the wake pipe (-1 without one), and emptying it.
int tty_wake_fd();
void tty_drain_wake();
// Sleeps until the time is up or a signal came; the pipe is left empty,
// so the next sleep sleeps (the flags say what came).
void tty_sleep_until_woken(int timeout_ms);
// Ends the program for an ending signal, or for a terminal that hung up,
// as that signal would: the rescue first, then the terminal back.
[[noreturn]] void tty_end_for_signal(int sig);
[[noreturn]] void tty_end_for_hang_up();
// Gives the terminal back and stops; continued, takes it again.
void tty_stop_here();
// The terminal is taken only in the foreground: from the background the
// editor stops, as the terminal would stop it, until it is brought there.
void tty_wait_for_foreground();

// ---- Programs the editor runs ----
// While a program the editor waits for has the terminal, the keys that
// interrupt or quit it (Ctrl-C, Ctrl-\) reach the editor too, which must
// not end for them: they are ignored until the program ends.
void tty_hold_interrupts(bool hold);
// Waits for the child to end. A child stopped (Ctrl-Z where no job
// control keeps it apart) stops the editor with it, and both go on
// together. False when an ending signal came first.
bool tty_wait_for_child(pid_t pid);
// A program may have moved the terminal to its own process group: the
// editor's group becomes the terminal's foreground again.
void tty_take_foreground();

// ---- Modes ----
// Standard input and output are both terminals.
bool tty_is_terminal();
// The terminal's size; false when it cannot be read.
bool tty_size(int* rows, int* columns);
// Keeps the modes found, to give back on every way out.
bool tty_save_modes();
void tty_enter_raw();
void tty_restore_modes();
// What a crash handler writes before it gives the modes back: prepared in
// advance, since a crash may come at any moment.
void tty_set_crash_restore(const char* text, size_t length);

// ---- The way out ----
// From here on writes are bounded in time and no longer give way to an
// ending signal: the program is ending already.
void tty_begin_leaving();
// The terminal is being put back: an ending signal that comes meanwhile
// no longer interrupts the writes that do it.
void tty_shutting_down();
