// The rules of the text model, checked from the text itself.
#include "screen/invariants.h"

#include "screen/display.h"
#include "text/text_buffer.h"

namespace {

// Offset 0 has no byte before it and text_end has none at it, so both are turned away before the
// reads.
bool between_cr_and_lf(Offset o) {
  return o > 0 && o < edit.text_end && edit.text_block[o - 1] == CR && edit.text_block[o] == LF;
}

// The start of the line that holds o: just past the nearest line break
// at or before it (CR LF, or a CR alone).
Offset model_line_start(Offset o) {
  const uint8_t* t = edit.text_block;
  Offset p = o;
  while (p > 0 && t[p - 1] != CR) --p;
  if (p == 0) return 0;
  // With a, b, CR, LF, c at offsets 0 to 4, the walk from 4 stops at 3 and this step gives 4. From
  // 3 it also gives 4, past o.
  if (p < edit.text_end && t[p] == LF) ++p;
  return p;
}

uint32_t model_screen_column(Offset cursor) {
  const uint8_t* t = edit.text_block;
  uint32_t absolute = 0;
  for (Offset o = model_line_start(cursor); o < cursor; ++o) {
    // A tab goes to the next multiple of TAB_WIDTH, which must be a power of two for this mask:
    // with a width of 8, column 3 becomes 7 + 1 = 8.
    absolute = t[o] == TAB ? (absolute | (TAB_WIDTH - 1)) + 1 : absolute + 1;
  }
  // Clamped in the same way as cursor_column, or a correct cursor far along a long line would fail
  // the comparison.
  uint32_t column = absolute > edit.scroll_columns ? absolute - edit.scroll_columns : 0;
  const uint32_t last = display.screen_columns > 0 ? display.screen_columns - 1u : 0u;
  if (column > last) column = last;
  return column > 0xFF ? 0xFF : column;
}

Result check_offsets() {
  if (edit.text_block == nullptr) return failure("the buffer has no text block");
  if (edit.cursor_offset > edit.text_end) return failure("the cursor is beyond the text");
  if (edit.window_top > edit.cursor_offset) return failure("window_top is past the cursor");
  if (between_cr_and_lf(edit.cursor_offset)) return failure("the cursor stands between a CR and its LF");
  if (between_cr_and_lf(edit.window_top)) return failure("window_top stands between a CR and its LF");
  if (model_line_start(edit.window_top) != edit.window_top) return failure("window_top is not a line start");
  return success();
}

Result check_cursor_pos() {
  uint32_t breaks = 0;
  // Counting only the CR makes CR LF one break, like a lone CR.
  for (Offset o = edit.window_top; o < edit.cursor_offset; ++o) breaks += edit.text_block[o] == CR;
  if (breaks != cursor_row()) return failure("the cursor row is not the number of line breaks above it");
  if (cursor_row() > display.last_text_row) return failure("the cursor row is below the window");
  if (model_screen_column(edit.cursor_offset) != cursor_col()) {
    return failure("the cursor column is not the column of the cursor in its line");
  }
  return success();
}

Result check_selection() {
  if (edit.scroll_columns % SCROLL_STEP != 0 || edit.scroll_columns > MAX_SCROLL) {
    return failure("scroll_columns is not a scroll step from 0 to the largest scroll");
  }
  if (edit.select_mode == 0) {
    // Off means the start lies past the end, so the highlight test in put_text_cell can match no
    // cell; equal ends pass only in select mode.
    if (edit.selection_start <= edit.selection_end) return failure("a selection is marked with select mode off");
    return success();
  }
  if (edit.selection_start > edit.selection_end) return failure("the selection ends before it starts");
  if (edit.selection_end > edit.text_end) return failure("the selection runs beyond the text");
  if (edit.select_anchor > edit.text_end) return failure("the select anchor is beyond the text");
  return success();
}

}  // namespace

Result check_invariants() {
  // Must come first: it proves that the cursor and window_top lie within the text, which
  // check_cursor_pos then walks.
  Result r = check_offsets();
  if (r.ok) r = check_cursor_pos();
  if (r.ok) r = check_selection();
  return r;
}
