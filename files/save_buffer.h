// Saving a buffer to the file it names.
#pragma once
#include "platform/types.h"

extern const char MSG_READ_ONLY[];
extern const char MSG_WRITE_ERROR[];
extern const char MSG_DISK_FULL[];
extern const char MSG_BACKUP_ERROR[];
extern const char MSG_RENAME_ERROR[];

// The steps of writing a file once it is begun (dos_save_begin or
// dos_append_begin): each returns SAVE_OK or the step that failed.
struct FileSteps {
  uint8_t (*write)(const void* area, uint32_t count);
  uint8_t (*commit)();
};
extern const FileSteps SAVE_STEPS;
extern const FileSteps APPEND_STEPS;
// Sends a text with a buffer's line ends (and a final 1Ah when asked)
// through the steps of a file already begun, then commits it. SAVE_OK, or
// the step that failed, the platform having put the file back.
uint8_t send_and_commit(FileSteps steps, uint8_t line_ends, const uint8_t* text, uint32_t length,
                        bool eof_mark);

// Writes the text of the slot's record (for the current slot the caller
// has stored the EditState first). On failure it has beeped once; the
// caller shows the message. The saved fingerprint is the caller's to set.
Result save_buffer(int slot);
// Closes a file handle; fails with the write-error message.
Result close_file(int handle);
