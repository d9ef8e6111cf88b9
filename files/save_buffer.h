// Saving a buffer to the file it names, and the walk over the buffers that
// the Exit and Backup commands share.
#pragma once
#include "platform/types.h"

extern const char MSG_READ_ONLY[];
extern const char MSG_WRITE_ERROR[];
extern const char MSG_DISK_FULL[];
extern const char MSG_BACKUP_ERROR[];
extern const char MSG_RENAME_ERROR[];

// Writes the text of the slot's record (for the current slot the caller
// has stored the EditState first). On failure it has beeped once; the
// caller shows the message. The saved fingerprint is the caller's to set.
Result save_buffer(int slot);
// Closes a file handle; fails with the write-error message.
Result close_file(int handle);

// Offers every buffer for saving, starting with the current one, and
// writes those the user wants. Fails when a save failed (its message is
// shown) or the user answered Esc (no message).
Result save_all_buffers();
