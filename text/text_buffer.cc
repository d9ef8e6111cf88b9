// The text primitives: every line is found by scanning bytes from a known
// place, and gaps are opened and closed by moving the tail of the text.
#include "text/text_buffer.h"

#include <cstring>

EditState edit;

bool make_room(uint16_t count) {
  // Summed in a wider type: a text of 65,535 bytes plus one must fail,
  // not wrap round to an empty text.
  const uint32_t new_end = static_cast<uint32_t>(edit.text_end) + count;
  if (new_end > MAX_TEXT) return false;
  if (count == 0) return true;
  uint8_t* t = text();
  const Offset from = edit.cursor_offset;
  std::memmove(t + from + count, t + from, static_cast<size_t>(edit.text_end - from));
  edit.text_end = static_cast<Offset>(new_end);
  return true;
}

void remove_text(Offset offset, uint16_t count) {
  const uint32_t tail_start = static_cast<uint32_t>(offset) + count;
  if (tail_start > edit.text_end) return;  // nothing outside the text is touched
  uint8_t* t = text();
  std::memmove(t + offset, t + tail_start, edit.text_end - tail_start);
  edit.text_end = static_cast<Offset>(edit.text_end - count);
}

Offset find_prev_cr(Offset offset) {
  const uint8_t* t = text();
  for (Offset p = offset; p > 0;) {
    --p;
    if (t[p] == CR) return p;
  }
  return 0;
}

Offset skip_line_break(Offset offset) {
  const uint8_t* t = text();
  if (offset < edit.text_end && t[offset] == CR) {
    ++offset;
    if (offset < edit.text_end && t[offset] == LF) ++offset;
  }
  return offset;
}

Offset line_start(Offset offset) {
  if (offset == 0) return 0;
  return skip_line_break(find_prev_cr(offset));
}

Offset cursor_line_start() { return line_start(edit.cursor_offset); }

Offset prev_line_start(Offset offset) { return line_start(find_prev_cr(offset)); }

Found find_line_end(Offset offset) {
  if (offset >= edit.text_end) return {edit.text_end, false};
  const uint8_t* t = text();
  const void* cr = std::memchr(t + offset, CR, static_cast<size_t>(edit.text_end - offset));
  if (cr == nullptr) return {edit.text_end, false};
  return {static_cast<Offset>(static_cast<const uint8_t*>(cr) - t), true};
}

Found next_line(Offset offset) {
  const Found end = find_line_end(offset);
  if (!end.found) return end;
  return {skip_line_break(end.offset), true};
}

uint32_t line_column(Offset offset) {
  const uint8_t* t = text();
  // A line can run to tens of thousands of columns; count them without
  // 8-bit wrap.
  uint32_t absolute = 0;
  for (Offset p = line_start(offset); p < offset; ++p) {
    absolute = t[p] == TAB ? (absolute | (TAB_WIDTH - 1)) + 1 : absolute + 1;
  }
  return absolute;
}

Found parse_number(const char* s) {
  uint32_t value = 0;
  for (; *s != '\0'; ++s) {
    const char ch = *s;
    if (ch == ' ' || ch == '\t') continue;
    if (ch < '0' || ch > '9') return {0, false};
    value = value * 10;
    if (value > 0xFFFF) return {0, false};
    value += static_cast<uint32_t>(ch - '0');
    if (value > 0xFFFF) return {0, false};
  }
  return {static_cast<Offset>(value), true};
}
