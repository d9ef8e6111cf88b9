// In a terminal that speaks the kitty keyboard protocol (the test
// terminal answers its queries), keys arrive as CSI u sequences with
// event types, and direct keyboard mode gives Alt alone, Ctrl-Up and
// Ctrl-Down. Needs direct keyboard mode in the terminal host and the
// cursor-movement and typing commands of the core.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

std::string forty_lines() {
  std::string text;
  for (int n = 1; n <= 40; ++n) {
    if (n > 1) text += "\r\n";
    text += "line " + std::to_string(n);
  }
  return text;
}

struct KittyCase {
  const char* name;
  const char* bytes;
  int row, col;      // where the cursor must end
  const char* row0;  // what row 0 must start with
};

class KittyKeys : public ::testing::TestWithParam<KittyCase> {};

TEST_P(KittyKeys, ReachTheirCommand) {
  const KittyCase& c = GetParam();
  TempDir dir;
  dir.write("lines.txt", forty_lines());
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"lines.txt"};
  options.answers = Answers::KITTY;
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("Press Alt key")) << t.screen_text();
  t.send(c.bytes);
  EXPECT_TRUE(t.wait_until([&] {
    return t.cursor() == std::make_pair(c.row, c.col) &&
           t.row_text(0).compare(0, strlen(c.row0), c.row0) == 0;
  })) << c.name
      << "\n"
      << t.screen_text() << "\ncursor " << t.cursor().first << "," << t.cursor().second;
}

const KittyCase CASES[] = {
    {"Ctrl-Down", "\x1b[57442;5u\x1b[1;5B\x1b[1;5:3B\x1b[57442;1:3u", 22, 0, "line 1"},
    {"Ctrl-Up", "\x1b[1;5B\x1b[1;5:3B\x1b[B\x1b[1;5A\x1b[1;5:3A", 0, 0, "line 2"},
    {"Alt-2 still goes to the bottom", "\x1b[50;3u\x1b[50;3:3u", 22, 0, "line 1"},
    {"a typed letter, press and release", "\x1b[120;;120u\x1b[120;1:3u", 0, 1, "xline 1"},
    {"a repeated letter", "\x1b[120;;120u\x1b[120;1:2;120u\x1b[120;1:3u", 0, 2, "xxline 1"},
    {"Shift-a with text", "\x1b[57441;2u\x1b[97;2;65u\x1b[97;2:3u\x1b[57441;1:3u", 0, 1, "Aline 1"},
    {"Enter", "\x1b[13u\x1b[13;1:3u", 1, 0, ""},
    {"Right repeated", "\x1b[C\x1b[1;1:2C\x1b[1;1:2C\x1b[1;1:3C", 0, 3, "line 1"},
    {"keypad Down", "\x1b[57420u\x1b[57420;1:3u", 1, 0, "line 1"},
};

INSTANTIATE_TEST_SUITE_P(Kitty, KittyKeys, ::testing::ValuesIn(CASES), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
