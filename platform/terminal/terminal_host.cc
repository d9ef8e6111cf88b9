// The terminal host: the PC of platform/bios.h on a POSIX terminal. Video
// memory is an array of cells that reaches the terminal, as a difference,
// whenever the editor waits; keys are read with poll() and decoded into a
// queue of BIOS key words (key_input); the tty's modes, its writes and the
// signals are tty's.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/shared/cp437.h"
#include "platform/shared/small_screen.h"
#include "platform/shared/teletype.h"
#include "platform/terminal/decimal.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_input.h"
#include "platform/terminal/screen_renderer.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/tty.h"

namespace {

constexpr size_t OUTPUT_SIZE = 65536;
constexpr int MAX_ESC_TIMEOUT_MS = 5000;
constexpr int QUERY_TIMEOUT_MS = 500;
constexpr int ROWS_TIMEOUT_MS = 500;
constexpr long long DRAINED_FRESH_MS = 1;
constexpr long TICK_MICROSECONDS = 54925;
constexpr uint8_t BLANK_ATTR = 0x07;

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
  int rows = 0;  // the terminal's size
  int columns = 0;
  int video_rows = 0;  // the size the editor lays out (changes when it takes KEY_RESIZE)
  int video_columns = 0;
  bool small = false;  // below 80 x 24: a notice, and keys held back
  ScreenPos cursor = 0;
  bool bell_pending = false;
  TerminalCaps caps;
  bool kitty_wanted = false;  // the hook is installed
  bool kitty_pushed = false;
  long long drained_ms = -1;  // when a read last took all the tty had
};

Host host;
KeyInput keys;
RendererState renderer;
uint8_t video[RENDER_MAX_ROWS * RENDER_MAX_COLUMNS * 2];
uint8_t frame_cells[RENDER_MAX_ROWS * RENDER_MAX_COLUMNS * 2];

// What the last update was made from. The editor flushes at every key
// test and key read, mostly with nothing new: that finds out in one
// comparison, without composing a frame or asking the renderer.
struct SentFrame {
  bool valid = false;  // false: the renderer's idea of the terminal changed since
  int rows = 0;
  int columns = 0;
  int video_rows = 0;
  int video_columns = 0;
  bool small = false;
  ScreenPos cursor = 0;
  bool colour = false;
  bool synchronized_output = false;
};
SentFrame sent;
uint8_t sent_video[RENDER_MAX_ROWS * RENDER_MAX_COLUMNS * 2];
uint8_t output[OUTPUT_SIZE];
uint8_t paste_text[MAX_PASTE_LENGTH];
// The paste's text has its home from the start, so it is never null.
[[maybe_unused]] const bool keys_begun = (key_input_begin(keys, paste_text, MAX_PASTE_LENGTH), true);
long long start_ms = -1;

long long now_ms() { return tty_now_ms(); }

// The timer counts from the program's start.
long long microseconds_since_start() {
  if (start_ms < 0) start_ms = now_ms();
  return tty_now_us() - start_ms * 1000;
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
  char out[256];
  int at = 0;
  append(out, at, "\x1b[?2026l\x1b[r\x1b[m\x1b[?25h");
  if (host.kitty_pushed) append(out, at, KITTY_POP);
  append(out, at, MODES_OFF);
  append(out, at, "\x1b[");
  at += put_decimal(out + at, host.rows > 0 ? host.rows : 1);
  append(out, at, "H\r\n");
  tty_set_crash_restore(out, static_cast<size_t>(at));
}

