// Stepping through the three function-key sets with Alt-F1..Alt-F10, and
// in a kitty terminal with Alt by itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const std::string BARS[3] = {
    " 1Select 2Cut 3Paste 4Find 5Del W 6Udel W 7Del Eol 8Udel Eol 9Del L 10Udel L",
    " 1Select 2Width 3Fill 4Print 5Match 6Chg Case 7Line 8Replace 9Direction 10Rows",
    " 1Help 2Spawn 3Buffer 4Include 5Rename 6Show 7Write 8Backup 9Quit 10Exit",
};

PtyOptions editing(const TempDir& dir, Answers answers) {
  dir.write("notes.txt", "some text\r\n");
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"notes.txt"};
  options.answers = answers;
  return options;
}

TEST(KeySets, AltF1ToAltF10StepTwoZeroOneTwo) {
  TempDir dir;
  PtyTerminal t(editing(dir, Answers::EMULATOR));
  ASSERT_TRUE(t.wait_for_row(24, BARS[2])) << t.screen_text();
  int set = 2;
  for (int f = 1; f <= 10; ++f) {
    t.press_function(f, VTERM_MOD_ALT);
    set = (set + 1) % 3;
    ASSERT_TRUE(t.wait_for_row(24, BARS[set])) << "after Alt-F" << f << "\n" << t.screen_text();
    // The rest of the bar is blank in the normal attribute.
    EXPECT_EQ(t.row_text(24).substr(BARS[set].size()), std::string(80 - BARS[set].size(), ' '));
    EXPECT_FALSE(t.cell(24, static_cast<int>(BARS[set].size())).reverse);
  }
}

TEST(KeySets, KeysWithoutACommandBeepAndUnreportedKeysDoNothing) {
  TempDir dir;
  PtyTerminal t(editing(dir, Answers::EMULATOR));
  ASSERT_TRUE(t.wait_for_row(24, BARS[2])) << t.screen_text();
  auto bells = [&] { return std::count(t.output().begin(), t.output().end(), '\a'); };
  auto before = bells();
  t.press_function(1, VTERM_MOD_SHIFT);
  t.press_function(1, VTERM_MOD_CTRL);
  t.type("a", VTERM_MOD_ALT);
  EXPECT_TRUE(t.wait_until([&] { return bells() == before + 3; })) << bells() - before;
  // F11, F12 and Alt-Up reach no command and do not beep; Right then
  // shows that every key before it has been taken.
  t.press_function(11);
  t.press_function(12);
  t.press(VTERM_KEY_UP, VTERM_MOD_ALT);
  t.press(VTERM_KEY_RIGHT);
  ASSERT_TRUE(t.wait_until([&] { return t.cursor() == std::make_pair(0, 1); }));
  EXPECT_EQ(bells(), before + 3);
  EXPECT_EQ(t.row_text(0).substr(0, 9), "some text");
  EXPECT_EQ(t.row_text(24).substr(0, BARS[2].size()), BARS[2]);
}

// Needs direct keyboard mode in the terminal host (the kitty protocol).
TEST(KeySets, AltAloneStepsInAKittyTerminal) {
  TempDir dir;
  PtyTerminal t(editing(dir, Answers::KITTY));
  ASSERT_TRUE(t.wait_for_text("Press Alt key")) << t.screen_text();
  t.send("\x1b[57443u\x1b[57443;3:3u");  // left Alt pressed and released
  ASSERT_TRUE(t.wait_for_row(24, BARS[0])) << t.screen_text();
  t.send("\x1b[57449u\x1b[57449;1:3u");  // right Alt
  ASSERT_TRUE(t.wait_for_row(24, BARS[1])) << t.screen_text();
  // Alt held, then F1: once for Alt going down, once for Alt-F1.
  t.send("\x1b[57443u\x1b[1;3P\x1b[1;3:3P\x1b[57443;3:3u");
  ASSERT_TRUE(t.wait_for_row(24, BARS[0])) << t.screen_text();
}

}  // namespace
