// Moving text between the current buffer and other files without saving
// the buffer: a file read in at the cursor, a piece of text written out.
#pragma once
#include "platform/types.h"

extern const char MSG_FILE_NOT_FOUND[];
extern const char MSG_INCLUDE_READ_ERROR[];
extern const char MSG_MARKED_READ_ONLY[];

// How reading a file in ended.
constexpr uint8_t INCLUDE_DONE = 0;       // the whole file is in
constexpr uint8_t INCLUDE_NOT_FOUND = 1;  // it could not be opened: nothing changed
constexpr uint8_t INCLUDE_TOO_LARGE = 2;  // the text took only the blocks before
constexpr uint8_t INCLUDE_READ_ERROR = 3; // reading failed after the blocks before

// Reads the named file (the name as given) in blocks of 2,048 bytes and
// inserts it before the cursor byte for byte, dropping a 1Ah that ends a
// block; a file without a CR in it is a Linux text file and comes in with
// each LF as CR LF. The cursor ends after what went in. A block is taken
// whole or not at all, so a stop never leaves half a CR LF pair.
uint8_t include_file(const char* name);

// Writes text (bytes of a buffer with the given line ends, going out as
// that buffer's do) to the named file: a new file or one written over,
// through the safe way of saving (keeping no backup), or added to the end
// of an existing one. A failure leaves the file as it was.
Result write_text_to(const char* name, uint8_t line_ends, const uint8_t* text, uint32_t length,
                     bool append);
