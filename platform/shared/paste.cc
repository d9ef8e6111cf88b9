#include "platform/shared/paste.h"

#include "platform/shared/cp437.h"

namespace {

constexpr uint8_t END_MARKER[] = {0x1B, '[', '2', '0', '1', '~'};
constexpr int END_MARKER_LENGTH = 6;

void store(PasteCollector& p, uint8_t byte) {
  if (p.length < p.capacity) p.text[p.length] = byte;
  if (p.length < UINT32_MAX) ++p.length;
}

void store_character(PasteCollector& p, uint32_t code_point) {
  if (code_point == '\n') {
    if (!p.after_cr) {
      store(p, '\r');
      store(p, '\n');
    }
    p.after_cr = false;
    return;
  }
  p.after_cr = false;
  if (code_point == '\r') {
    store(p, '\r');
    store(p, '\n');
    p.after_cr = true;  // an LF right after belongs to this line end
    return;
  }
  int byte = code_point < 0x80 ? static_cast<int>(code_point) : unicode_to_cp437(code_point);
  store(p, byte < 0 ? '?' : static_cast<uint8_t>(byte));
}

// A UTF-8 sequence cut short counts as one character the set lacks.
void drop_partial(PasteCollector& p) {
  if (p.continuation_left == 0) return;
  p.continuation_left = 0;
  store_character(p, '?');
}

void decode(PasteCollector& p, uint8_t byte) {
  if (byte >= 0x80 && byte < 0xC0) {
    if (p.continuation_left == 0) {
      store_character(p, '?');
      return;
    }
    p.code_point = (p.code_point << 6) | (byte & 0x3F);
    if (--p.continuation_left == 0) {
      bool valid = p.code_point >= p.minimum && p.code_point <= 0x10FFFF &&
                   !(p.code_point >= 0xD800 && p.code_point <= 0xDFFF);
      store_character(p, valid ? p.code_point : '?');
    }
    return;
  }
  drop_partial(p);
  if (byte < 0x80) {
    store_character(p, byte);
  } else if (byte >= 0xC2 && byte < 0xE0) {
    p.code_point = byte & 0x1F, p.continuation_left = 1, p.minimum = 0x80;
  } else if (byte >= 0xE0 && byte < 0xF0) {
    p.code_point = byte & 0x0F, p.continuation_left = 2, p.minimum = 0x800;
  } else if (byte >= 0xF0 && byte < 0xF5) {
    p.code_point = byte & 0x07, p.continuation_left = 3, p.minimum = 0x10000;
  } else {
    store_character(p, '?');
  }
}

}  // namespace

void paste_begin(PasteCollector& paste, uint8_t* text, uint32_t capacity) {
  paste = PasteCollector{};
  paste.text = text;
  paste.capacity = capacity;
}

size_t paste_take(PasteCollector& p, const uint8_t* bytes, size_t length) {
  size_t used = 0;
  while (used < length && !p.done) {
    uint8_t byte = bytes[used++];
    if (byte == END_MARKER[p.marker_matched]) {
      if (++p.marker_matched == END_MARKER_LENGTH) {
        p.marker_matched = 0;
        paste_end(p);
      }
      continue;
    }
    // A false start of the marker was text after all.
    for (int i = 0; i < p.marker_matched; ++i) decode(p, END_MARKER[i]);
    p.marker_matched = 0;
    if (byte == END_MARKER[0]) {
      p.marker_matched = 1;
      continue;
    }
    decode(p, byte);
  }
  return used;
}

void paste_end(PasteCollector& p) {
  for (int i = 0; i < p.marker_matched; ++i) decode(p, END_MARKER[i]);
  p.marker_matched = 0;
  drop_partial(p);
  p.done = true;
}
