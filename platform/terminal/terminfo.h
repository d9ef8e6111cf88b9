// What a terminal type's compiled terminfo entry says, read by a small
// reader of our own rather than a curses library.
#pragma once
#include <cstddef>
#include <cstdint>

struct TerminfoFacts {
  bool found = false;                // a readable entry exists
  bool backspace_is_ctrl_h = false;  // kbs is ^H
  int colours = 0;                   // the colors number
  bool scroll_sequences = false;     // indn and rin: scrolls of n lines (CSI n S, CSI n T)
};

// What an entry's bytes (a compiled file's whole content) say; found is
// false when they are not a well-formed entry.
TerminfoFacts parse_terminfo(const uint8_t* bytes, size_t size);
// Everything at once, from one read of the entry.
TerminfoFacts read_terminfo(const char* term);
// Whether the terminal's Backspace key (kbs) sends 08h. False when there
// is no entry.
bool terminfo_backspace_is_ctrl_h(const char* term);
// The number of colours the entry gives; 0 when it gives none; -1 when
// there is no readable entry for the type.
int terminfo_colours(const char* term);
