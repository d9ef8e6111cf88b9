// "Find", "Replace" and "Direction", and the plain byte search they share.
#pragma once
#include "text/text_buffer.h"

// The working values of one Replace: how many occurrences it has replaced
// and the last answer (0 = ask at the next occurrence, 'a' = replace the
// rest without asking).
struct ReplaceState {
  uint16_t replace_count = 0;
  uint8_t replace_answer = 0;
};
extern ReplaceState replace_state;

// An occurrence of the NUL-terminated pattern, starting at candidate
// start, towards the end (forward) or the start (backward) of the text.
// A match must end inside the text.
Found search_forward(const char* pattern, Offset start);
Found search_backward(const char* pattern, Offset start);
// By the current buffer's search direction.
Found search_text(const char* pattern, Offset start);

// Replaces every further occurrence from the cursor towards the end in one
// pass over the text. The cursor ends after the last replacement, or on the
// occurrence that would not fit (then false).
bool replace_rest_forward(const char* old_string, const char* new_string);
// The same towards the start: the cursor ends on the first byte of the last
// replacement. A match may reach into the replacement after it, as one
// occurrence at a time would allow.
bool replace_rest_backward(const char* old_string, const char* new_string);

void show_replace_count();
void find_command();
void replace_command();
void direction_command();
