#include "platform/shared/paste.h"

#include "platform/shared/cp437.h"
#include "platform/utf8.h"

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
  // The note glyph is byte 0Dh, which the text reads as a line end: it
  // has no place there as a character.
  if (byte == '\r') byte = -1;
  store(p, byte < 0 ? '?' : static_cast<uint8_t>(byte));
}

// A UTF-8 sequence cut short counts as one character the set lacks.
void drop_partial(PasteCollector& p) {
  if (p.continuation_left == 0) return;
  p.continuation_left = 0;
  store_character(p, '?');
}

// Each ill-formed part of the UTF-8 (cut at its first wrong byte) is one
// character the set lacks.
void decode(PasteCollector& p, uint8_t byte) {
  if (p.continuation_left > 0) {
    int index = p.continuation_seen + 1;
    if (utf8_continues(p.lead, index, byte)) {
      p.code_point = (p.code_point << 6) | (byte & 0x3Fu);
      p.continuation_seen = index;
      if (--p.continuation_left == 0) store_character(p, p.code_point);
      return;
    }
    drop_partial(p);  // and the byte starts afresh
  }
  Utf8Lead lead = utf8_lead(byte);
  if (lead.continuation <= 0) {
    store_character(p, lead.continuation == 0 ? byte : '?');
    return;
  }
  p.lead = byte;
  p.code_point = lead.bits;
  p.continuation_left = lead.continuation;
  p.continuation_seen = 0;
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
