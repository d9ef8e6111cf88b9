// The terminal host: the PC of platform/bios.h on a POSIX terminal. Video
// memory is an array of cells that reaches the terminal, as a difference,
// whenever the editor waits; keys are read with poll() and decoded into a
// queue of BIOS key words; signals only set a flag and wake the key wait.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/key_codes.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/decimal.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/paste.h"
#include "platform/terminal/screen_renderer.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"

namespace {

constexpr int MIN_ROWS = 24;
constexpr int MIN_COLUMNS = 80;
constexpr int KEY_QUEUE_SIZE = 15;  // as the BIOS buffer: 16 entries, one kept free
constexpr size_t INPUT_SIZE = 4096;
constexpr size_t OUTPUT_SIZE = 65536;
constexpr int DEFAULT_ESC_TIMEOUT_MS = 30;
constexpr int MAX_ESC_TIMEOUT_MS = 5000;
constexpr int QUERY_TIMEOUT_MS = 500;
constexpr int PASTE_IDLE_MS = 2000;
constexpr int ROWS_TIMEOUT_MS = 500;
// How long the way out may wait for a terminal that stopped reading.
constexpr int LEAVING_TIMEOUT_MS = 1000;
// A number in a reply beyond this is no row or column; reading stops
// growing it there.
constexpr int REPLY_NUMBER_LIMIT = 99999;
constexpr long TICK_MICROSECONDS = 54925;
constexpr uint8_t BLANK_ATTR = 0x07;
constexpr char SMALL_NOTICE[] = " The screen is too small: Kovra needs at least 80 x 24.";

// Modes asked for at start-up and given back on every way out: xterm's
// Alt sends ESC (saved and restored rather than forced), bracketed paste.
// Meta sends Esc (1036, saved first) and bracketed paste (2004).
constexpr char MODES_ON[] = "\x1b[?1036s\x1b[?1036;2004h";
constexpr char MODES_OFF[] = "\x1b[?2004l\x1b[?1036r";
// The cursor position (how many of the user's lines to keep), the kitty
// keyboard flags, synchronized output, and device attributes last: every
// terminal answers those, so their reply ends the wait.
constexpr char QUERIES[] = "\x1b[6n\x1b[?u\x1b[?2026$p\x1b[c";
// Every key as an escape code with its text (1 | 8 | 16), so that a press
// of Alt alone is reported. No event types (2): only presses act, and a
// key let go after the flags are popped would send its release, in the
// old form, to whatever reads the terminal next.
constexpr char KITTY_PUSH[] = "\x1b[>25u";
constexpr char KITTY_POP[] = "\x1b[<u";

struct Host {
  bool probed = false;
  bool supported = false;
  bool raw = false;         // the editor's terminal modes are in force
  bool taken_over = false;  // the user's lines are in the scrollback; the editor draws
  bool dead = false;        // the terminal hung up or failed
  struct termios saved = {};
  int rows = 0;  // the terminal's size
  int columns = 0;
  int video_rows = 0;  // the size the editor lays out (changes when it takes KEY_RESIZE)
  int video_columns = 0;
  bool small = false;  // below 80 x 24: a notice, and keys held back
  ScreenPos cursor = 0;
  bool bell_pending = false;
  TerminalCaps caps;
  DecoderConfig decoder;
  DecoderState decoder_state;  // a sequence too long to hold, still being dropped
  int esc_timeout_ms = DEFAULT_ESC_TIMEOUT_MS;

  // Start-up queries.
  bool awaiting_position = false;
  bool replies_done = false;
  bool kitty_answered = false;
  int lines_in_use = -1;  // the user's lines on the screen; -1: not known
  bool kitty_wanted = false;  // the hook is installed
  bool kitty_pushed = false;

  // Input: bytes read and not yet decoded, and the key words.
  size_t input_length = 0;
  long long last_input_ms = 0;
  KeyCode queue[KEY_QUEUE_SIZE] = {};
  int queue_head = 0;
  int queue_count = 0;
  bool resize_pending = false;

