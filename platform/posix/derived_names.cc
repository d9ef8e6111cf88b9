// Names made from other names that stay within the file system's limit
// on one file part.
#include "platform/dos.h"

namespace {

size_t length_of(const char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool is_continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Bytes in the UTF-8 sequence that lead starts; 1 for anything else.
size_t sequence_length(uint8_t lead) {
  if (lead >= 0xF8) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Moves a cut before part[cut] back to the start of the character it
// would split. Bytes that are not UTF-8 are cut where they stand.
size_t on_character_boundary(const uint8_t* part, size_t cut) {
  size_t start = cut;
  for (int step = 0; step < 3 && start > 0 && is_continuation(part[start]); ++step) --start;
  if (start == cut || is_continuation(part[start])) return cut;
  return start + sequence_length(part[start]) > cut ? start : cut;
}

// 32-bit FNV-1a: short, fixed and spread well enough that names sharing
// their front still end differently.
uint32_t hash_of(const uint8_t* bytes, size_t count) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < count; ++i) {
    hash ^= bytes[i];
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

bool dos_derived_file_part(const char* part, size_t keep, const char* extension, char* out,
                           size_t size) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(part);
  size_t whole = length_of(part);
  if (keep > whole) keep = whole;
  size_t extension_length = length_of(extension);
  size_t limit = HOST_FILE_PART_MAX;
  bool shortened = keep + extension_length > limit;
  size_t front = keep;
  if (shortened) {
    if (extension_length + DERIVED_MARK_WIDTH > limit) return false;
    front = on_character_boundary(bytes, limit - DERIVED_MARK_WIDTH - extension_length);
  }
  size_t total = front + (shortened ? DERIVED_MARK_WIDTH : 0) + extension_length;
  if (total >= size) return false;
  size_t at = 0;
  for (; at < front; ++at) out[at] = part[at];
  if (shortened) {
    const char digits[] = "0123456789abcdef";
    uint32_t hash = hash_of(bytes, whole);
    out[at++] = '~';
    for (int shift = 28; shift >= 0; shift -= 4) out[at++] = digits[(hash >> shift) & 0xF];
  }
  for (size_t i = 0; i <= extension_length; ++i) out[at + i] = extension[i];
  return true;
}
