// A file name as it may be written outside the editor's screen (standard
// error, standard output): every byte shown, none able to act on the
// terminal.
#pragma once
#include "platform/types.h"

// Copies name into out (size bytes, NUL-terminated, cut short if need be)
// with each control byte (00h-1Fh, 7Fh), each C1 control (U+0080-U+009F)
// and each byte that is not part of a valid UTF-8 character written as a
// backslash and three octal digits, and a backslash as two. Safe in a
// signal handler. Returns the length written.
uint32_t visible_name(const char* name, char* out, uint32_t size);
