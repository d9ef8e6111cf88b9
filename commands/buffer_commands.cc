// "Buffer", "Show" and "Rename": opening and switching buffers, the table
// of all buffers, and a buffer's new name.
#include "commands/buffer_commands.h"

#include "files/buffers.h"
#include "files/load_file.h"
#include "platform/bios.h"
#include "prompt/prompt_line.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/program_exit.h"
#include "text/text_buffer.h"

namespace {

// The answer of a name prompt, trimmed in place so that the next prompt
// offers it trimmed. Nothing but blanks cancels: the status row comes
// back and the result is nullptr.
const char* typed_name(PromptSpec* spec) {
  prompt_line(spec);
  normalize_name(spec->input);
  if (spec->input[0] != '\0') return spec->input;
  show_status_line();
  return nullptr;
}

// Shows a failure's message; true when there was one.
bool failed(Result result) {
  if (result.ok) return false;
  show_message_kept(result.message);
  return true;
}

// The Show screen. Everything is clipped to the text rows and the row's
// width, so a small screen shows what fits and nothing spills.
const char SHOW_TITLE[] = "\xAE\xAE INFORMATION ABOUT FILE BUFFERS \xAF\xAF";
const char SHOW_HEADING_1[] = "Current   Total        Total    Wrap";
const char SHOW_HEADING_2[] =
    "File name                           Line   Lines   Characters   Width   Modified";
const char SHOW_HEADING_3[] =
    "-----------------------------    -------   -----   ----------   -----   --------";
const char SHOW_PROMPT[] = " Press any key to resume editing.";
constexpr uint8_t SHOW_CURSOR_COLUMN = 33;
constexpr uint8_t FIRST_SLOT_ROW = 8;
constexpr uint8_t NAME_SHOWN = 28;
constexpr uint8_t LINE_COLUMN = 35;
constexpr uint8_t LINES_COLUMN = 43;
constexpr uint8_t CHARACTERS_COLUMN = 56;
constexpr uint8_t WIDTH_COLUMN = 64;
constexpr uint8_t MODIFIED_COLUMN = 77;
constexpr uint8_t NUMBER_CELLS = 5;

bool row_shown(uint8_t row) { return row <= display.last_text_row; }

void put_clipped(uint8_t row, uint8_t col, const char* text, uint16_t most) {
  if (!row_shown(row)) return;
  screen_offset(row, col);
  for (uint16_t i = 0; i < most && text[i] != '\0' && col + i < display.screen_columns; ++i) {
    put_char_normal(static_cast<uint8_t>(text[i]));
  }
}

void put_number_at(uint8_t row, uint8_t col, uint16_t value) {
  if (!row_shown(row) || col + NUMBER_CELLS > display.screen_columns) return;
  screen_offset(row, col);
  put_number(value);
}

void show_buffer_row(int k) {
  const FileBuffer& slot = buffers.slots[k];
  uint8_t row = static_cast<uint8_t>(FIRST_SLOT_ROW + k);
  LineCount lines = count_lines(slot.text_block, slot.text_end, slot.cursor_offset);
  put_clipped(row, 0, slot.file_name, NAME_SHOWN);
  put_number_at(row, LINE_COLUMN, lines.cursor_line);
  put_number_at(row, LINES_COLUMN, lines.total);
  put_number_at(row, CHARACTERS_COLUMN, slot.text_end);
  put_number_at(row, WIDTH_COLUMN, slot.wrap_width);
  put_clipped(row, MODIFIED_COLUMN, buffer_modified(k) ? "Yes" : " No", 3);
}

void show_buffer_rows() {
  for (int k = 0; k < MAX_BUFFERS; ++k) {
    if (buffers.slots[k].text_block != nullptr) show_buffer_row(k);
  }
}

void draw_buffer_table() {
  clear_text_area();
  show_status_line();
  show_message(SHOW_PROMPT);
  cursor_on_message_line(SHOW_CURSOR_COLUMN);
  put_clipped(0, 2, BANNER, MAX_SCREEN_COLUMNS);
  put_clipped(2, 20, SHOW_TITLE, MAX_SCREEN_COLUMNS);
  put_clipped(5, 33, SHOW_HEADING_1, MAX_SCREEN_COLUMNS);
  put_clipped(6, 0, SHOW_HEADING_2, MAX_SCREEN_COLUMNS);
  put_clipped(7, 0, SHOW_HEADING_3, MAX_SCREEN_COLUMNS);
  show_buffer_rows();
}

}  // namespace

void buffer_command() {
  store_edit_state();
  const char* name = typed_name(&filename_prompt);
  if (name == nullptr) return;
  int match = find_matching_slot(name);
  if (match != NO_SLOT) {
    store_edit_state();
    select_slot(match);
  } else if (failed(open_new_buffer(name))) {
    return;  // the previous buffer is current again, its screen untouched
  }
  draw_window();
  show_status_line();
  // A copy of the file's old text left by a save that did not finish.
  if (match == NO_SLOT && load_notice() != nullptr) show_message_kept(load_notice());
}

void show_command() {
  store_edit_state();
  draw_buffer_table();
  // A resize is not a key: the table is laid out again and still waits.
  while (read_key() == KEY_RESIZE) {
    adopt_screen_size();
    draw_buffer_table();
  }
  set_cursor(edit.cursor_pos);
  draw_window();
  show_status_line();
}

void rename_command() {
  const char* name = typed_name(&new_name_prompt);
  if (name == nullptr || failed(rename_buffer(name))) return;
  show_status_line();
}
