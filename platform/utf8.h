// UTF-8, decoded one way everywhere: typed keys, pasted text, names shown.
// A well-formed character is a lead byte and its continuation bytes, with
// no overlong form, no surrogate and nothing past U+10FFFF; the range of
// the second byte rules those out, so an ill-formed sequence is told at
// its first wrong byte. Pure and header-only.
#pragma once
#include <cstddef>
#include <cstdint>

// What a byte starts: continuation bytes still to come (0 for ASCII, -1
// for a byte no character starts with) and the code point's bits so far.
struct Utf8Lead {
  int continuation;
  uint32_t bits;
};

constexpr Utf8Lead utf8_lead(uint8_t byte) {
  if (byte < 0x80) return {0, byte};
  if (byte >= 0xC2 && byte <= 0xDF) return {1, byte & 0x1Fu};
  if (byte >= 0xE0 && byte <= 0xEF) return {2, byte & 0x0Fu};
  if (byte >= 0xF0 && byte <= 0xF4) return {3, byte & 0x07u};
  return {-1, 0};
}

// Whether byte may stand at index (1 to 3) of a character that lead starts.
constexpr bool utf8_continues(uint8_t lead, int index, uint8_t byte) {
  uint8_t lo = 0x80, hi = 0xBF;
  if (index == 1) {
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // surrogates
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // past U+10FFFF
  }
  return byte >= lo && byte <= hi;
}

enum class Utf8Status : uint8_t {
  VALID,       // code_point, from the first length bytes
  INCOMPLETE,  // the bytes end inside a character that may yet be well formed
  INVALID,     // the first length bytes (at least 1) start no character
};

struct Utf8Char {
  Utf8Status status;
  size_t length;
  uint32_t code_point;
};

// The character at the start of bytes[0..length), length > 0. Reads no
// byte past the first one that does not belong, so a terminator stops it.
constexpr Utf8Char utf8_decode(const uint8_t* bytes, size_t length) {
  Utf8Lead lead = utf8_lead(bytes[0]);
  if (lead.continuation < 0) return {Utf8Status::INVALID, 1, 0};
  uint32_t code_point = lead.bits;
  for (int i = 1; i <= lead.continuation; ++i) {
    if (static_cast<size_t>(i) >= length) return {Utf8Status::INCOMPLETE, length, 0};
    if (!utf8_continues(bytes[0], i, bytes[i])) return {Utf8Status::INVALID, static_cast<size_t>(i), 0};
    code_point = (code_point << 6) | (bytes[i] & 0x3Fu);
  }
  return {Utf8Status::VALID, static_cast<size_t>(lead.continuation + 1), code_point};
}
