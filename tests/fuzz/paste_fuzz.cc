// Arbitrary bytes through the paste collector, in pieces. The first byte
// picks the capacity, the second the piece length. Checked: nothing is
// written past the capacity, the length counts every byte of the text
// whether it fitted or not, the stored text is the start of the full
// text, the pieces change nothing, the collector stops right after the
// first end marker, and every CR in the text begins a CR LF line end.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/shared/paste.h"

namespace {

constexpr uint8_t END_MARKER[] = {0x1B, '[', '2', '0', '1', '~'};

void check(bool ok) {
  if (!ok) abort();
}

struct Outcome {
  uint32_t length;
  bool done_before_end;  // done without paste_end
  size_t used;
};

// Feeds the bytes in pieces of `piece` bytes (each in a copy of its own
// size, so a read past a piece is caught), then ends the paste.
Outcome collect(const uint8_t* data, size_t size, size_t piece, uint8_t* text, uint32_t capacity) {
  PasteCollector paste;
  paste_begin(paste, text, capacity);
  size_t used = 0;
  while (used < size && !paste.done) {
    size_t n = size - used < piece ? size - used : piece;
    uint8_t* bytes = static_cast<uint8_t*>(malloc(n));
    memcpy(bytes, data + used, n);
    size_t took = paste_take(paste, bytes, n);
    free(bytes);
    check(took <= n);
    check(took == n || paste.done);
    used += took;
  }
  Outcome out{0, paste.done, used};
  paste_end(paste);
  check(paste.done);
  out.length = paste.length;
  return out;
}

// Where the first end marker ends, or size + 1 when there is none.
size_t marker_end(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + sizeof END_MARKER <= size; ++i)
    if (memcmp(data + i, END_MARKER, sizeof END_MARKER) == 0) return i + sizeof END_MARKER;
  return size + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t capacity = data[0];
  size_t piece = 1 + data[1] % 16;
  data += 2;
  size -= 2;

  // Each byte gives at most a CR LF pair; a cut-off sequence one more.
  uint32_t room = static_cast<uint32_t>(2 * size + 2);
  uint8_t* full = static_cast<uint8_t*>(malloc(room));
  Outcome whole = collect(data, size, size ? size : 1, full, room);
  check(whole.length <= room);

  // Exactly the capacity, so a write past it is caught.
  uint8_t* text = static_cast<uint8_t*>(malloc(capacity));
  Outcome pieces = collect(data, size, piece, text, capacity);
  check(pieces.length == whole.length);
  check(pieces.done_before_end == whole.done_before_end && pieces.used == whole.used);
  uint32_t kept = whole.length < capacity ? whole.length : capacity;
  check(memcmp(text, full, kept) == 0);

  size_t end = marker_end(data, size);
  check(whole.done_before_end == (end <= size));
  check(whole.used == (end <= size ? end : size));

  // A lone LF is a character (a glyph) in the text; a CR always ends a line.
  for (uint32_t i = 0; i < whole.length; ++i)
    if (full[i] == '\r') check(i + 1 < whole.length && full[i + 1] == '\n');
  free(text);
  free(full);
  return 0;
}