  // Bracketed paste.
  PasteCollector paste;
  bool paste_active = false;  // collecting
  bool paste_ready = false;   // collected, KEY_PASTE not yet queued
  bool paste_in_use = false;  // collecting, KEY_PASTE queued, or the editor has its text
  bool paste_handed = false;  // the editor has read that KEY_PASTE
  uint32_t paste_length = 0;  // of the text kept
  bool paste_too_long = false;
  long long paste_last_ms = 0;

};

Host host;
RendererState renderer;
uint8_t video[RENDER_MAX_ROWS * RENDER_MAX_COLUMNS * 2];
uint8_t frame_cells[RENDER_MAX_ROWS * RENDER_MAX_COLUMNS * 2];
uint8_t input[INPUT_SIZE];
uint8_t output[OUTPUT_SIZE];
uint8_t paste_text[MAX_PASTE_LENGTH];
long long start_ms = -1;

// ---- Signals ----
// Handlers set a flag and write to a pipe that wakes the key wait; the
// work is done there, outside the handler.

volatile sig_atomic_t pending_end_signal = 0;
volatile sig_atomic_t pending_resize = 0;
volatile sig_atomic_t pending_stop = 0;
volatile sig_atomic_t pending_continue = 0;
int wake_pipe[2] = {-1, -1};

// On the way out the terminal's writes are bounded in time and no longer
// give way to an ending signal: the program is ending already.
volatile sig_atomic_t leaving = 0;
volatile sig_atomic_t shutting_down = 0;
long long leaving_deadline_ms = 0;

// What a crash handler writes to give the terminal back: prepared in
// advance (a crash may come at any moment), in two copies so that one is
// always whole while the other is rewritten.
volatile sig_atomic_t raw_for_signals = 0;
char crash_restore[2][256];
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

void begin_leaving();
WriteOutcome write_out(int fd, const void* bytes, size_t length);

void on_crash(int sig) {
  // Only async-signal-safe calls until the editor's own rescue runs.
  int saved_errno = errno;
  begin_leaving();
  if (raw_for_signals) {
    int which = crash_restore_which;
    write_out(STDOUT_FILENO, crash_restore[which], static_cast<size_t>(crash_restore_length[which]));
    tcsetattr(STDIN_FILENO, TCSANOW, &host.saved);
    raw_for_signals = 0;
  }
  host_run_emergency_handler();
  host_write_kept_output();
  errno = saved_errno;
  raise(sig);  // the handler was reset on entry: now the default action
}

long long now_us() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

long long now_ms() { return now_us() / 1000; }

// The timer counts from the program's start.
long long microseconds_since_start() {
  if (start_ms < 0) start_ms = now_ms();
  return now_us() - start_ms * 1000;
}

void drain_wake_pipe() {
  char drain[64];
  while (read(wake_pipe[0], drain, sizeof drain) > 0) {
  }
}

// Sleeps until the time is up or a signal came; the pipe is left empty,
// so the next sleep sleeps (the flags say what came).
void sleep_until_woken(int timeout_ms) {
  struct pollfd wakeup = {wake_pipe[0], POLLIN, 0};
  if (poll(&wakeup, wake_pipe[0] >= 0 ? 1 : 0, timeout_ms) > 0 && (wakeup.revents & POLLIN)) drain_wake_pipe();
}

void append(char* out, int& at, const char* text) {
  size_t n = std::strlen(text);
  std::memcpy(out + at, text, n);
  at += static_cast<int>(n);
}

// End any synchronized update, whole-screen scroll region, default
// attributes, visible cursor, the keyboard and paste modes back, and the
// cursor on the last row so that the shell starts below the text.
void prepare_crash_restore() {
  int spare = 1 - crash_restore_which;
  char* out = crash_restore[spare];
  int at = 0;
  append(out, at, "\x1b[?2026l\x1b[r\x1b[m\x1b[?25h");
  if (host.kitty_pushed) append(out, at, KITTY_POP);
  append(out, at, MODES_OFF);
  append(out, at, "\x1b[");
  at += put_decimal(out + at, host.rows > 0 ? host.rows : 1);
  append(out, at, "H\r\n");
  crash_restore_length[spare] = at;
  crash_restore_which = spare;
}

void install_signal_handlers() {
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
  action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
  for (int sig : CRASH_SIGNALS) sigaction(sig, &action, nullptr);
}

// ---- Output ----

// SIGTTOU blocked, a write or a mode change from the background goes
// through instead of stopping the program.
void block_terminal_stops(sigset_t* before) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTTOU);
  sigprocmask(SIG_BLOCK, &stops, before);
}

// The terminal is given back however the editor came to end.
void begin_leaving() {
  if (leaving) return;
  block_terminal_stops(nullptr);
  leaving_deadline_ms = now_ms() + LEAVING_TIMEOUT_MS;
  leaving = 1;
}

