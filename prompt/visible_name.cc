#include "prompt/visible_name.h"

#include "platform/utf8.h"

namespace {

// The length of the valid UTF-8 character at p that may be shown as it
// is, or 0 when its first byte must be escaped.
int showable_character(const uint8_t* p) {
  if (p[0] < 0x80) return 0;
  Utf8Char c = utf8_decode(p, 4);  // stops at the terminator, which continues nothing
  bool c1_control = c.code_point <= 0x9F;
  return c.status == Utf8Status::VALID && !c1_control ? static_cast<int>(c.length) : 0;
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
