// Saving a buffer to the file it names.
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