void write_terminal(const void* bytes, size_t length) {
  if (host.dead) return;
  WriteOutcome outcome = terminal_write(STDOUT_FILENO, bytes, length);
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
  bool same_layout = host.rows == host.video_rows && host.columns == host.video_columns;
  if (same_layout && !host.small) f.cells = video;  // nothing to clip
  if (host.small) {
    compose_size_notice(frame_cells, host.rows, host.columns);
    f.cursor_row = -1;
    return f;
  }
  int rows = host.rows < host.video_rows ? host.rows : host.video_rows;
  int columns = host.columns < host.video_columns ? host.columns : host.video_columns;
  if (!same_layout) {
    for (int i = 0; i < host.rows * host.columns; ++i) {
      frame_cells[2 * i] = ' ';
      frame_cells[2 * i + 1] = BLANK_ATTR;
    }
    for (int r = 0; r < rows; ++r)
      std::memcpy(frame_cells + 2 * r * host.columns, video + 2 * r * host.video_columns, static_cast<size_t>(2 * columns));
  }
  f.window_rows = same_layout && host.rows > 2 ? host.rows - 2 : 0;
  f.cursor_row = pos_row(host.cursor);
  f.cursor_col = pos_col(host.cursor);
  if (f.cursor_row >= rows || f.cursor_col >= columns) f.cursor_row = -1;
  return f;
}

size_t video_bytes() { return static_cast<size_t>(2 * host.video_rows * host.video_columns); }

bool frame_as_sent() {
  return sent.valid && sent.rows == host.rows && sent.columns == host.columns &&
         sent.video_rows == host.video_rows && sent.video_columns == host.video_columns &&
         sent.small == host.small && sent.cursor == host.cursor && sent.colour == host.caps.colour &&
         sent.synchronized_output == host.caps.synchronized_output &&
         std::memcmp(sent_video, video, video_bytes()) == 0;
}

void remember_frame() {
  sent = {true, host.rows, host.columns, host.video_rows, host.video_columns, host.small, host.cursor,
          host.caps.colour, host.caps.synchronized_output};
  std::memcpy(sent_video, video, video_bytes());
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
    renderer_take_over(renderer, keys.lines_in_use, sink);
    sent.valid = false;
    host.taken_over = true;
  }
  if (!host.bell_pending && frame_as_sent()) return;
  Frame f = compose_frame();
  f.bell = host.bell_pending;
  host.bell_pending = false;
  render_update(renderer, f, host.caps, sink);
  remember_frame();
  send(sink);
}

// ---- The terminal's modes ----

void enter_raw_mode() {
  tty_enter_raw();
  host.raw = true;
}

// Gives the terminal back exactly as it was found.
void leave_terminal() {
  if (!host.raw) return;
  ByteSink sink = output_sink();
  if (host.taken_over) render_leave(renderer, sink);
  sent.valid = false;
  if (host.kitty_pushed) sink_put(sink, KITTY_POP);
  host.kitty_pushed = false;
  sink_put(sink, MODES_OFF);
  send(sink);
  tty_restore_modes();
  host.raw = false;
  prepare_crash_restore();
}

void push_kitty_flags() {
  if (host.kitty_wanted && !host.kitty_pushed && host.raw) {
    send_text(KITTY_PUSH);
    host.kitty_pushed = true;
  }
  keys.decoder.kitty_keyboard = host.kitty_pushed;
  keys.decoder.keyboard_hook = host.kitty_pushed;
  prepare_crash_restore();
}

// ---- Input ----

