// Typing into the text: insertion and overstrike, line breaks and word
// wrap, the two single-character erasers, and the buffer-full report.
#pragma once
#include "platform/types.h"
#include "text/text_buffer.h"

extern const char BUFFER_FULL_MESSAGE[];

// Inserts CR LF at the cursor and moves the cursor to the start of the new
// line; fails, with nothing changed, when the text has no room for it.
Result new_line();
// Shows the buffer-full message; also used by the undelete commands.
void report_buffer_full();

// After text at the cursor was removed or inserted, a lone CR before the
// cursor and an LF after it may have become one CR LF line break: the
// cursor and the window top, each where it stood between them, then move
// past the LF to the start of their line, which keeps its row.
void keep_cursor_out_of_line_break();

// Where word wrap splits the line when a character was just stored at
// `typed`: the offset of the blank or TAB at or before it on the same line,
// or found = false when the line has none (or the search reaches offset 0).
Found find_wrap_point(const uint8_t* text, Offset typed);

// The typing keys.
void insert_char(KeyCode key);
void backspace();
void delete_char();
void toggle_insert_mode();
