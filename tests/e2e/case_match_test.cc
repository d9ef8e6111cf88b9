// Chg Case and Match as a new user tries them in a terminal: a word turned
// to capitals and saved, and a brace matched across 200 lines and back.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const int STATUS = 23, BAR = 24;
const char SET_1_BAR[] = " 1Select 2Width 3Fill 4Print 5Match 6Chg Case";
const char SET_2_BAR[] = " 1Help 2Spawn 3Buffer 4Include 5Rename";

std::string block_of_lines(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += "  line " + std::to_string(n) + "\n";
  return text;
}

TEST(CaseMatch, UpperCaseASelectionThenMatchABraceAcross200Lines) {
  TempDir dir;
  const std::string body = "{\n" + block_of_lines(200) + "}\n";
  dir.write("code.txt", "hello world\n" + body);
  PtyTerminal t(open_in(dir, {"code.txt"}));
  ASSERT_TRUE(t.wait_for_row(BAR, SET_2_BAR)) << where(t);
  t.press_function(1, VTERM_MOD_ALT);
  t.press_function(1, VTERM_MOD_ALT);  // set 2 -> 0 -> 1
  ASSERT_TRUE(t.wait_for_row(BAR, SET_1_BAR)) << where(t);

  t.press_function(1);  // Select
  for (int i = 0; i < 5; ++i) t.press(VTERM_KEY_RIGHT);
  t.press_function(6);  // Chg Case
  ASSERT_TRUE(wait_for_screen(t, {STATUS, 55},
                              {{STATUS, " Change to Uppercase, Lowercase, or Cancel (U, L or C)?"}}))
      << where(t);
  t.type("u");
  ASSERT_TRUE(wait_for_screen(t, {0, 5}, {{0, "HELLO world "}, {STATUS, " Buffer: code.txt"}}))
      << where(t);
  EXPECT_FALSE(t.cell(0, 0).reverse);  // select mode has ended

  t.press(VTERM_KEY_DOWN);
  t.press(VTERM_KEY_HOME);  // on the {
  t.press_function(5);      // Match: the } is far below, so it comes to row 12
  ASSERT_TRUE(wait_for_screen(t, {12, 0}, {{11, "  line 200 "}, {12, "} "}})) << where(t);
  t.press_function(5);  // and back to the {, with the window at the top of the text
  ASSERT_TRUE(wait_for_screen(t, {1, 0}, {{0, "HELLO world "}, {1, "{ "}, {2, "  line 1 "}}))
      << where(t);

  t.press_function(1, VTERM_MOD_ALT);  // back to set 2, where F10 is Exit
  ASSERT_TRUE(t.wait_for_row(BAR, SET_2_BAR)) << where(t);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("code.txt"), "HELLO world\n" + body);
}

}  // namespace
