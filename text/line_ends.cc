// The two line-end conversions between a buffer and a Linux text file.
#include "text/line_ends.h"

#include "text/text_buffer.h"

namespace {

// A buffer's whole text converted fits here, as a text only gets shorter.
uint8_t out_area[TEXT_BLOCK_SIZE];

bool is_pair(const uint8_t* text, uint32_t length, uint32_t i) {
  return text[i] == CR && i + 1 < length && text[i + 1] == LF;
}

}  // namespace

bool holds_cr(const uint8_t* bytes, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (bytes[i] == CR) return true;
  }
  return false;
}

uint32_t lf_to_cr_lf_length(const uint8_t* bytes, uint32_t length) {
  uint32_t grown = length;
  for (uint32_t i = 0; i < length; ++i) grown += bytes[i] == LF;
  return grown;
}

Converted lf_to_cr_lf(uint8_t* text, uint32_t length, uint32_t limit) {
  uint32_t grown = lf_to_cr_lf_length(text, length);
  if (grown > limit) return {grown, false};
  // From the end backwards, so that no byte is overwritten before it moves.
  uint32_t to = grown;
  for (uint32_t i = length; i > 0 && to != i;) {
    uint8_t byte = text[--i];
    text[--to] = byte;
    if (byte == LF) text[--to] = CR;
  }
  return {grown, true};
}

uint32_t cr_lf_to_lf_length(const uint8_t* text, uint32_t length) {
  uint32_t pairs = 0;
  for (uint32_t i = 0; i < length; ++i) pairs += is_pair(text, length, i);
  return length - pairs;
}

uint32_t cr_lf_to_lf(const uint8_t* text, uint32_t length, uint32_t* from, uint8_t* out,
                     uint32_t room) {
  uint32_t i = *from;
  uint32_t put = 0;
  while (i < length && put < room) {
    if (is_pair(text, length, i)) ++i;  // the CR of a pair goes; its LF stays
    out[put++] = text[i++];
  }
  *from = i;
  return put;
}

uint32_t text_out_length(uint8_t line_ends, const uint8_t* text, uint32_t length) {
  return line_ends == LINE_ENDS_LINUX ? cr_lf_to_lf_length(text, length) : length;
}

bool send_text_out(uint8_t line_ends, const uint8_t* text, uint32_t length, TextSink sink,
                   void* context) {
  if (length == 0) return true;
  if (line_ends != LINE_ENDS_LINUX) return sink(context, text, length);
  uint32_t from = 0;
  while (from < length) {
    uint32_t put = cr_lf_to_lf(text, length, &from, out_area, sizeof out_area);
    if (!sink(context, out_area, put)) return false;
  }
  return true;
}
