// Names written outside the screen: every byte shown, none that a
// terminal would act on.
#include <gtest/gtest.h>

#include <string>

#include "prompt/visible_name.h"

namespace {

std::string shown(const std::string& name, uint32_t size = 256) {
  // Filled with a byte other than zero, so the terminator found below must have been written by
  // visible_name(). As size counts that terminator, the returned length has to stay below it.
  std::string out(size, '\xEE');
  uint32_t length = visible_name(name.c_str(), out.data(), size);
  EXPECT_EQ(out[length], '\0');
  return out.substr(0, length);
}

// Bytes that may not pass become a backslash and three octal digits, so 1B is \033. U+009B is
// well-formed UTF-8 but still a control, so both its bytes are escaped.
TEST(VisibleName, ShowsEveryByteAndHidesNoneThatActs) {
  struct Case {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"a plain name", "notes.txt", "notes.txt"},
      {"a path with blanks", "/tmp/my notes/a b.txt", "/tmp/my notes/a b.txt"},
      {"a title sequence", "\x1b]0;owned\x07.txt", "\\033]0;owned\\007.txt"},
      {"a colour sequence", "\x1b[31mred", "\\033[31mred"},
      {"line ends and tabs", "a\nb\rc\td", "a\\012b\\015c\\011d"},
      {"DEL", "a\x7f", "a\\177"},
      {"a backslash doubles, so the form reads back", "a\\033", "a\\\\033"},
      {"UTF-8 letters stay", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a C1 control in UTF-8 (CSI)", "a\xc2\x9b" "2J", "a\\302\\2332J"},
      {"a raw C1 byte", "a\x9b" "2J", "a\\2332J"},
      {"a sequence cut short", "a\xe2\x82", "a\\342\\202"},
      {"an overlong form", "\xc0\xaf", "\\300\\257"},
      {"a surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.name), c.shown) << c.what;
}

// Cut short, it never ends in half an escape or half a character.
TEST(VisibleName, CutShortAtAWholeForm) {
  // Two letters, a four-byte escape and the terminator need 7 bytes. With 5 the whole escape is
  // dropped, not cut.
  EXPECT_EQ(shown("ab\x1b", 5), "ab");
  EXPECT_EQ(shown("ab\x1b", 7), "ab\\033");
  EXPECT_EQ(shown("a\xc3\xa9", 3), "a");
  EXPECT_EQ(shown("anything", 1), "");
}

}  // namespace
