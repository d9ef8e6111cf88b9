// The text window: one text line per row, tabs expanded, sideways scroll,
// the more-mark, the selection and the end-of-file marker; and laying the
// window over the text.
#include "screen/window.h"

#include "screen/display.h"
#include "screen/output.h"
#include "text/text_buffer.h"

WindowDrawState window_draw;

namespace {

const char END_OF_FILE_MARKER[] = "[End of file]";
constexpr uint8_t GOTO_ROW = 12;

bool row_full() { return window_draw.col >= display.screen_columns; }

void put_more_mark(uint8_t row) {
  screen_offset(row, static_cast<uint8_t>(display.screen_columns - 1));
  put_cell(MORE_MARK, display.inverse_attr);
}

Offset draw_end_of_text(Offset s, uint8_t row) {
  if (window_draw.eof_marker_drawn != 0) {
    clear_to_eol(row, window_draw.col);
    return s;
  }
  window_draw.eof_marker_drawn = 1;
  // The marker is not text: never highlighted.
  window_draw.selection_test = false;
  bool fit = true;
  for (const char* m = END_OF_FILE_MARKER; *m != '\0'; ++m) {
    put_text_cell(static_cast<uint8_t>(*m), 0);
    if (row_full()) {
      if (m[1] != '\0') {
        put_more_mark(row);
        fit = false;
      }
      break;
    }
  }
  window_draw.selection_test = true;
  if (fit) clear_to_eol(row, window_draw.col);
  return edit.text_end;
}

void draw_rows_from(Offset offset, uint8_t first_row) {
  window_draw.eof_marker_drawn = 0;
  for (int row = first_row; row <= display.last_text_row; ++row) {
    offset = draw_text_row(offset, static_cast<uint8_t>(row));
  }
}

}  // namespace

void put_text_cell(uint8_t ch, uint32_t n) {
  if (window_draw.hidden_columns < edit.scroll_columns) {
    ++window_draw.hidden_columns;
    return;
  }
  if (window_draw.selection_test && edit.selection_start < n && n <= edit.selection_end) {
    put_char_inverse(ch);
  } else {
    put_char_normal(ch);
  }
  ++window_draw.col;
}

Offset draw_text_row(Offset s, uint8_t row) {
  window_draw.hidden_columns = 0;
  window_draw.col = 0;
  screen_offset(row, 0);
  const uint8_t* t = text();
  if (display.screen_columns == 0) return next_line(s).offset;
  while (s < edit.text_end) {
    // A run of plain characters that are neither hidden to the left nor
    // selected is copied as it is.
    if (window_draw.hidden_columns >= edit.scroll_columns) {
      Offset limit = edit.text_end - s > display.screen_columns - window_draw.col
                         ? static_cast<Offset>(s + display.screen_columns - window_draw.col)
                         : edit.text_end;
      Offset end = s;
      while (end < limit && t[end] != CR && t[end] != TAB) ++end;
      bool selected = window_draw.selection_test && edit.selection_start < end && s < edit.selection_end;
      if (end > s && !selected) {
        put_chars(t + s, static_cast<uint32_t>(end - s), display.normal_attr);
        window_draw.col = static_cast<uint8_t>(window_draw.col + (end - s));
        s = end;
        if (row_full()) {
          if (s < edit.text_end && t[s] != CR) put_more_mark(row);
          return next_line(s).offset;
        }
        continue;
      }
    }
    uint8_t c = t[s++];
    if (c == CR) {
      if (s < edit.text_end && t[s] == LF) ++s;
      clear_to_eol(row, window_draw.col);
      return s;
    }
    if (c == TAB) {
      do {
        put_text_cell(' ', s);
      } while ((window_draw.hidden_columns + window_draw.col) % TAB_WIDTH != 0 && !row_full());
    } else {
      put_text_cell(c, s);
    }
    if (row_full()) {
      if (s < edit.text_end && t[s] != CR) put_more_mark(row);
      return next_line(s).offset;
    }
  }
  return draw_end_of_text(s, row);
}

uint8_t cursor_column() {
  // Only the count in full is brought into the window.
  const uint32_t absolute = line_column(edit.cursor_offset);
  uint32_t c = absolute > edit.scroll_columns ? absolute - edit.scroll_columns : 0;
  const uint32_t last = display.screen_columns > 0 ? display.screen_columns - 1u : 0u;
  if (c > last) c = last;
  if (c > 0xFF) c = 0xFF;
  const uint8_t column = static_cast<uint8_t>(c);
  edit.cursor_pos = make_pos(cursor_row(), column);
  return column;
}

void draw_window() { draw_rows_from(edit.window_top, 0); }

void draw_from_cursor_line() { draw_rows_from(cursor_line_start(), cursor_row()); }

void draw_cursor_line() {
  window_draw.eof_marker_drawn = 0;
  uint8_t row = cursor_row();
  if (row > display.last_text_row) return;
  Offset next = draw_text_row(cursor_line_start(), row);
  // The last line decides where "[End of file]" stands: on its own row, or
  // on the row below once the line runs past the right edge. Redraw that
  // row too, so the marker moves with the line instead of going stale.
  if (next == edit.text_end && row < display.last_text_row) draw_text_row(next, row + 1);
}

uint8_t clamp_row(uint8_t row) {
  uint8_t last = display.last_text_row;
  // A window of fewer than five rows has no inner band: stay inside it.
  if (last < 4) return row > last ? last : row;
  if (row < 2) return 2;
  if (row > last - 2) return static_cast<uint8_t>(last - 2);
  return row;
}

void end_select_mode() {
  request_redraw(REDRAW_WINDOW);
  edit.selection_start = NO_SELECTION_START;
  edit.selection_end = NO_SELECTION_END;
  edit.select_anchor = 0;
  edit.select_mode = SELECT_OFF;
}

void place_cursor_row(Offset p, uint8_t row) {
  if (row > display.last_text_row) row = display.last_text_row;
  edit.cursor_offset = p;
  Offset start = cursor_line_start();
  uint8_t walked = 0;
  if (p == 0 || start == 0) {
    edit.window_top = 0;
  } else {
    Offset top = start;
    while (walked < row && top != 0) {
      top = prev_line_start(top);
      ++walked;
    }
    edit.window_top = top;
  }
  set_cursor_row(walked);
  edit.wanted_column = cursor_column();
}

void goto_offset(Offset p) {
  edit.cursor_offset = p;
  if (p >= edit.window_top) {
    Offset line = edit.window_top;
    for (int r = 0; r <= display.last_text_row; ++r) {
      Offset n = next_line(line).offset;
      if (n > p) {
        set_cursor_row(static_cast<uint8_t>(r));
        edit.wanted_column = cursor_column();
        return;
      }
      line = n;
    }
  }
  place_cursor_row(p, GOTO_ROW);
  request_redraw(REDRAW_WINDOW);
}
