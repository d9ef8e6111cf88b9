// "Include" and "Write".
#include "commands/include_write.h"

#include "commands/select_cut_paste.h"
#include "commands/typing.h"
#include "files/save_buffer.h"
#include "files/transfer.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "prompt/prompt_line.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

const char NO_FILE_MESSAGE[] = " No file specified.";
const char SELECT_FIRST_MESSAGE[] = " Use Select before using Write.";
const char NOTHING_TO_WRITE_MESSAGE[] = " Nothing to write.";
const char WRITE_CANCELED_MESSAGE[] = " Write canceled.";
const char EXISTS_QUESTION[] =
    " The file already exists.  Append, Overwrite, or Cancel (A, O, or C)?";
constexpr uint8_t EXISTS_COLUMN = 69;
constexpr uint8_t INCLUDED_ROW = 12;

// After a stop the cursor's line stands near the bottom, where what went
// in last is seen above it.
void stop_include(const char* message) {
  keep_cursor_out_of_line_break();
  place_cursor_row(edit.cursor_offset, static_cast<uint8_t>(display.last_text_row - 3));
  show_message_kept(message);
  request_redraw(REDRAW_WINDOW);
}

// What the user answers to an existing file: 'a', 'o' or 'c'. Any other
// key beeps and the question stays.
uint8_t ask_append_overwrite() {
  for (;;) {
    show_message(EXISTS_QUESTION);
    cursor_on_message_line(EXISTS_COLUMN);
    KeyCode key = read_key();
    if (key == KEY_RESIZE) {
      adopt_screen_size();
      continue;
    }
    uint8_t answer = to_lower(key_char(key));
    if (answer == 'a' || answer == 'o' || answer == 'c') return answer;
    beep();
  }
}

// How the named file is to be written: 'n' (a new file), 'a' or 'o'; 0
// when Write ends here, its message shown.
uint8_t way_to_write(const char* name) {
  int handle = -1;
  uint16_t error = dos_open(name, OPEN_READ_WRITE, &handle);
  if (error == DOS_FILE_NOT_FOUND) return 'n';
  if (error == DOS_ACCESS_DENIED) {
    show_message_kept(MSG_MARKED_READ_ONLY);
    return 0;
  }
  if (error != DOS_OK) {
    show_message_kept(MSG_WRITE_ERROR);
    return 0;
  }
  // Only whether it can be written counts: the writing opens it again.
  (void)dos_close(handle);
  // Read-only is the mode alone, whoever runs the editor (root too).
  uint8_t attributes = 0;
  if (dos_get_attributes(name, &attributes) == DOS_OK && (attributes & ATTR_READ_ONLY) != 0) {
    show_message_kept(MSG_MARKED_READ_ONLY);
    return 0;
  }
  uint8_t answer = ask_append_overwrite();
  if (answer == 'c') {
    show_message_kept(WRITE_CANCELED_MESSAGE);
    return 0;
  }
  return answer;
}

}  // namespace

void include_command() {
  prompt_line(&include_prompt);
  const char* name = include_prompt.input;
  if (name[0] == '\0') return show_message_kept(NO_FILE_MESSAGE);
  uint8_t end = include_file(name);
  switch (end) {
    case INCLUDE_NOT_FOUND: return show_message_kept(MSG_FILE_NOT_FOUND);
    case INCLUDE_TOO_LARGE: return stop_include(TOO_LARGE_MESSAGE);
    case INCLUDE_READ_ERROR: return stop_include(MSG_INCLUDE_READ_ERROR);
    default: break;
  }
  keep_cursor_out_of_line_break();
  place_cursor_row(edit.cursor_offset, INCLUDED_ROW);
  show_status_line();
  request_redraw(REDRAW_WINDOW);
}

void write_command() {
  if (edit.select_mode == SELECT_OFF) return show_message_kept(SELECT_FIRST_MESSAGE);
  if (edit.selection_end <= edit.selection_start) return show_message_kept(NOTHING_TO_WRITE_MESSAGE);
  prompt_line(&write_prompt);
  const char* name = write_prompt.input;
  if (name[0] == '\0') return show_message_kept(WRITE_CANCELED_MESSAGE);
  uint8_t way = way_to_write(name);
  if (way == 0) return;
  Result written = write_text_to(name, edit.line_ends, text() + edit.selection_start,
                                 static_cast<uint32_t>(edit.selection_end - edit.selection_start),
                                 way == 'a');
  if (!written.ok) return show_message_kept(written.message);
  show_status_line();
  status.message_shown = 1;
}