// Writes all of it. The descriptor is made non-blocking meanwhile, so
// that a reader that stopped reading holds the write only in a poll that
// an ending signal wakes (the write is then given up), or, on the way
// out, only until the deadline. Async-signal-safe.
WriteOutcome write_out(int fd, const void* bytes, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  int flags = fcntl(fd, F_GETFL);
  bool made_non_blocking = flags >= 0 && !(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  WriteOutcome outcome = WriteOutcome::WRITTEN;
  while (length > 0) {
    if (pending_end_signal && !leaving) {
      if (!shutting_down) {
        outcome = WriteOutcome::INTERRUPTED;
        break;
      }
      begin_leaving();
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
      long long left = leaving_deadline_ms - now_ms();
      if (left <= 0) {
        outcome = WriteOutcome::TIMED_OUT;
        break;
      }
      timeout_ms = static_cast<int>(left);
    }
    struct pollfd fds[2] = {{fd, POLLOUT, 0}, {leaving ? -1 : wake_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
  }
  if (made_non_blocking) fcntl(fd, F_SETFL, flags);
  return outcome;
}

void write_terminal(const void* bytes, size_t length) {
  if (host.dead) return;
  WriteOutcome outcome = write_out(STDOUT_FILENO, bytes, length);
  // The terminal is gone, or stopped reading on the way out: nothing more
  // is drawn on it.
  if (outcome == WriteOutcome::FAILED || outcome == WriteOutcome::TIMED_OUT) host.dead = true;
}

void spill(void*, const uint8_t* bytes, size_t length) { write_terminal(bytes, length); }

ByteSink output_sink() { return ByteSink{output, OUTPUT_SIZE, 0, 0, spill, nullptr}; }

void send(ByteSink& sink) {
  if (sink.length > 0) write_terminal(output, sink.length);
  sink.length = 0;
}

void send_text(const char* text) { write_terminal(text, std::strlen(text)); }

bool is_blank_cell(const uint8_t* cell) { return (cell[0] == ' ' || cell[0] == 0) && cell[1] == BLANK_ATTR; }

bool video_is_blank() {
  for (int i = 0; i < host.video_rows * host.video_columns; ++i)
    if (!is_blank_cell(video + 2 * i)) return false;
  return true;
}

void blank_video() {
  for (int i = 0; i < RENDER_MAX_ROWS * RENDER_MAX_COLUMNS; ++i) {
    video[2 * i] = ' ';
    video[2 * i + 1] = BLANK_ATTR;
  }
}

// What the terminal is to show: video memory as the editor lays it out,
// clipped to the terminal (the two differ only until the editor takes a
// resize), or the notice of a screen too small.
Frame compose_frame() {
  Frame f;
  f.cells = frame_cells;
  f.rows = host.rows;
  f.columns = host.columns;
  for (int i = 0; i < host.rows * host.columns; ++i) {
    frame_cells[2 * i] = ' ';
    frame_cells[2 * i + 1] = BLANK_ATTR;
  }
  if (host.small) {
    for (int c = 0; c < host.columns && SMALL_NOTICE[c]; ++c) frame_cells[2 * c] = static_cast<uint8_t>(SMALL_NOTICE[c]);
    f.cursor_row = -1;
    return f;
  }
  int rows = host.rows < host.video_rows ? host.rows : host.video_rows;
  int columns = host.columns < host.video_columns ? host.columns : host.video_columns;
  for (int r = 0; r < rows; ++r)
    std::memcpy(frame_cells + 2 * r * host.columns, video + 2 * r * host.video_columns, static_cast<size_t>(2 * columns));
  bool same_layout = host.rows == host.video_rows && host.columns == host.video_columns;
  f.window_rows = same_layout && host.rows > 2 ? host.rows - 2 : 0;
  f.cursor_row = pos_row(host.cursor);
  f.cursor_col = pos_col(host.cursor);
  if (f.cursor_row >= rows || f.cursor_col >= columns) f.cursor_row = -1;
  return f;
}

// Brings the terminal up to date with video memory, in one write. Until
// the editor has drawn something the user's screen is left alone, so a
// start-up failure prints its message as any command would.
void flush_screen() {
  if (!host.raw || host.dead) return;
  ByteSink sink = output_sink();
  if (!host.taken_over) {
    if (video_is_blank()) {
      if (host.bell_pending) send_text("\a");
      host.bell_pending = false;
      return;
    }
    renderer_reset(renderer, host.rows, host.columns);
    renderer_take_over(renderer, host.lines_in_use, sink);
    host.taken_over = true;
  }
  Frame f = compose_frame();
  f.bell = host.bell_pending;
  host.bell_pending = false;
  render_update(renderer, f, host.caps, sink);
  send(sink);
}

// ---- The terminal's modes ----

void enter_raw_mode() {
  struct termios t = host.saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // LF is a plain line feed
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
  host.raw = true;
  raw_for_signals = 1;
}

// Gives the terminal back exactly as it was found.
void leave_terminal() {
  if (!host.raw) return;
  ByteSink sink = output_sink();
  if (host.taken_over) render_leave(renderer, sink);
  if (host.kitty_pushed) sink_put(sink, KITTY_POP);
  host.kitty_pushed = false;
  sink_put(sink, MODES_OFF);
  send(sink);
  raw_for_signals = 0;
  if (leaving) {
    // Not waiting for output to drain: the terminal may have stopped reading.
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &host.saved);
  } else {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &host.saved);
  }
  host.raw = false;
  prepare_crash_restore();
}

void push_kitty_flags() {
  if (host.kitty_wanted && !host.kitty_pushed && host.raw) {
    send_text(KITTY_PUSH);
    host.kitty_pushed = true;
  }
  host.decoder.kitty_keyboard = host.kitty_pushed;
  host.decoder.keyboard_hook = host.kitty_pushed;
  prepare_crash_restore();
}

// ---- Input ----

int queue_room() { return KEY_QUEUE_SIZE - host.queue_count; }

void enqueue(KeyCode key) {
  host.queue[(host.queue_head + host.queue_count) % KEY_QUEUE_SIZE] = key;
  ++host.queue_count;
}

void read_input() {
  if (host.input_length >= INPUT_SIZE) return;
  ssize_t n = read(STDIN_FILENO, input + host.input_length, INPUT_SIZE - host.input_length);
  if (n > 0) {
    host.input_length += static_cast<size_t>(n);
    host.last_input_ms = now_ms();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  host.dead = true;  // end of file or a failing terminal: it hung up
}

void drop_input(size_t count) {
  std::memmove(input, input + count, host.input_length - count);
  host.input_length -= count;
}

// The digits of input from i on (i is left after them), as a number that
// stops growing at REPLY_NUMBER_LIMIT however many digits there are.
int reply_number(size_t& i) {
  int value = 0;
  for (; i < host.input_length && input[i] >= '0' && input[i] <= '9'; ++i) {
    value = value * 10 + (input[i] - '0');
    if (value > REPLY_NUMBER_LIMIT) value = REPLY_NUMBER_LIMIT;
  }
  return value;
}

// The reply to the cursor position query, ESC [ row ; col R, taken here
// because as a key it would read as F3 with modifiers.
bool take_position_reply() {
  if (host.input_length < 2 || input[0] != 0x1B || input[1] != '[') return false;
  size_t i = 2;
  int row = reply_number(i);
  if (i >= host.input_length || input[i] != ';') return false;
  ++i;
  int col = reply_number(i);
  if (i >= host.input_length || input[i] != 'R') return false;
  // A cursor at the start of a row stands on a line not yet in use.
  host.lines_in_use = col <= 1 ? row - 1 : row;
  host.awaiting_position = false;
  drop_input(i + 1);
  return true;
}

bool more_input_waiting() {
  if (host.input_length >= INPUT_SIZE) return true;
  struct pollfd in = {STDIN_FILENO, POLLIN, 0};
  return poll(&in, 1, 0) > 0 && (in.revents & POLLIN);
}

void finish_paste() {
  host.paste_active = false;
  host.paste_ready = true;
  // The collector counts past its capacity; only what it kept is handed on.
  host.paste_too_long = host.paste.length > host.paste.capacity;
  host.paste_length = host.paste_too_long ? host.paste.capacity : host.paste.length;
}

// Decodes what has been read into key words, as far as the queue has
// room; the rest waits in the input buffer (and the terminal), unread,
// so that no key is lost.
void decode_input() {
  while (true) {
    if (host.paste_active) {
      size_t used = paste_take(host.paste, input, host.input_length);
      drop_input(used);
      if (used > 0) host.paste_last_ms = now_ms();
      if (host.paste.done) finish_paste();
      if (host.paste_active) return;
    }
    if (host.paste_ready) {
      if (queue_room() == 0) return;
      enqueue(KEY_PASTE);
      host.paste_ready = false;
    }
    if (host.resize_pending) {
      if (queue_room() == 0) return;
      enqueue(KEY_RESIZE);
      host.resize_pending = false;
    }
    // Even with the queue full a step is decoded: replies are taken, and a
    // made-up key is dropped as the keyboard hook drops it; a real key
    // waits for room.
    if (host.input_length == 0) return;
    if (host.awaiting_position && take_position_reply()) continue;
    DecodeStep step = decode_key(host.decoder, host.decoder_state, input, host.input_length, false);
    if (step.consumed == 0) {
      // The start of a sequence: it stands alone (a lone Esc) only when
      // nothing followed within the timeout, not even unread in the terminal.
      if (now_ms() - host.last_input_ms < host.esc_timeout_ms || more_input_waiting()) return;
      step = decode_key(host.decoder, host.decoder_state, input, host.input_length, true);
      if (step.consumed == 0) return;
    }
    int keys = 0;
    bool paste_starts = false;
    for (int i = 0; i < step.count; ++i) {
      if (step.events[i].kind == DecodedKind::KEY && step.events[i].key != KEY_ALT_ALONE) ++keys;
      if (step.events[i].kind == DecodedKind::PASTE_START) paste_starts = true;
    }
    if (keys > queue_room()) return;
    // One paste at a time: the editor takes the text of the last one.
    if (paste_starts && host.paste_in_use) return;
    drop_input(step.consumed);
    host.decoder_state = step.state;
    for (int i = 0; i < step.count; ++i) {
      const DecodedEvent& ev = step.events[i];
      switch (ev.kind) {
        case DecodedKind::KEY:
          // A made-up key that finds the buffer full is dropped.
          if (queue_room() > 0) enqueue(ev.key);
          break;
        case DecodedKind::BEEP:
          host.bell_pending = true;
          break;
        case DecodedKind::PASTE_START:
          paste_begin(host.paste, paste_text, MAX_PASTE_LENGTH);
          host.paste_active = true;
          host.paste_in_use = true;
          host.paste_last_ms = now_ms();
          break;
        case DecodedKind::KITTY_FLAGS:
          host.kitty_answered = true;
          break;
        case DecodedKind::MODE_REPORT:
          if (ev.value == 2026 && (ev.value2 == 1 || ev.value2 == 2)) host.caps.synchronized_output = true;
          break;
        case DecodedKind::DEVICE_ATTRIBUTES:
          host.replies_done = true;
          host.awaiting_position = false;
          break;
        case DecodedKind::WINDOW_SIZE:
        case DecodedKind::FOCUS:
          break;
      }
    }
  }
}

// How long the key wait may sleep: until a pending Esc becomes a key, a
// paste that went quiet is ended, or (-1) until something happens.
int wait_limit_ms() {
  long long now = now_ms();
  if (host.paste_active) {
    long long left = host.paste_last_ms + PASTE_IDLE_MS - now;
    return left > 0 ? static_cast<int>(left) : 0;
  }
  if (host.input_length > 0 && queue_room() > 0) {
    long long left = host.last_input_ms + host.esc_timeout_ms - now;
    return left > 0 ? static_cast<int>(left) : 0;
  }
  return -1;
}

// Waits for input or a signal; reads what came.
void wait_for_input(int timeout_ms) {
  struct pollfd fds[2] = {{host.input_length < INPUT_SIZE ? STDIN_FILENO : -1, POLLIN, 0},
                          {wake_pipe[0], POLLIN, 0}};
  int n = poll(fds, 2, timeout_ms);
  if (n <= 0) {
    if (host.paste_active && now_ms() - host.paste_last_ms >= PASTE_IDLE_MS) {
      paste_end(host.paste);
      finish_paste();
    }
    return;
  }
  if (fds[1].revents & POLLIN) drain_wake_pipe();
  if (fds[0].revents & POLLIN)
    read_input();
  else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
    host.dead = true;
}

// ---- Size ----

// One KEY_RESIZE waiting is enough: the size is taken when it is read.
bool resize_in_queue() {
  if (host.resize_pending) return true;
  for (int i = 0; i < host.queue_count; ++i)
    if (host.queue[(host.queue_head + i) % KEY_QUEUE_SIZE] == KEY_RESIZE) return true;
  return false;
}

void take_terminal_size() {
  struct winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) < 0) return;
  host.rows = ws.ws_row > RENDER_MAX_ROWS ? RENDER_MAX_ROWS : ws.ws_row;
  host.columns = ws.ws_col > RENDER_MAX_COLUMNS ? RENDER_MAX_COLUMNS : ws.ws_col;
  host.small = host.rows < MIN_ROWS || host.columns < MIN_COLUMNS;
  // Terminals reflow or clear on a resize: what they show is not known.
  renderer_reset(renderer, host.rows, host.columns);
  // The resize takes its place among the keys: those typed after it are
  // held back while the screen is too small, and come after it.
  bool changed = host.small || host.rows != host.video_rows || host.columns != host.video_columns;
  if (changed && !resize_in_queue()) host.resize_pending = true;
  prepare_crash_restore();
}

