// Saving a buffer. The platform makes the file safely (a scratch file
// renamed over the old one, or a guarded rewrite in place); this side
// decides what is written and turns the step that failed into its message.
#include "files/save_buffer.h"

#include "files/buffers.h"
#include "files/kept_copy.h"
#include "platform/dos.h"
#include "screen/output.h"
#include "text/line_ends.h"
#include "text/settings.h"
#include "text/text_buffer.h"

const char MSG_READ_ONLY[] = " File is marked read only, Use Rename or Quit.";
const char MSG_WRITE_ERROR[] = " An error ocurred while writing the file.";
const char MSG_DISK_FULL[] = " Unable to write modified file.  The disk is full.";
const char MSG_BACKUP_ERROR[] = " Disk error while writing backup file.";
const char MSG_RENAME_ERROR[] = " An error ocurred while renaming the scratch file.";

const FileSteps SAVE_STEPS = {dos_save_write, dos_save_commit};
const FileSteps APPEND_STEPS = {dos_append_write, dos_append_commit};

namespace {

const uint8_t eof_mark_byte[1] = {EOF_MARK};

const char* message_for(uint8_t step) {
  switch (step) {
    case SAVE_READ_ONLY: return MSG_READ_ONLY;
    case SAVE_DISK_FULL: return MSG_DISK_FULL;
    case SAVE_BACKUP_FAILED: return MSG_BACKUP_ERROR;
    case SAVE_RENAME_FAILED: return MSG_RENAME_ERROR;
    case SAVE_OLD_TEXT_KEPT: return kept_copy_failure_message();
    default: return MSG_WRITE_ERROR;
  }
}

struct Sending {
  FileSteps steps;
  uint8_t step;
};

bool send_piece(void* context, const uint8_t* bytes, uint32_t count) {
  Sending* sending = static_cast<Sending*>(context);
  sending->step = sending->steps.write(bytes, count);
  return sending->step == SAVE_OK;
}

}  // namespace

uint8_t send_and_commit(FileSteps steps, uint8_t line_ends, const uint8_t* text, uint32_t length,
                        bool eof_mark) {
  Sending sending{steps, SAVE_OK};
  send_text_out(line_ends, text, length, send_piece, &sending);
  if (sending.step == SAVE_OK && eof_mark) sending.step = steps.write(eof_mark_byte, 1);
  if (sending.step == SAVE_OK) sending.step = steps.commit();
  return sending.step;
}

Result save_buffer(int slot) {
  const FileBuffer& buffer = buffers.slots[slot];
  uint32_t length = buffer.text_end;
  // /E ends a non-empty text with 1Ah, unless the text already fills the
  // largest size a buffer can load back.
  bool mark = startup_state.write_eof_mark != 0 && length > 0 && length < MAX_TEXT;
  uint32_t size = text_out_length(buffer.line_ends, buffer.text_block, length) + (mark ? 1 : 0);
  uint8_t step = dos_save_begin(buffer.file_name, startup_state.make_backups != 0, size);
  if (step == SAVE_OK) {
    step = send_and_commit(SAVE_STEPS, buffer.line_ends, buffer.text_block, length, mark);
  }
  if (step == SAVE_OK) return success();
  beep();
  return failure(message_for(step));
}

Result close_file(int handle) {
  return dos_close(handle) == DOS_OK ? success() : failure(MSG_WRITE_ERROR);
}
