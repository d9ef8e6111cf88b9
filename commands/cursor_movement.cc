// The cursor keys. They move only the cursor, the window and the column
// fields of the EditState; a move that cannot be made does nothing.
#include "commands/cursor_movement.h"

#include "commands/commands.h"
#include "screen/display.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

bool at_line_end() {
  return edit.cursor_offset >= edit.text_end || text()[edit.cursor_offset] == CR;
}

bool is_separator(uint8_t ch) {
  return ch == TAB || ch == ' ' || ch == ',' || ch == ';' || ch == ':' || ch == '=';
}

bool is_blank(uint8_t ch) { return ch == ' ' || ch == TAB; }

uint8_t last_screen_column() {
  return static_cast<uint8_t>(display.screen_columns > 0 ? display.screen_columns - 1 : 0);
}

// The column a horizontal move leaves becomes the one vertical moves aim at.
void follow_column() { edit.wanted_column = cursor_column(); }

}  // namespace

void step_right() {
  if (at_line_end()) return;
  ++edit.cursor_offset;
  follow_column();
}

void step_left() {
  if (cursor_col() != 0) {
    --edit.cursor_offset;
    cursor_column();
  }
  edit.wanted_column = cursor_col();
}

void keep_column(uint8_t row) {
  const uint8_t wanted = edit.wanted_column;
  const int passes = wanted + edit.scroll_columns;
  edit.cursor_pos = make_pos(row, 0);
  if (passes == 0) return;
  for (int left = passes; left > 0; --left) {
    step_right();
    // With a window scrolled sideways the walk is let past the wanted
    // column while many passes remain.
    if (edit.wanted_column < left) continue;
    const uint8_t c = cursor_col();
    if (c == wanted) break;
    if (c > wanted) {
      step_left();
      break;
    }
  }
  edit.wanted_column = wanted;
}

void cursor_home() {
  edit.cursor_offset = cursor_line_start();
  edit.wanted_column = 0;
  edit.cursor_pos = make_pos(cursor_row(), 0);
}

void cursor_end() {
  edit.cursor_offset = find_line_end(edit.cursor_offset).offset;
  follow_column();
}

void cursor_right() {
  if (cursor_col() != 0) {
    step_right();
    return;
  }
  // A cursor left of the view comes into it in one press.
  while (cursor_col() == 0 && !at_line_end()) step_right();
}

void cursor_left() {
  const uint8_t last = last_screen_column();
  if (cursor_col() != last) {
    step_left();
    return;
  }
  // A cursor at or right of the right edge comes back into the view in one
  // press. Column 0 ends the walk on a screen one column wide.
  do {
    step_left();
  } while (cursor_col() == last && cursor_col() != 0);
}

void cursor_up() {
  const uint8_t row = cursor_row();
  if (row > 0) {
    edit.cursor_offset = prev_line_start(edit.cursor_offset);
    keep_column(static_cast<uint8_t>(row - 1));
    return;
  }
  if (edit.window_top == 0) return;
  edit.window_top = prev_line_start(edit.window_top);
  edit.cursor_offset = prev_line_start(edit.cursor_offset);
  request_redraw(REDRAW_WINDOW);
  keep_column(0);
}

void cursor_down() {
  const uint8_t row = cursor_row();
  if (row < display.last_text_row) {
    const Found next = next_line(edit.cursor_offset);
    if (!next.found) return;
    edit.cursor_offset = next.offset;
    keep_column(static_cast<uint8_t>(row + 1));
    return;
  }
  if (edit.cursor_offset == edit.text_end) return;
  edit.cursor_offset = cursor_line_start();
  const Found next = next_line(edit.cursor_offset);
  request_redraw(REDRAW_WINDOW);
  if (next.found) {
    edit.cursor_offset = next.offset;
    edit.window_top = next_line(edit.window_top).offset;
  }
  keep_column(row);
}

namespace {

// A page is the window less a few rows of overlap.
int page_lines() { return display.last_text_row - 5; }

void page_move(void (*line_move)()) {
  const uint8_t wanted = edit.wanted_column;
  cursor_home();
  for (int i = 0; i < page_lines(); ++i) line_move();
  edit.wanted_column = wanted;
  keep_column(cursor_row());
}

}  // namespace

void page_up() { page_move(cursor_up); }

void page_down() { page_move(cursor_down); }

void top_of_window() {
  cursor_home();
  keep_column(cursor_row());
  for (int moves = cursor_row(); moves > 0; --moves) cursor_up();
}

void bottom_of_window() {
  cursor_home();
  keep_column(cursor_row());
  for (int moves = display.last_text_row - cursor_row(); moves > 0; --moves) cursor_down();
}

void top_of_file() {
  edit.cursor_offset = 0;
  edit.window_top = 0;
  edit.scroll_columns = 0;
  request_redraw(REDRAW_WINDOW);
  edit.cursor_pos = make_pos(0, 0);
  edit.wanted_column = 0;
}

void end_of_file() {
  request_redraw(REDRAW_WINDOW);
  edit.scroll_columns = 0;
  place_cursor_row(edit.text_end, display.last_text_row);
  cursor_home();
}

void word_right() {
  const Offset end = find_line_end(edit.cursor_offset).offset;
  if (edit.cursor_offset == end) return;
  const uint8_t* t = text();
  Offset p = edit.cursor_offset;
  while (p < end && !is_separator(t[p])) ++p;
  if (p < end) {
    // One separator only, then the blanks behind it.
    ++p;
    while (p < end && is_blank(t[p])) ++p;
  }
  edit.cursor_offset = p;
  follow_column();
}

void word_left() {
  const Offset start = cursor_line_start();
  if (edit.cursor_offset == start) return;
  const uint8_t* t = text();
  Offset p = edit.cursor_offset;
  while (p > start && is_separator(t[p - 1])) --p;
  while (p > start && !is_separator(t[p - 1])) --p;
  edit.cursor_offset = p;
  follow_column();
}

void shift_text_left() {
  if (edit.scroll_columns < MAX_SCROLL - 1) {
    edit.scroll_columns = static_cast<uint8_t>(edit.scroll_columns + SCROLL_STEP);
    follow_column();
  }
  request_redraw(REDRAW_WINDOW);
}

void shift_text_right() {
  if (edit.scroll_columns >= SCROLL_STEP) {
    edit.scroll_columns = static_cast<uint8_t>(edit.scroll_columns - SCROLL_STEP);
    follow_column();
  }
  request_redraw(REDRAW_WINDOW);
}
