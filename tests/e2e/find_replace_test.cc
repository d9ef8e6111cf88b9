// Find and Replace as a new user tries them in a terminal: a word found
// forward and back, then three of five occurrences replaced one by one and
// the rest all at once, with the count, and the file saved.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const int STATUS = 23;

void next_key_set(PtyTerminal& t) { t.press_function(1, VTERM_MOD_ALT); }

TEST(FindReplace, FindBothWaysThenReplaceWithEachAnswer) {
  TempDir dir;
  dir.write("words.txt", "cat dog cat\r\ncat bird cat\r\ncat\r\n");
  PtyTerminal t(open_in(dir, {"words.txt"}));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  next_key_set(t);  // Select ... Find
  t.press_function(4);
  ASSERT_TRUE(t.wait_for_text(" Forward Find:")) << where(t);
  t.type("bird\r");
  ASSERT_TRUE(wait_for_screen(t, {1, 4}, {{1, "cat bird cat"}})) << where(t);
  next_key_set(t);  // ... Replace, Direction
  t.press_function(9);
  ASSERT_TRUE(t.wait_for_text("Reverse")) << where(t);
  next_key_set(t);
  next_key_set(t);  // round to Find again
  t.press_function(4);
  ASSERT_TRUE(t.wait_for_text(" Reverse Find:")) << where(t);
  t.press(VTERM_KEY_DOWN);  // an empty field in place of the default
  t.type("cat\r");
  ASSERT_TRUE(wait_for_screen(t, {1, 0}, {{1, "cat bird cat"}})) << where(t);
  next_key_set(t);
  t.press_function(9);  // Forward again
  t.press(VTERM_KEY_PAGEUP, VTERM_MOD_CTRL);  // to the top
  t.press_function(8);
  ASSERT_TRUE(t.wait_for_text(" Old string:")) << where(t);
  t.type("\r");  // the last Find's "cat" is the default
  ASSERT_TRUE(t.wait_for_text(" New string:")) << where(t);
  t.type("cow\r");
  ASSERT_TRUE(t.wait_for_text(" Replace?  Yes, Skip, All, or Cancel (Y, S, A, or C)?")) << where(t);
  t.type("y");
  // The next occurrence is asked about at once.
  ASSERT_TRUE(wait_for_screen(t, {0, 8}, {{0, "cow dog cat"}})) << where(t);
  t.type("s");
  t.type("Y");
  ASSERT_TRUE(wait_for_screen(t, {1, 9}, {{0, "cow dog cat"}, {1, "cow bird cat"}})) << where(t);
  t.type("x");  // not an answer: the question stays
  t.type("a");
  ASSERT_TRUE(t.wait_for_text("    4 occurrence(s) replaced.")) << where(t);
  ASSERT_TRUE(wait_for_screen(t, {2, 3}, {{0, "cow dog cat"}, {1, "cow bird cow"}, {2, "cow"}}))
      << where(t);
  EXPECT_TRUE(t.cell(STATUS, 5).reverse);
  next_key_set(t);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("words.txt"), "cow dog cat\r\ncow bird cow\r\ncow\r\n");
}

}  // namespace
