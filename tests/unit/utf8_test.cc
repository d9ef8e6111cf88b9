// The one UTF-8 decoder: where a character ends, and where an ill-formed
// sequence is cut.
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace {

// For a sequence that is not valid, length says how many bytes belong to the bad part, so the
// caller knows where to go on. E2 94 followed by "(" gives 2 and leaves the "(" to be read by
// itself, while E0 9F gives 1, as 9F cannot follow E0. INCOMPLETE means that the bytes so far are
// good but more are needed.
TEST(Utf8, DecodesOneCharacterOrSaysWhereItGoesWrong) {
  struct Case {
    const char* name;
    std::string bytes;
    Utf8Status status;
    size_t length;
    uint32_t code_point;
  } cases[] = {
      {"ASCII", "a", Utf8Status::VALID, 1, 'a'},
      {"two bytes", "\xc3\xa9z", Utf8Status::VALID, 2, 0xE9},
      {"three bytes", "\xe2\x94\x80", Utf8Status::VALID, 3, 0x2500},
      {"four bytes", "\xf0\x9f\x98\x80", Utf8Status::VALID, 4, 0x1F600},
      {"the last code point", "\xf4\x8f\xbf\xbf", Utf8Status::VALID, 4, 0x10FFFF},
      {"a stray continuation", "\x80", Utf8Status::INVALID, 1, 0},
      {"C0 and C1 only start overlong forms", "\xc1\xbf", Utf8Status::INVALID, 1, 0},
      {"overlong three bytes", "\xe0\x9f\xbf", Utf8Status::INVALID, 1, 0},
      {"a surrogate", "\xed\xa0\x80", Utf8Status::INVALID, 1, 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", Utf8Status::INVALID, 1, 0},
      {"F5 starts nothing", "\xf5\x80\x80\x80", Utf8Status::INVALID, 1, 0},
      {"wrong third byte", "\xe2\x94(", Utf8Status::INVALID, 2, 0},
      {"a terminator stops it", std::string("\xe2\x94\0", 3), Utf8Status::INVALID, 2, 0},
      {"cut short", "\xf0\x9f\x98", Utf8Status::INCOMPLETE, 3, 0},
  };
  for (const Case& c : cases) {
    // The size comes from the std::string, so the case built with an explicit length of 3 passes
    // its zero byte to the decoder too.
    Utf8Char got = utf8_decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.length, c.length) << c.name;
    EXPECT_EQ(got.code_point, c.code_point) << c.name;
  }
}

}  // namespace
