// Whether a terminal type shows colours, from its compiled terminfo entry
// (the "colors" number), read without a curses library.
#pragma once

// The number of colours the entry gives; 0 when it gives none; -1 when
// there is no readable entry for the type.
int terminfo_colours(const char* term);