// The editor takes the new size with KEY_RESIZE and lays out afresh.
void adopt_terminal_size() {
  host.video_rows = host.rows;
  host.video_columns = host.columns;
  blank_video();
}

// ---- Signals acted on ----

bool in_foreground() {
  pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == getpgrp();
}

// The terminal is taken only in the foreground: from the background the
// editor stops, as the terminal would stop it, until it is brought there.
void wait_for_foreground() {
  while (!in_foreground() && !pending_end_signal) kill(getpid(), SIGSTOP);
}

[[noreturn]] void end_for_signal(int sig) {
  begin_leaving();
  // No edit is lost: the editor secures modified buffers first.
  host_run_emergency_handler();
  host_run_terminate_handler();
  terminal_shutdown();
  host_write_kept_output();
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

// Gives the terminal back and stops; continued, takes it again.
void stop_here() {
  pending_stop = 0;
  sigset_t before;
  block_terminal_stops(&before);
  terminal_release();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  kill(getpid(), SIGSTOP);
  terminal_resume();
}

void take_signals() {
  if (pending_end_signal) end_for_signal(pending_end_signal);
  if (host.dead) end_for_signal(SIGHUP);
  if (pending_continue && host.raw && !in_foreground()) {
    // Continued in the background after a stop the editor did not see
    // coming: the terminal is the shell's now.
    pending_continue = 0;
    pending_stop = 1;
  }
  if (pending_stop) stop_here();
  if (pending_continue) {
    // Continued after a stop the editor did not see coming: whoever had
    // the terminal meanwhile may have changed its modes.
    pending_continue = 0;
    if (host.raw) {
      enter_raw_mode();
      send_text("\x1b[?2004h");
      pending_resize = 1;
    }
  }
  if (pending_resize) {
    pending_resize = 0;
    if (host.raw) take_terminal_size();
  }
}

// ---- Bring-up ----

int esc_timeout_from_environment() {
  const char* value = std::getenv("KOVRA_ESC_TIMEOUT_MS");
  if (!value || !*value) return DEFAULT_ESC_TIMEOUT_MS;
  long ms = 0;
  for (const char* p = value; *p; ++p) {
    if (*p < '0' || *p > '9') return DEFAULT_ESC_TIMEOUT_MS;
    ms = ms * 10 + (*p - '0');
    if (ms > MAX_ESC_TIMEOUT_MS) return MAX_ESC_TIMEOUT_MS;
  }
  return static_cast<int>(ms);
}

// Sends the modes and the queries in one write and waits, a bounded
// time, for the replies; keys typed meanwhile are kept.
void ask_terminal() {
  ByteSink sink = output_sink();
  sink_put(sink, MODES_ON);
  sink_put(sink, QUERIES);
  send(sink);
  host.awaiting_position = true;
  long long deadline = now_ms() + QUERY_TIMEOUT_MS;
  while (!host.replies_done && !host.dead) {
    long long left = deadline - now_ms();
    if (left <= 0) break;
    int limit = wait_limit_ms();
    wait_for_input(limit < 0 || limit > left ? static_cast<int>(left) : limit);
    decode_input();
  }
  host.awaiting_position = false;
}

void probe_display() {
  host.probed = true;
  if (start_ms < 0) start_ms = now_ms();
  const char* term = std::getenv("TERM");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || !term || !*term || std::strcmp(term, "dumb") == 0)
    return;
  struct winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) < 0 || ws.ws_row < MIN_ROWS || ws.ws_col < MIN_COLUMNS) return;
  if (tcgetattr(STDIN_FILENO, &host.saved) < 0) return;
  host.supported = true;
  host.rows = ws.ws_row > RENDER_MAX_ROWS ? RENDER_MAX_ROWS : ws.ws_row;
  host.columns = ws.ws_col > RENDER_MAX_COLUMNS ? RENDER_MAX_COLUMNS : ws.ws_col;
  host.video_rows = host.rows;
  host.video_columns = host.columns;
  blank_video();
  const char* no_colour = std::getenv("NO_COLOR");
  TerminfoFacts facts = read_terminfo(term);
  host.caps.colour = !(no_colour && *no_colour) && (!facts.found || facts.colours >= 8);
  host.caps.scroll_sequences = std::strncmp(term, "linux", 5) != 0;
  host.decoder.backspace_sends_ctrl_h = facts.backspace_is_ctrl_h;
  host.esc_timeout_ms = esc_timeout_from_environment();

  install_signal_handlers();
  wait_for_foreground();
  enter_raw_mode();
  prepare_crash_restore();
  ask_terminal();
}

