// Collects the text of a bracketed paste: the bytes up to ESC [ 201 ~,
// UTF-8 turned into CP437 ('?' where the set has no character), every
// line end (CR, LF or CR LF) made CR LF. A pure piece, fed as the bytes
// arrive; a paste may come in any number of pieces.
#pragma once
#include <cstddef>
#include <cstdint>

struct PasteCollector {
  uint8_t* text = nullptr;  // capacity bytes, given once
  uint32_t capacity = 0;
  uint32_t length = 0;      // may pass capacity: the text is then too long to use
  bool done = false;        // the end marker has been seen
  // Decoding state between pieces.
  uint32_t code_point = 0;
  int continuation_left = 0;  // UTF-8 bytes still expected
  int continuation_seen = 0;  // of the character being decoded
  uint8_t lead = 0;           // its first byte
  bool after_cr = false;
  int marker_matched = 0;     // bytes of ESC [ 201 ~ seen so far
};

void paste_begin(PasteCollector& paste, uint8_t* text, uint32_t capacity);
// Takes bytes of the paste; returns how many it used (it stops after the
// end marker, which leaves done set).
size_t paste_take(PasteCollector& paste, const uint8_t* bytes, size_t length);
// Ends a paste whose end marker never came (the terminal went quiet).
void paste_end(PasteCollector& paste);
