// "Select", "Cut" and "Paste".
#include "commands/select_cut_paste.h"

#include <cstring>

#include "commands/commands.h"
#include "commands/paste_buffer.h"
#include "commands/typing.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

// Tracks a selected range in `edit` and moves its bytes between the text and one shared buffer.
// Select marks an empty range at the cursor, Cut copies the range out and removes it, and Paste
// copies the buffer in at the cursor. Cut pulls the offsets back inside the text before it takes a
// length from them, and both commands read the cursor's row before moving it, so that the new
// position can be placed on that row.
PasteBuffer paste;

const char TOO_LARGE_MESSAGE[] = " The file is too large to insert this text.";

namespace {

const char SELECTION_STARTED_MESSAGE[] = " Selection started.";
const char SELECT_FIRST_MESSAGE[] = " Use Select before using Cut.";
const char NOTHING_TO_CUT_MESSAGE[] = " Nothing to cut.";
const char NOTHING_TO_PASTE_MESSAGE[] = " Nothing to paste. Use Select to select a range of text.";

Offset at_most_text_end(Offset offset) { return offset > edit.text_end ? edit.text_end : offset; }

}  // namespace

void keep_selection_in_text() {
  if (edit.select_mode == SELECT_OFF) return;
  edit.select_anchor = at_most_text_end(edit.select_anchor);
  edit.selection_start = at_most_text_end(edit.selection_start);
  edit.selection_end = at_most_text_end(edit.selection_end);
}

void redraw_selection_after_edit() {
  if (edit.select_mode != SELECT_OFF) add_redraw(REDRAW_WINDOW);
}

void toggle_select() {
  if (edit.select_mode != SELECT_OFF) {
    end_select_mode();
    return;
  }
  // Anchor, start and end all equal the cursor, so a selection begins empty.
  edit.selection_start = edit.cursor_offset;
  edit.selection_end = edit.cursor_offset;
  edit.select_anchor = edit.cursor_offset;
  edit.select_mode = SELECT_ON;
  show_message_kept(SELECTION_STARTED_MESSAGE);
}

void cut_command() {
  if (edit.select_mode == SELECT_OFF) {
    show_message_kept(SELECT_FIRST_MESSAGE);
    return;
  }
  // Text removed since the selection was taken may have left its end (or
  // all of it) past the text; only bytes of the text are cut.
  keep_selection_in_text();
  Offset start = edit.selection_start;
  // With text_end at 100 and a range of 90 to 120, the clamp above makes the end 100 and count 10.
  uint16_t count = static_cast<uint16_t>(edit.selection_end - start);
  // Stored before the zero test, so cutting an empty range also empties the paste buffer.
  paste.paste_length = count;
  if (count == 0) {
    show_message_kept(NOTHING_TO_CUT_MESSAGE);
    return;
  }
  // The copy comes first, because remove_text takes these bytes out of the text.
  std::memcpy(paste.block, text() + start, count);
  remove_text(start, count);
  uint8_t row = clamp_row(cursor_row());
  edit.cursor_offset = start;
  keep_cursor_out_of_line_break();
  place_cursor_row(edit.cursor_offset, row);
  // Select mode is still on here, so this toggle ends it.
  toggle_select();
}

void paste_command() {
  uint16_t count = paste.paste_length;
  if (count == 0) {
    show_message_kept(NOTHING_TO_PASTE_MESSAGE);
    return;
  }
  if (!make_room(count)) {
    show_message_kept(TOO_LARGE_MESSAGE);
    return;
  }
  // paste_length is left as it is, so the same text can be pasted again.
  std::memcpy(text() + edit.cursor_offset, paste.block, count);
  uint8_t row = clamp_row(cursor_row());
  edit.cursor_offset = static_cast<Offset>(edit.cursor_offset + count);
  keep_cursor_out_of_line_break();
  place_cursor_row(edit.cursor_offset, row);
  request_redraw(REDRAW_WINDOW);
}