void ensure_probed() {
  if (!host.probed) probe_display();
}

// DOS's teletype output into video memory: CR, LF (scrolling the whole
// screen at the bottom), BS, BEL and tabs act; other bytes are shown.
void teletype(uint8_t ch) {
  int rows = host.video_rows;
  int columns = host.video_columns;
  if (rows == 0 || columns == 0) return;
  int row = pos_row(host.cursor);
  int col = pos_col(host.cursor);
  if (row >= rows) row = rows - 1;
  if (col >= columns) col = columns - 1;
  auto line_feed = [&]() {
    if (row + 1 < rows) {
      ++row;
      return;
    }
    std::memmove(video, video + 2 * columns, static_cast<size_t>(2 * columns * (rows - 1)));
    for (int c = 0; c < columns; ++c) {
      video[2 * ((rows - 1) * columns + c)] = ' ';
      video[2 * ((rows - 1) * columns + c) + 1] = BLANK_ATTR;
    }
  };
  switch (ch) {
    case '\r':
      col = 0;
      break;
    case '\n':
      line_feed();
      break;
    case '\b':
      if (col > 0) --col;
      break;
    case '\a':
      host.bell_pending = true;
      break;
    case '\t':
      do {
        video[2 * (row * columns + col)] = ' ';
        ++col;
      } while (col % 8 != 0 && col < columns);
      if (col >= columns) col = 0, line_feed();
      break;
    default:
      video[2 * (row * columns + col)] = ch;  // the cell keeps its attribute
      if (++col >= columns) col = 0, line_feed();
      break;
  }
  host.cursor = make_pos(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
}

void write_plain(const char* text, size_t length) {
  if (host.raw)
    write_terminal(text, length);
  else
    write_out(STDOUT_FILENO, text, length);
}

// Text outside the editor's screen (before it drew, or without a
// terminal): line ends and the bell act, every other byte as its glyph.
void print_plain(const char* text) {
  char buffer[512];
  size_t at = 0;
  for (const char* p = text; *p; ++p) {
    uint8_t ch = static_cast<uint8_t>(*p);
    if (at + 4 > sizeof buffer) {
      write_plain(buffer, at);
      at = 0;
    }
    if (ch == '\r' || ch == '\n' || ch == '\a' || ch == '\b' || ch == '\t')
      buffer[at++] = static_cast<char>(ch);
    else
      at += static_cast<size_t>(cp437_to_utf8(ch, buffer + at));
  }
  write_plain(buffer, at);
}

}  // namespace

