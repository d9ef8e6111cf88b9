// Exit, Quit and Backup: securing the buffers and leaving the editor.
#include "commands/exit_commands.h"

#include "files/buffers.h"
#include "files/save_buffer.h"
#include "platform/bios.h"
#include "platform/key_codes.h"
#include "prompt/prompt_line.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "text/program_exit.h"
#include "text/text_buffer.h"

namespace {

const char UNMODIFIED_QUESTION[] = " File has NOT been modified, save anyway (Y or N)?";
constexpr uint8_t UNMODIFIED_COLUMN = 50;
const char QUIT_QUESTION[] = " File changes will not be saved, continue quitting (Y or N)?";
constexpr uint8_t QUIT_COLUMN = 60;
const char CHANGED_QUESTION[] =
    " File was changed on disk since it was read, save anyway (Y or N)?";
constexpr uint8_t CHANGED_COLUMN = 66;
const char WRITE_QUESTION[] = " Write buffer ";
const char WRITE_QUESTION_END[] = " (Y or N)?";
constexpr uint8_t WRITE_NAME_COLUMN = 15;
constexpr uint8_t WRITE_NAME_SHOWN = 50;

// Writes text from the output position in the message line's attribute,
// stopping at the row's last column; returns the column after it.
uint8_t put_inverse_text(uint8_t column, const char* text, uint8_t most) {
  uint8_t columns = screen_width();
  for (uint8_t i = 0; i < most && text[i] != 0; ++i, ++column) {
    if (column < columns) put_char_inverse(static_cast<uint8_t>(text[i]));
  }
  return column;
}

void show_write_question(int k) {
  show_message(WRITE_QUESTION);
  uint8_t columns = screen_width();
  if (columns > WRITE_NAME_COLUMN) screen_offset(status_row(), WRITE_NAME_COLUMN);
  uint8_t column = put_inverse_text(WRITE_NAME_COLUMN, buffers.slots[k].file_name,
                                    WRITE_NAME_SHOWN);
  column = put_inverse_text(column, WRITE_QUESTION_END, sizeof(WRITE_QUESTION_END));
  cursor_on_message_line(column);
}

// " Write buffer NAME (Y or N)?": only Y or N answer it; any other key
// beeps and asks again.
bool wants_buffer_written(int k) {
  for (;;) {
    show_write_question(k);
    KeyCode key = read_key();
    if (key == KEY_RESIZE) {
      adopt_screen_size();
      continue;
    }
    uint8_t answer = to_lower(key_char(key));
    set_cursor(edit.cursor_pos);
    show_status_line();
    if (answer == 'y') return true;
    if (answer == 'n') return false;
    beep();
  }
}

// The file under the buffer's name is still the one last read or written
// there: the same file, and for a regular file the same size and time. A
// file that has gone since loses nothing when it is written again.
bool same_file_on_disk(const FileBuffer& buffer) {
  FileStamp now;
  if (dos_file_stamp(buffer.file_name, &now) != DOS_OK) return true;
  const FileStamp& then = buffer.disk_stamp;
  if (then.kind == FILE_NONE || then.kind != now.kind) return false;
  if (then.device != now.device || then.inode != now.inode) return false;
  if (now.kind != FILE_REGULAR) return true;
  return then.size == now.size && then.modified_seconds == now.modified_seconds &&
         then.modified_nanoseconds == now.modified_nanoseconds;
}

// Before a buffer is written over a file another program changed: Y
// writes, N and Esc cancel the whole command.
bool may_write_over(int k) {
  if (same_file_on_disk(buffers.slots[k])) return true;
  return ask_yes_no(CHANGED_QUESTION, CHANGED_COLUMN) == 'y';
}

Result save_slot(int k) {
  if (!may_write_over(k)) return failure(nullptr);
  Result saved = save_buffer(k);
  if (!saved.ok) {
    show_message_kept(saved.message);
    return saved;
  }
  FileBuffer& slot = buffers.slots[k];
  Fingerprint now = text_fingerprint(k);
  slot.fingerprint_sum = now.sum;
  slot.fingerprint_mix = now.mix;
  // A stamp that cannot be taken is left as no file, so the next save asks
  // before writing rather than trusting a file it cannot see.
  (void)dos_file_stamp(slot.file_name, &slot.disk_stamp);
  return success();
}

Result backup_buffers() {
  store_edit_state();
  Result saved = save_all_buffers();
  const FileBuffer& current = buffers.slots[buffers.current_slot];
  edit.fingerprint_sum = current.fingerprint_sum;
  edit.fingerprint_mix = current.fingerprint_mix;
  edit.disk_stamp = current.disk_stamp;
  return saved;
}

}  // namespace

Result save_all_buffers() {
  int k = buffers.current_slot;
  bool write = true;
  if (!buffer_modified(k)) {
    beep();
    uint8_t answer = ask_yes_no(UNMODIFIED_QUESTION, UNMODIFIED_COLUMN);
    if (answer == CHAR_ESC) return failure(nullptr);
    write = answer == 'y';
  }
  for (int counter = MAX_BUFFERS; counter > 0; --counter) {
    if (counter < MAX_BUFFERS) {
      k = next_slot(k);
      write = buffer_modified(k) && wants_buffer_written(k);
    }
    if (write) {
      Result saved = save_slot(k);
      if (!saved.ok) return saved;
    }
  }
  status.message_shown = 1;
  return success();
}

// A failed save has shown its own message; there is nothing more to do.
void backup_command() { (void)backup_buffers(); }

void exit_command() {
  if (backup_buffers().ok) exit_program();
}

void quit_command() {
  store_edit_state();
  int k = buffers.current_slot;
  for (int i = 0; i < MAX_BUFFERS; ++i, k = next_slot(k)) {
    if (!buffer_modified(k)) continue;
    beep();
    if (ask_yes_no(QUIT_QUESTION, QUIT_COLUMN) == 'y') exit_program();
    return;
  }
  exit_program();
}
