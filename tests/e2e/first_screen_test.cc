// The first screen as a user sees it in a terminal: the file, the status
// row, the key bar of set 2 and the start message.
#include <gtest/gtest.h>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const char SET_2_BAR[] = " 1Help 2Spawn 3Buffer 4Include 5Rename 6Show 7Write 8Backup 9Quit 10Exit";

PtyOptions editing(const TempDir& dir, Answers answers = Answers::EMULATOR) {
  dir.write("notes.txt", "first line\r\nsecond line\r\n");
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"notes.txt"};
  options.answers = answers;
  return options;
}

TEST(FirstScreen, FileStartMessageAndKeyBar) {
  TempDir dir;
  PtyTerminal t(editing(dir));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for_row(24, SET_2_BAR)) << t.screen_text();
  EXPECT_EQ(t.row_text(0).substr(0, 10), "first line");
  EXPECT_EQ(t.row_text(1).substr(0, 11), "second line");
  // A terminal that does not speak the kitty protocol: compatibility mode.
  EXPECT_TRUE(t.wait_for_row(23, " Press Alt-F1 for other editing functions.")) << t.screen_text();
  for (int col = 0; col < 80; ++col) EXPECT_TRUE(t.cell(23, col).reverse) << col;
  // Key numbers in the normal attribute, names inverse, the rest normal.
  EXPECT_FALSE(t.cell(24, 0).reverse);
  EXPECT_FALSE(t.cell(24, 1).reverse);   // 1
  EXPECT_TRUE(t.cell(24, 2).reverse);    // H
  EXPECT_TRUE(t.cell(24, 5).reverse);    // p
  EXPECT_FALSE(t.cell(24, 66).reverse);  // 1 of 10
  EXPECT_FALSE(t.cell(24, 67).reverse);  // 0 of 10
  EXPECT_TRUE(t.cell(24, 68).reverse);   // E of Exit
  EXPECT_TRUE(t.cell(24, 71).reverse);   // t of Exit
  EXPECT_FALSE(t.cell(24, 72).reverse);
  EXPECT_EQ(t.cursor(), std::make_pair(0, 0));
}

// Needs the cursor-movement commands (Right) to have landed only in that
// Right must not change the text; the status row is restored either way.
TEST(FirstScreen, NextKeyRestoresTheStatusRow) {
  TempDir dir;
  PtyTerminal t(editing(dir));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << t.screen_text();
  t.press(VTERM_KEY_RIGHT);
  ASSERT_TRUE(t.wait_for_row(23, " Buffer: notes.txt")) << t.screen_text();
  std::string status = t.row_text(23);
  EXPECT_EQ(status.substr(59, 7), "Forward");
  EXPECT_EQ(status.substr(69, 10), "Insert    ");
  EXPECT_EQ(status.substr(18, 41), std::string(41, ' '));
  for (int col = 0; col < 80; ++col) EXPECT_TRUE(t.cell(23, col).reverse) << col;
  EXPECT_EQ(t.row_text(24).substr(0, sizeof SET_2_BAR - 1), SET_2_BAR);
}

TEST(FirstScreen, NoNameWithoutAFile) {
  TempDir dir;
  PtyOptions options;
  options.dir = dir.path();
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_row(24, SET_2_BAR)) << t.screen_text();
  t.press(VTERM_KEY_RIGHT);
  EXPECT_TRUE(t.wait_for_row(23, " Buffer: NONAME")) << t.screen_text();
}

TEST(FirstScreen, ATerminalThatAnswersNothingStillStarts) {
  TempDir dir;
  PtyTerminal t(editing(dir, Answers::NOTHING));
  EXPECT_TRUE(t.wait_for_row(23, " Press Alt-F1 for other editing functions.")) << t.screen_text();
  EXPECT_EQ(t.row_text(0).substr(0, 10), "first line");
}

// Needs direct keyboard mode in the terminal host (the kitty protocol).
TEST(FirstScreen, AKittyTerminalGivesDirectKeyboardMode) {
  TempDir dir;
  PtyTerminal t(editing(dir, Answers::KITTY));
  ASSERT_TRUE(t.wait_for_row(23, " Press Alt key for other editing functions.")) << t.screen_text();
  EXPECT_GE(t.kitty_queries(), 1);
  // Alt by itself must be reported (8 reports modifier presses); no
  // release events (2), which could outlive the editor and reach the shell.
  EXPECT_EQ(t.kitty_flags() & 8, 8) << t.kitty_flags();
  EXPECT_EQ(t.kitty_flags() & 2, 0) << t.kitty_flags();
}

TEST(FirstScreen, KovraOptionKForcesCompatibilityMode) {
  TempDir dir;
  PtyOptions options = editing(dir, Answers::KITTY);
  options.args = {"/K", "notes.txt"};
  PtyTerminal t(options);
  EXPECT_TRUE(t.wait_for_row(23, " Press Alt-F1 for other editing functions.")) << t.screen_text();
}

}  // namespace