// ---- The host's own routines ----

void terminal_print(const char* text) {
  if (!host.raw || (!host.taken_over && video_is_blank())) {
    print_plain(text);
    return;
  }
  flush_screen();
  for (const char* p = text; *p; ++p) teletype(static_cast<uint8_t>(*p));
  flush_screen();
}

WriteOutcome terminal_write(int fd, const void* bytes, size_t length) { return write_out(fd, bytes, length); }

void terminal_shutdown() {
  shutting_down = 1;
  if (!host.raw) return;
  flush_screen();
  leave_terminal();
}

bool terminal_holds_output() { return host.raw; }

void terminal_release() {
  if (!host.raw) return;
  flush_screen();
  leave_terminal();
}

void terminal_resume() {
  if (host.raw || !host.supported || host.dead) return;
  wait_for_foreground();
  enter_raw_mode();
  ByteSink sink = output_sink();
  sink_put(sink, MODES_ON);
  send(sink);
  push_kitty_flags();
  take_terminal_size();
  if (host.taken_over) {
    // What the shell left goes into the scrollback; then all is drawn anew.
    ByteSink again = output_sink();
    renderer_take_over(renderer, -1, again);
    send(again);
  }
}

// ---- platform/bios.h ----

uint8_t* bios_video_memory() {
  ensure_probed();
  return video;
}

