// File names as the editor keeps them, reading a file into the current
// buffer, and opening a further buffer.
#pragma once
#include "platform/types.h"

extern const char MSG_INVALID_NAME[];
extern const char MSG_TOO_LARGE[];
extern const char MSG_READ_ERROR[];

// The most a single read asks for: a file that fills it is too large.
constexpr uint16_t LOAD_REQUEST = 65534;

// Removes leading and trailing blanks in place; case and length are kept,
// because host names are case-sensitive and are not cut.
void normalize_name(char* name);
// Whether a name (blanks around it aside) fits a buffer's file_name.
bool file_name_fits(const char* name);
// Copies a name, without its surrounding blanks, into a file_name field.
// The caller has checked file_name_fits.
void copy_file_name(char* field, const char* name);

// Names buffer 0 after the first name of the command line, or NONAME, and
// offers it as the first answer of the file-name prompt. Fails only on a
// name too long for the host.
Result initial_file_name();
// Reads the file named by the current buffer into its text block.
Result load_file();
// What the last successful load found for the user to know (a copy of the
// file's old text left by a save that did not finish), or nullptr. Whoever
// loaded shows it: at start-up in place of the start message.
const char* load_notice();

// Gives the current buffer a new name (already normalised and not empty)
// for its next save; touches no file. Fails when the name's directory does
// not exist. The buffer keeps its text, line-end kind and the stamp of the
// file it last read or wrote, so saving over another file under the new
// name asks first.
Result rename_buffer(const char* name);

// Opens a new buffer for a name, in a free slot with a fresh block or in
// an empty unmodified one, and loads it; it becomes the current buffer.
// On failure the slot is given up and the previous buffer is current again.
Result open_new_buffer(const char* name);
