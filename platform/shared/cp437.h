// The PC character set: each byte's glyph, and back from Unicode.
#pragma once
#include <cstdint>

// The Unicode code point shown for a CP437 byte (control positions show
// their pictures, so no byte ever reaches the terminal as a control).
uint32_t cp437_to_unicode(uint8_t byte);
// Writes the UTF-8 form of a byte's glyph; returns its length (1 to 3).
int cp437_to_utf8(uint8_t byte, char* out);
// The CP437 byte for a code point, or -1 when the set has none.
int unicode_to_cp437(uint32_t code_point);
