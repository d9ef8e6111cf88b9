// "Del W", "Udel W", "Del Eol", "Udel Eol", "Del L" and "Udel L".
#include "commands/undelete.h"

#include <cstring>

#include "commands/commands.h"
#include "commands/select_cut_paste.h"
#include "commands/typing.h"
#include "screen/window.h"
#include "text/text_buffer.h"

UndeleteStore word_store;
UndeleteStore eol_store;
UndeleteStore line_store;

namespace {

// Moves the piece at the cursor into the store; an empty piece empties it.
void take_piece(UndeleteStore& store, uint16_t length) {
  store.length = length;
  if (length == 0) return;
  std::memcpy(store.text, text() + edit.cursor_offset, length);
  remove_text(edit.cursor_offset, length);
  keep_cursor_out_of_line_break();
  keep_selection_in_text();
  redraw_selection_after_edit();
}

// Opens room at the cursor and copies the store in; false when full. A
// piece that starts with an LF joins a lone CR before the cursor into one
// line break: the cursor and window then start their line after the LF.
bool put_back(const UndeleteStore& store) {
  if (!make_room(store.length)) {
    report_buffer_full();
    return false;
  }
  std::memcpy(text() + edit.cursor_offset, store.text, store.length);
  keep_cursor_out_of_line_break();
  redraw_selection_after_edit();
  return true;
}

// Lays the window anew with the cursor's line kept near its row.
void relay_window() {
  place_cursor_row(edit.cursor_offset, clamp_row(cursor_row()));
  request_redraw(REDRAW_WINDOW);
}

}  // namespace

uint16_t deletion_length(const uint8_t* text, Offset from, Offset to) {
  uint16_t length = static_cast<uint16_t>(to - from);
  if (length <= UNDELETE_MAX) return length;
  length = UNDELETE_MAX;
  // Cutting between CR and LF would leave a stray LF in the text and could
  // leave the cursor inside a line break.
  if (text[from + length - 1] == CR && text[from + length] == LF) --length;
  return length;
}

void delete_word() {
  Offset from = edit.cursor_offset;
  word_right();
  Offset to = edit.cursor_offset;
  edit.cursor_offset = from;
  uint16_t length = deletion_length(text(), from, to);
  if (length != 0) take_piece(word_store, length);
  edit.wanted_column = cursor_column();
  add_redraw(REDRAW_LINE);
}

void undelete_word() {
  if (word_store.length == 0) return;
  const Offset after = static_cast<Offset>(edit.cursor_offset + word_store.length);
  if (!put_back(word_store)) return;
  edit.cursor_offset = after;
  edit.wanted_column = cursor_column();
  add_redraw(REDRAW_LINE);
}

void delete_to_eol() {
  Offset end = find_line_end(edit.cursor_offset).offset;
  take_piece(eol_store, deletion_length(text(), edit.cursor_offset, end));
  cursor_column();
  add_redraw(REDRAW_LINE);
}

void undelete_to_eol() {
  if (eol_store.length == 0) return;
  if (!put_back(eol_store)) return;
  add_redraw(REDRAW_LINE);
  cursor_column();
}

void delete_line() {
  edit.cursor_offset = cursor_line_start();
  Offset end = next_line(edit.cursor_offset).offset;
  take_piece(line_store, deletion_length(text(), edit.cursor_offset, end));
  relay_window();
}

void undelete_line() {
  if (line_store.length == 0) return;
  cursor_home();
  if (!put_back(line_store)) return;
  relay_window();
}
