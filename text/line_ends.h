// Line ends on the disk. In a buffer a line always ends at CR, a CR LF
// pair being one break; a Linux text file ends its lines with LF alone.
// Every way text comes in from a file or goes out to one converts here.
#pragma once
#include "platform/types.h"

// The kind of file a buffer came from, and so the line ends it goes out with.
constexpr uint8_t LINE_ENDS_DOS = 0;    // byte for byte
constexpr uint8_t LINE_ENDS_LINUX = 1;  // LF on the disk, CR LF in the buffer

// True when the bytes hold a CR, which makes the file a DOS file.
bool holds_cr(const uint8_t* bytes, uint32_t length);

struct Converted {
  uint32_t length;  // the text's length after the conversion
  bool fits;        // false: it would pass the limit, and nothing was changed
};

// Coming in from a Linux file: how long the bytes are with each LF as CR LF.
uint32_t lf_to_cr_lf_length(const uint8_t* bytes, uint32_t length);
// Coming in from a Linux file: every LF of text[0, length) becomes CR LF,
// in place, as long as the result stays within limit bytes (the area
// holds at least that many).
Converted lf_to_cr_lf(uint8_t* text, uint32_t length, uint32_t limit);

// Going out to a Linux file: how long the text is with each CR LF as LF.
uint32_t cr_lf_to_lf_length(const uint8_t* text, uint32_t length);
// Copies text from *from on into out, each CR LF pair as one LF, until
// room bytes are put or the text ends; *from moves past what was taken.
// Returns the bytes put.
uint32_t cr_lf_to_lf(const uint8_t* text, uint32_t length, uint32_t* from, uint8_t* out,
                     uint32_t room);

// Where text going out is sent, piece by piece; false stops the sending.
using TextSink = bool (*)(void* context, const uint8_t* bytes, uint32_t count);

// What a buffer of this kind puts on the disk for its text: its length,
// and the sending of it. A DOS buffer's text goes as one piece; a Linux
// buffer's through a fixed area as large as a buffer's text, so also in
// one piece. Sending is safe in a signal handler; false when the sink
// refused a piece.
uint32_t text_out_length(uint8_t line_ends, const uint8_t* text, uint32_t length);
bool send_text_out(uint8_t line_ends, const uint8_t* text, uint32_t length, TextSink sink,
                   void* context);