void read_input() {
  if (key_input_room(keys) == 0) return;
  size_t room = key_input_room(keys);
  ssize_t n = read(STDIN_FILENO, keys.input + keys.input_length, room);
  if (n > 0) {
    long long now = now_ms();
    host.drained_ms = static_cast<size_t>(n) < room ? now : -1;
    key_input_received(keys, static_cast<size_t>(n), now);
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  host.dead = true;  // end of file or a failing terminal: it hung up
}

bool more_input_waiting() {
  struct pollfd in = {STDIN_FILENO, POLLIN, 0};
  return poll(&in, 1, 0) > 0 && (in.revents & POLLIN);
}

// Decodes what has been read, and takes what the replies told.
void decode_input() {
  key_input_decode(keys, now_ms(), more_input_waiting);
  if (keys.bell) host.bell_pending = true;
  keys.bell = false;
  if (keys.synchronized_output) host.caps.synchronized_output = true;
}

// Waits for input or a signal; reads what came.
void wait_for_input(int timeout_ms) {
  struct pollfd fds[2] = {{key_input_room(keys) > 0 ? STDIN_FILENO : -1, POLLIN, 0}, {tty_wake_fd(), POLLIN, 0}};
  int n = poll(fds, 2, timeout_ms);
  if (n <= 0) {
    key_input_idle(keys, now_ms());
    return;
  }
  if (fds[1].revents & POLLIN) tty_drain_wake();
  if (fds[0].revents & POLLIN)
    read_input();
  else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
    host.dead = true;
}

// ---- Size ----

void take_terminal_size() {
  int rows = 0, columns = 0;
  if (!tty_size(&rows, &columns)) return;
  host.rows = rows > RENDER_MAX_ROWS ? RENDER_MAX_ROWS : rows;
  host.columns = columns > RENDER_MAX_COLUMNS ? RENDER_MAX_COLUMNS : columns;
  host.small = screen_too_small(host.rows, host.columns);
  // Terminals reflow or clear on a resize: what they show is not known.
  renderer_reset(renderer, host.rows, host.columns);
  sent.valid = false;
  // The resize takes its place among the keys: those typed after it are
  // held back while the screen is too small, and come after it.
  bool changed = host.small || host.rows != host.video_rows || host.columns != host.video_columns;
  if (changed) key_input_note_resize(keys);
  prepare_crash_restore();
}

// The editor takes the new size with KEY_RESIZE and lays out afresh.
void adopt_terminal_size() {
  host.video_rows = host.rows;
  host.video_columns = host.columns;
  blank_video();
}

// ---- Signals acted on ----

void take_signals() {
  if (tty_end_signal()) tty_end_for_signal(tty_end_signal());
  if (host.dead) tty_end_for_hang_up();
  if (host.raw) tty_stop_if_continued_in_background();
  if (tty_take_stop()) tty_stop_here();
  // Continued after a stop the editor did not see coming: whoever had the
  // terminal meanwhile may have changed its modes.
  if (tty_take_continue() && host.raw) {
    enter_raw_mode();
    send_text("\x1b[?2004h");
    tty_note_resize();
  }
  if (tty_take_resize() && host.raw) take_terminal_size();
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
  keys.awaiting_position = true;
  long long deadline = now_ms() + QUERY_TIMEOUT_MS;
  while (!keys.replies_done && !host.dead) {
    long long left = deadline - now_ms();
    if (left <= 0) break;
    int limit = key_input_wait_limit_ms(keys, now_ms());
    wait_for_input(limit < 0 || limit > left ? static_cast<int>(left) : limit);
    decode_input();
  }
  keys.awaiting_position = false;
}

void probe_display() {
  host.probed = true;
  if (start_ms < 0) start_ms = now_ms();
  const char* term = std::getenv("TERM");
  if (!tty_is_terminal() || !term || !*term || std::strcmp(term, "dumb") == 0) return;
  int rows = 0, columns = 0;
  if (!tty_size(&rows, &columns) || screen_too_small(rows, columns)) return;
  if (!tty_save_modes()) return;
  host.supported = true;
  host.rows = rows > RENDER_MAX_ROWS ? RENDER_MAX_ROWS : rows;
  host.columns = columns > RENDER_MAX_COLUMNS ? RENDER_MAX_COLUMNS : columns;
  host.video_rows = host.rows;
  host.video_columns = host.columns;
  blank_video();
  const char* no_colour = std::getenv("NO_COLOR");
  TerminfoFacts facts = read_terminfo(term);
  host.caps.colour = !(no_colour && *no_colour) && (!facts.found || facts.colours >= 8);
  // Without an entry, the terminal is taken for one of the xterm kind.
  host.caps.scroll_sequences = !facts.found || facts.scroll_sequences;
  keys.decoder.backspace_sends_ctrl_h = facts.backspace_is_ctrl_h;
  keys.esc_timeout_ms = esc_timeout_from_environment();

  tty_install_signal_handlers();
  tty_wait_for_foreground();
  enter_raw_mode();
  prepare_crash_restore();
  ask_terminal();
}

void ensure_probed() {
  if (!host.probed) probe_display();
}

void write_plain(const char* text, size_t length) {
  if (host.raw)
    write_terminal(text, length);
  else
    terminal_write(STDOUT_FILENO, text, length);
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
  TeletypeScreen screen = {video, host.video_rows, host.video_columns};
  for (const char* p = text; *p; ++p)
    if (teletype(screen, host.cursor, static_cast<uint8_t>(*p))) host.bell_pending = true;
  flush_screen();
}

void terminal_shutdown() {
  tty_shutting_down();
  terminal_release();
}

bool terminal_holds_output() { return host.raw; }

void terminal_flush_screen() { flush_screen(); }

void terminal_release() {
  if (!host.raw) return;
  flush_screen();
  leave_terminal();
}

void terminal_resume() {
  if (host.raw || !host.supported || host.dead) return;
  tty_wait_for_foreground();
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
    sent.valid = false;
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
  key_input_reading(keys);
  flush_screen();
  while (true) {
    take_signals();
    decode_input();
    if (!host.small && keys.queue_count > 0) break;
    flush_screen();
    wait_for_input(key_input_wait_limit_ms(keys, now_ms()));
  }
  KeyCode key = key_input_pop(keys);
  if (key == KEY_RESIZE) adopt_terminal_size();
  return key;
}

// "No" when unsure only costs a redraw that could have waited, so the
// tty is not asked again just after a read took all it had: keys that
// come faster than the editor draws arrive together, in one read.
bool bios_key_waiting() {
  take_signals();
  flush_screen();
  if (!host.small && keys.queue_count > 0) return true;
  bool read_lately = host.drained_ms >= 0 && now_ms() - host.drained_ms <= DRAINED_FRESH_MS;
  struct pollfd in = {key_input_room(keys) > 0 ? STDIN_FILENO : -1, POLLIN, 0};
  if (!read_lately && poll(&in, 1, 0) > 0) {
    if (in.revents & POLLIN)
      read_input();
    else
      host.dead = true;
  }
  decode_input();
  return !host.small && keys.queue_count > 0;
}

uint16_t bios_tick_count() { return static_cast<uint16_t>(microseconds_since_start() / TICK_MICROSECONDS); }

uint16_t bios_wait_tick() {
  flush_screen();
  long long tick = microseconds_since_start() / TICK_MICROSECONDS;
  for (;;) {
    long long left_us = (tick + 1) * TICK_MICROSECONDS - microseconds_since_start();
    if (left_us <= 0) break;
    tty_sleep_until_woken(static_cast<int>((left_us + 999) / 1000));
    if (tty_end_signal()) take_signals();
  }
  return bios_tick_count();
}

void bios_sound_tone() { host.bell_pending = true; }

bool bios_keyboard_hook_available() {
  ensure_probed();
  return keys.kitty_answered;
}

void bios_install_keyboard_hook(bool on) {
  ensure_probed();
  if (on && keys.kitty_answered) {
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
  while (!tty_resize_pending()) {
    long long left = deadline - now_ms();
    if (left <= 0) break;
    tty_sleep_until_woken(static_cast<int>(left));
    if (tty_end_signal()) take_signals();
  }
  tty_take_resize();
  take_terminal_size();
  if (host.rows != rows || host.small) return false;  // a resize to another size goes by KEY_RESIZE
  keys.resize_pending = false;
  // As on a PC, the cells keep their places; new rows come up blank.
  for (int i = host.video_rows * host.video_columns; i < host.rows * host.video_columns; ++i) {
    video[2 * i] = ' ';
    video[2 * i + 1] = BLANK_ATTR;
  }
  host.video_rows = host.rows;
  return true;
}

PastedText bios_paste_text() { return key_input_paste(keys); }
