#include "prompt/visible_name.h"

namespace {

// The length of the valid UTF-8 character at p that may be shown as it
// is, or 0 when its first byte must be escaped.
int showable_character(const uint8_t* p) {
  uint8_t first = p[0];
  int length;
  uint32_t code, least;
  if (first >= 0xC2 && first < 0xE0) {
    length = 2, code = first & 0x1Fu, least = 0x80;
  } else if (first >= 0xE0 && first < 0xF0) {
    length = 3, code = first & 0x0Fu, least = 0x800;
  } else if (first >= 0xF0 && first < 0xF5) {
    length = 4, code = first & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;  // also stops at the terminator
    code = (code << 6) | (p[i] & 0x3Fu);
  }
  bool valid = code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
  bool c1_control = code <= 0x9F;
  return valid && !c1_control ? length : 0;
}

struct Out {
  char* area;
  uint32_t size;
  uint32_t at;
  // Puts the bytes whole or not at all, so nothing is cut in the middle.
  bool put(const char* bytes, uint32_t count) {
    if (at + count >= size) return false;
    for (uint32_t i = 0; i < count; ++i) area[at++] = bytes[i];
    return true;
  }
};

bool put_escaped(Out& out, uint8_t byte) {
  char escaped[4] = {'\\', static_cast<char>('0' + (byte >> 6)),
                     static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
  return out.put(escaped, 4);
}

}  // namespace

uint32_t visible_name(const char* name, char* out_area, uint32_t size) {
  if (size == 0) return 0;
  Out out{out_area, size, 0};
  const auto* p = reinterpret_cast<const uint8_t*>(name);
  while (*p != 0) {
    uint8_t byte = *p;
    bool ok;
    if (byte == '\\') {
      ok = out.put("\\\\", 2);
      ++p;
    } else if (byte >= 0x20 && byte < 0x7F) {
      ok = out.put(reinterpret_cast<const char*>(p), 1);
      ++p;
    } else if (int length = byte >= 0x80 ? showable_character(p) : 0; length > 0) {
      ok = out.put(reinterpret_cast<const char*>(p), static_cast<uint32_t>(length));
      p += length;
    } else {
      ok = put_escaped(out, byte);
      ++p;
    }
    if (!ok) break;
  }
  out_area[out.at] = 0;
  return out.at;
}
