// Typing, line breaks, word wrap, Del, Backspace and Ins.
#include "commands/typing.h"

#include "commands/commands.h"
#include "commands/cursor_movement.h"
#include "commands/select_cut_paste.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

const char BUFFER_FULL_MESSAGE[] = " The file buffer is full.  Unable to insert any more text.";

namespace {

constexpr uint8_t BLANK = 0x20;
// Wrapping needs room for the two bytes of the new line break as well.
constexpr uint16_t LAST_WRAPPABLE_END = MAX_TEXT - 3;

bool at_text_end() { return edit.cursor_offset == edit.text_end; }
bool on_cr() { return !at_text_end() && text()[edit.cursor_offset] == CR; }

// Splits the line after the blank or TAB before the character just
// stored at the cursor, and leaves the cursor after that character on the
// new line. False when the line is not to be wrapped.
bool wrap_line() {
  if (edit.text_end > LAST_WRAPPABLE_END) return false;
  Found point = find_wrap_point(text(), edit.cursor_offset);
  if (!point.found) return false;
  // The typed character moves two bytes up once the line break is in.
  Offset after_typed = static_cast<Offset>(edit.cursor_offset + 3);
  edit.cursor_offset = static_cast<Offset>(point.offset + 1);
  (void)new_line();  // cannot fail: the room was checked above
  edit.cursor_offset = after_typed;
  edit.wanted_column = cursor_column();
  return true;
}

}  // namespace

Found find_wrap_point(const uint8_t* text, Offset typed) {
  for (Offset i = typed; i != 0; --i) {
    uint8_t c = text[i];
    if (c == CR || c == LF) break;
    if (c == BLANK || c == TAB) return {i, true};
  }
  return {0, false};
}

namespace {

bool inside_line_break(Offset at) {
  return at > 0 && at < edit.text_end && text()[at - 1] == CR && text()[at] == LF;
}

}  // namespace

void keep_cursor_out_of_line_break() {
  if (inside_line_break(edit.window_top)) ++edit.window_top;
  if (inside_line_break(edit.cursor_offset)) ++edit.cursor_offset;
}

void report_buffer_full() {
  show_message_kept(BUFFER_FULL_MESSAGE);
}

Result new_line() {
  if (!make_room(2)) return failure(BUFFER_FULL_MESSAGE);
  text()[edit.cursor_offset] = CR;
  text()[edit.cursor_offset + 1] = LF;
  draw_from_cursor_line();
  cursor_home();
  keep_column(cursor_row());
  cursor_down();
  return success();
}

void insert_char(KeyCode key) {
  uint8_t ch = key_char(key);
  if (ch == CR) {
    if (!new_line().ok) report_buffer_full();
    return;
  }
  if (edit.insert_mode == INSERT_OFF && !at_text_end() && !on_cr()) {
    text()[edit.cursor_offset] = ch;
  } else {
    if (!make_room(1)) {
      report_buffer_full();
      return;
    }
    text()[edit.cursor_offset] = ch;
    // Every character counts one column here, a TAB included.
    uint16_t x = static_cast<uint16_t>(cursor_col() + edit.scroll_columns + 1);
    if (x >= edit.wrap_width && wrap_line()) {
      redraw_selection_after_edit();
      return;
    }
  }
  add_redraw(REDRAW_LINE);
  redraw_selection_after_edit();
  step_right();
  // An LF typed after a lone CR joins it: the line that began after the
  // CR now begins after the LF, at the window's top too.
  keep_cursor_out_of_line_break();
}

void delete_char() {
  if (at_text_end()) return;
  Offset at = edit.cursor_offset;
  uint8_t c = text()[at];
  // A CR takes the LF of its line break with it.
  bool pair = c == CR && at + 1 < edit.text_end && text()[at + 1] == LF;
  remove_text(at, pair ? 2 : 1);
  keep_cursor_out_of_line_break();
  keep_selection_in_text();
  redraw_selection_after_edit();
  if (c != CR) {
    add_redraw(REDRAW_LINE);
    return;
  }
  draw_from_cursor_line();
  edit.wanted_column = cursor_col();
}

void backspace() {
  if (edit.cursor_offset == 0) return;
  if (cursor_col() != 0) {
    step_left();
  } else {
    // At the left edge: join with the line above, at its end.
    cursor_up();
    cursor_end();
  }
  delete_char();
}

void toggle_insert_mode() {
  edit.insert_mode = static_cast<uint8_t>(~edit.insert_mode);
  show_mode_indicators();
}