uint8_t bios_screen_rows() {
  ensure_probed();
  return static_cast<uint8_t>(host.video_rows);
}

uint8_t bios_screen_columns() {
  ensure_probed();
  return static_cast<uint8_t>(host.video_columns);
}

uint8_t bios_video_mode() {
  ensure_probed();
  if (!host.supported) return VIDEO_MODE_UNSUPPORTED;
  return host.caps.colour ? VIDEO_MODE_COLOUR : VIDEO_MODE_MONO;
}

// The terminal's own colours are what 07h stands for.
uint8_t bios_cursor_attribute() { return BLANK_ATTR; }

void bios_set_cursor(ScreenPos pos) { host.cursor = pos; }

KeyCode bios_read_key() {
  // The editor asks for a key only once it is done with the last paste's
  // text; until it has read that paste's KEY_PASTE, the text must stay.
  if (host.paste_handed) host.paste_in_use = false;
  host.paste_handed = false;
  flush_screen();
  while (true) {
    take_signals();
    decode_input();
    if (!host.small && host.queue_count > 0) break;
    flush_screen();
    wait_for_input(wait_limit_ms());
  }
  KeyCode key = host.queue[host.queue_head];
  host.queue_head = (host.queue_head + 1) % KEY_QUEUE_SIZE;
  --host.queue_count;
  if (key == KEY_RESIZE) adopt_terminal_size();
  if (key == KEY_PASTE) host.paste_handed = true;
  return key;
}

