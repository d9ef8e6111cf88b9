// The editor's only loop: bring the screen up to date, read a key,
// restore the status line, run the key's command.
#include "input/main_loop.h"

#include "platform/dos.h"
#include "platform/key_codes.h"
#include "screen/display.h"
#include "screen/invariants.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/fresh.h"
#include "text/text_buffer.h"

KeyDispatch key_dispatch;

void reset_input_state() { make_fresh(key_dispatch); }

void no_command() { beep(); }

// In select mode the highlight follows the cursor: the line alone while
// the cursor stays on its row, the whole window when it changes rows.
static void keep_selection_in_step() {
  if (edit.select_mode == 0) return;
  add_redraw(REDRAW_LINE);
  if (cursor_row() != key_dispatch.previous_cursor_row) request_redraw(REDRAW_WINDOW);
  if (edit.cursor_offset < edit.select_anchor) {
    edit.selection_start = edit.cursor_offset;
    edit.selection_end = edit.select_anchor;
  } else {
    edit.selection_start = edit.select_anchor;
    edit.selection_end = edit.cursor_offset;
  }
}

// The whole window waits while keys are queued (type-ahead, auto-repeat);
// the cursor and a single line never wait.
static void bring_screen_up_to_date() {
  keep_selection_in_step();
  key_dispatch.previous_cursor_row = cursor_row();
  set_cursor(edit.cursor_pos);
  if (window_draw.redraw_request & REDRAW_WINDOW) {
    if (bios_key_waiting()) return;
    draw_window();
    window_draw.redraw_request = 0;
  } else if (window_draw.redraw_request & REDRAW_LINE) {
    draw_cursor_line();
    window_draw.redraw_request = 0;
  }
}

static void dispatch(KeyCode key) {
  // The host's own key words lie outside the BIOS's codes.
  if (key == KEY_PASTE) return (key_dispatch.paste != nullptr ? key_dispatch.paste : no_command)();
  if (key == KEY_RESIZE) return adopt_screen_size();
  uint8_t scan = key_scan(key);
  if (key_char(key) != 0) {
    if (scan == SCAN_BACKSPACE) {
      return (key_dispatch.backspace != nullptr ? key_dispatch.backspace : no_command)();
    }
    if (key_dispatch.typed == nullptr) return no_command();
    return key_dispatch.typed(key);
  }
  if (scan < SCAN_F1 || scan > SCAN_LAST_COMMAND) return no_command();
  Command command = key_dispatch.key_table[scan - SCAN_F1];
  (command != nullptr ? command : no_command)();
}

// A resize is not a key: a message shown before it stays until the next one.
static void run_key() {
  KeyCode key = read_key();
  if (key != KEY_RESIZE) clear_message();
  dispatch(key);
}

// Debug and test builds stop at the first command that breaks the text
// model, naming the rule, rather than edit on from a state no command
// expects.
#ifndef KOVRA_CHECK_INVARIANTS
#define KOVRA_CHECK_INVARIANTS 0
#endif

static void check_after_command() {
  if constexpr (KOVRA_CHECK_INVARIANTS) {
    const Result r = check_invariants();
    if (!r.ok) dos_abort(r.message);
  }
}

[[noreturn]] void main_loop_from_key_read() {
  for (;;) {
    check_after_command();
    run_key();
    bring_screen_up_to_date();
  }
}

[[noreturn]] void main_loop() {
  bring_screen_up_to_date();
  main_loop_from_key_read();
}