bool bios_key_waiting() {
  take_signals();
  flush_screen();
  struct pollfd in = {host.input_length < INPUT_SIZE ? STDIN_FILENO : -1, POLLIN, 0};
  if (poll(&in, 1, 0) > 0) {
    if (in.revents & POLLIN)
      read_input();
    else
      host.dead = true;
  }
  decode_input();
  return !host.small && host.queue_count > 0;
}

uint16_t bios_tick_count() { return static_cast<uint16_t>(microseconds_since_start() / TICK_MICROSECONDS); }

uint16_t bios_wait_tick() {
  flush_screen();
  long long tick = microseconds_since_start() / TICK_MICROSECONDS;
  for (;;) {
    long long left_us = (tick + 1) * TICK_MICROSECONDS - microseconds_since_start();
    if (left_us <= 0) break;
    sleep_until_woken(static_cast<int>((left_us + 999) / 1000));
    if (pending_end_signal) take_signals();
  }
  return bios_tick_count();
}

void bios_sound_tone() { host.bell_pending = true; }

bool bios_keyboard_hook_available() {
  ensure_probed();
  return host.kitty_answered;
}

void bios_install_keyboard_hook(bool on) {
  ensure_probed();
  if (on && host.kitty_answered) {
    host.kitty_wanted = true;
    push_kitty_flags();
    return;
  }
  host.kitty_wanted = false;
  if (host.kitty_pushed && host.raw) send_text(KITTY_POP);
  host.kitty_pushed = false;
  push_kitty_flags();
}

bool bios_request_rows(uint8_t rows) {
  ensure_probed();
  if (!host.raw || host.dead || rows == 0) return false;
  if (rows == host.rows && host.rows == host.video_rows) return true;
  flush_screen();
  char request[32];
  int at = 0;
  append(request, at, "\x1b[8;");
  at += put_decimal(request + at, rows);
  request[at++] = ';';
  at += put_decimal(request + at, host.columns);
  request[at++] = 't';
  write_terminal(request, static_cast<size_t>(at));
  // The terminal answers with SIGWINCH when it follows; wait a while.
  long long deadline = now_ms() + ROWS_TIMEOUT_MS;
  while (!pending_resize) {
    long long left = deadline - now_ms();
    if (left <= 0) break;
    sleep_until_woken(static_cast<int>(left));
    if (pending_end_signal) take_signals();
  }
  pending_resize = 0;
  take_terminal_size();
  if (host.rows != rows || host.small) return false;  // a resize to another size goes by KEY_RESIZE
  host.resize_pending = false;
  // As on a PC, the cells keep their places; new rows come up blank.
  for (int i = host.video_rows * host.video_columns; i < host.rows * host.video_columns; ++i) {
    video[2 * i] = ' ';
    video[2 * i + 1] = BLANK_ATTR;
  }
  host.video_rows = host.rows;
  return true;
}

PastedText bios_paste_text() {
  return {paste_text, host.paste_length, host.paste_too_long};
}
