// Editing as a new user tries it in a terminal: typing with word wrap
// (also on the last row, where the window scrolls), a selection across
// lines cut and pasted and saved, and paging through a long file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const int LAST_TEXT_ROW = 22, STATUS = 23, BAR = 24;
const char SET_0_BAR[] = " 1Select 2Cut 3Paste 4Find 5Del W";
const char SET_2_BAR[] = " 1Help 2Spawn 3Buffer 4Include 5Rename";

// "line 001" ... with `digits` digits, each line ended by CR LF, the
// last one too when `final_break`.
std::string numbered_lines(int count, int digits, bool final_break = true) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    char line[32];
    snprintf(line, sizeof line, "line %0*d", digits, n);
    text += line;
    if (n < count || final_break) text += "\r\n";
  }
  return text;
}

std::string line_label(int n, int digits) {
  char line[32];
  snprintf(line, sizeof line, "line %0*d", digits, n);
  return line;
}

// ---- Word wrap ----------------------------------------------------------

TEST(Editing, TypingWrapsAtTheWidthAndSavesTheLineBreaks) {
  TempDir dir;
  PtyTerminal t(open_in(dir, {"/W20", "/D", "wrap.txt"}));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  // A new file with /D: its breaks are CR LF. "foxe" reaches column 19:
  // the word goes down with the cursor. The blank after "the" reaches it
  // too: the line breaks after that blank.
  // The last line has no line break: the end marker follows it.
  t.type("the quick brown foxes jump over the lazy dog");
  ASSERT_TRUE(wait_for_screen(t, {2, 8},
                              {{0, "the quick brown " + std::string(64, ' ')},
                               {1, "foxes jump over the " + std::string(60, ' ')},
                               {2, "lazy dog[End of file] "}}))
      << where(t);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("wrap.txt"), "the quick brown \r\nfoxes jump over the \r\nlazy dog");
}

TEST(Editing, WrapOnTheLastRowScrollsTheWindow) {
  TempDir dir;
  dir.write("long.txt", numbered_lines(30, 2));
  PtyTerminal t(open_in(dir, {"/W20", "long.txt"}));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  t.press(VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL);  // to the empty line at the end, on the last row
  ASSERT_TRUE(wait_for_screen(
      t, {LAST_TEXT_ROW, 0},
      {{0, "line 09 "}, {LAST_TEXT_ROW - 1, "line 30 "}, {LAST_TEXT_ROW, "[End of file]"}}))
      << where(t);
  t.type("the quick brown foxes");
  ASSERT_TRUE(wait_for_screen(t, {LAST_TEXT_ROW, 5},
                              {{0, "line 10 "},
                               {LAST_TEXT_ROW - 2, "line 30 "},
                               {LAST_TEXT_ROW - 1, "the quick brown " + std::string(64, ' ')},
                               {LAST_TEXT_ROW, "foxes[End of file] "}}))
      << where(t);
  // The rows below the window are untouched by the scroll.
  EXPECT_TRUE(starts_with(t.row_text(BAR), SET_2_BAR)) << where(t);
  EXPECT_TRUE(t.cell(STATUS, 0).reverse);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("long.txt"), numbered_lines(30, 2) + "the quick brown \r\nfoxes");
}

// ---- Select, Cut and Paste ------------------------------------------------

// Whether the first `count` cells of a row are drawn inverse.
bool inverse_run(const PtyTerminal& t, int row, int count, bool inverse) {
  for (int col = 0; col < count; ++col)
    if (t.cell(row, col).reverse != inverse) return false;
  return true;
}

TEST(Editing, ASelectionAcrossLinesIsCutPastedAndSaved) {
  TempDir dir;
  dir.write("words.txt", "alpha\r\nbravo\r\ncharlie\r\ndelta\r\n");
  PtyTerminal t(open_in(dir, {"words.txt"}));
  ASSERT_TRUE(t.wait_for_row(BAR, SET_2_BAR)) << where(t);
  t.press_function(1, VTERM_MOD_ALT);  // set 2 -> set 0
  ASSERT_TRUE(t.wait_for_row(BAR, SET_0_BAR)) << where(t);

  t.press(VTERM_KEY_DOWN);
  t.press_function(1);  // Select at the start of "bravo"
  ASSERT_TRUE(t.wait_for_row(STATUS, " Selection started.")) << where(t);
  t.press(VTERM_KEY_DOWN);
  t.press(VTERM_KEY_DOWN);  // to the start of "delta"
  // The selection runs to the cursor: "bravo" and "charlie" (a line
  // break takes no cell), not "delta".
  ASSERT_TRUE(t.wait_until([&] {
    return screen_shows(t, {3, 0}, {}) && inverse_run(t, 0, 5, false) &&
           inverse_run(t, 1, 5, true) && inverse_run(t, 2, 7, true) && inverse_run(t, 3, 5, false);
  })) << where(t);
  EXPECT_FALSE(t.cell(1, 5).reverse);

  t.press_function(2);  // Cut
  ASSERT_TRUE(t.wait_until([&] {
    return screen_shows(t, {1, 0}, {{0, "alpha "}, {1, "delta "}, {2, "[End of file]"}}) &&
           inverse_run(t, 1, 6, false);
  })) << where(t);

  t.press(VTERM_KEY_DOWN);  // to the end of the text, on row 2
  t.press_function(3);      // Paste: the two lines with their line breaks
  // The cursor ends after the pasted text, still on row 2: the window
  // moves down by the two lines.
  ASSERT_TRUE(t.wait_until([&] {
    return screen_shows(t, {2, 0}, {{0, "bravo "}, {1, "charlie "}, {2, "[End of file]"}}) &&
           inverse_run(t, 1, 8, false);
  })) << where(t);
  t.press(VTERM_KEY_PAGEUP, VTERM_MOD_CTRL);
  ASSERT_TRUE(
      wait_for_screen(t, {0, 0}, {{0, "alpha "}, {1, "delta "}, {2, "bravo "}, {3, "charlie "}}))
      << where(t);

  t.press_function(1, VTERM_MOD_ALT);  // set 0 -> 1
  t.press_function(1, VTERM_MOD_ALT);  // set 1 -> 2
  ASSERT_TRUE(t.wait_for_row(BAR, SET_2_BAR)) << where(t);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("words.txt"), "alpha\r\ndelta\r\nbravo\r\ncharlie\r\n");
}

// ---- Paging -----------------------------------------------------------------

// PgDn moves last_text_row - 5 = 17 lines: down to the last row first,
// then scrolling, and stops on the empty line after the last line break.
TEST(Editing, PgDnWalksThroughALongFile) {
  TempDir dir;
  dir.write("long.txt", numbered_lines(300, 3));
  PtyTerminal t(open_in(dir, {"long.txt"}));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  const int empty_last_line = 301;
  for (int page = 1; page <= 18; ++page) {
    int line = std::min(1 + 17 * page, empty_last_line);
    int top = std::max(1, line - LAST_TEXT_ROW);
    int row = line - top;
    t.press(VTERM_KEY_PAGEDOWN);
    auto shown = [&](int n) {
      return n < empty_last_line ? line_label(n, 3) + " " : "[End of file]";
    };
    ASSERT_TRUE(wait_for_screen(
        t, {row, 0},
        {{0, shown(top)}, {row, shown(line)}, {LAST_TEXT_ROW, shown(top + LAST_TEXT_ROW)}}))
        << "after PgDn " << page << "\n"
        << where(t);
  }
  // One more does nothing; PgUp then goes back 17 lines, to row 5.
  t.press(VTERM_KEY_PAGEDOWN);
  t.press(VTERM_KEY_PAGEUP);
  ASSERT_TRUE(wait_for_screen(
      t, {5, 0}, {{0, "line 279 "}, {5, "line 284 "}, {LAST_TEXT_ROW, "[End of file]"}}))
      << where(t);
}

// ---- Go to line --------------------------------------------------------------

const char SET_1_BAR[] = " 1Select 2Width 3Fill 4Print 5Match 6Chg Case 7Line";
const char GO_TO_LINE[] = " Go to line number:";

// From the start, two steps round to set 1, then Line (F7): its prompt.
bool open_line_prompt(PtyTerminal& t) {
  if (!t.wait_for_row(BAR, SET_2_BAR)) return false;
  t.press_function(1, VTERM_MOD_ALT);
  t.press_function(1, VTERM_MOD_ALT);
  if (!t.wait_for_row(BAR, SET_1_BAR)) return false;
  t.press_function(7);
  return wait_for_screen(t, {STATUS, 20}, {{STATUS, GO_TO_LINE}});
}

// "Line" (F7 of set 1) through the real prompt: typed, edited, kept over
// a resize, recalled as the next default, and filled by a paste (its
// first line only).
TEST(Editing, LineGoesToTheNumberTypedOrPasted) {
  TempDir dir;
  dir.write("long.txt", numbered_lines(300, 3));
  PtyTerminal t(open_in(dir, {"long.txt"}));
  ASSERT_TRUE(open_line_prompt(t)) << where(t);
  t.type("1509");
  t.press(VTERM_KEY_BACKSPACE);
  ASSERT_TRUE(t.wait_for_row(STATUS, std::string(GO_TO_LINE) + " 150 ")) << where(t);
  t.resize(30, 80);  // the prompt and its field stay on the new status row
  ASSERT_TRUE(
      wait_for_screen(t, {28, 23}, {{28, std::string(GO_TO_LINE) + " 150 "}, {29, SET_1_BAR}}))
      << where(t);
  t.press(VTERM_KEY_ENTER);
  // Line 150 is far below the window: it is laid anew with the line on row 12.
  ASSERT_TRUE(
      wait_for_screen(t, {12, 0}, {{0, "line 138 "}, {12, "line 150 "}, {28, " Buffer: long.txt"}}))
      << where(t);

  t.press_function(7);  // the last answer is the default, the cursor on its first digit
  ASSERT_TRUE(wait_for_screen(t, {28, 20}, {{28, std::string(GO_TO_LINE) + " 150 "}})) << where(t);
  t.press(VTERM_KEY_DEL);
  t.press(VTERM_KEY_DEL);
  t.press(VTERM_KEY_DEL);
  t.send("\x1b[200~2 0\rnot this\x1b[201~");
  ASSERT_TRUE(t.wait_for_row(28, std::string(GO_TO_LINE) + " 2 0 ")) << where(t);
  t.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(wait_for_screen(t, {12, 0}, {{0, "line 008 "}, {12, "line 020 "}})) << where(t);
  EXPECT_EQ(dir.read("long.txt"), numbered_lines(300, 3));
}

// A paste longer than the editor keeps (300,000 characters): the prompt
// takes what fits its field, and the text refuses it whole.
TEST(Editing, AHugePasteFillsThePromptAndIsRefusedByTheText) {
  TempDir dir;
  dir.write("long.txt", numbered_lines(30, 3));
  PtyTerminal t(open_in(dir, {"long.txt"}));
  ASSERT_TRUE(open_line_prompt(t)) << where(t);
  const std::string huge(300000, '7');
  t.send("\x1b[200~" + huge + "\x1b[201~");
  ASSERT_TRUE(t.wait_for_row(STATUS, std::string(GO_TO_LINE) + " 7777777777")) << where(t);
  for (int i = 0; i < 10; ++i) t.press(VTERM_KEY_BACKSPACE);
  t.press(VTERM_KEY_ENTER);  // empty: the prompt answers nothing
  ASSERT_TRUE(t.wait_for_row(BAR, SET_1_BAR)) << where(t);
  t.send("\x1b[200~" + huge + "\x1b[201~");
  ASSERT_TRUE(t.wait_for_row(STATUS, " The file is too large to insert this text.")) << where(t);
  EXPECT_EQ(t.row_text(0).substr(0, 9), "line 001 ");
  EXPECT_EQ(dir.read("long.txt"), numbered_lines(30, 3));
}

struct EndOfFileCase {
  const char* name;
  bool final_break;
  const char* last_row;  // what the last text row shows, with the cursor at its start
  const char* top_row;
};

class CtrlPgDn : public ::testing::TestWithParam<EndOfFileCase> {};

TEST_P(CtrlPgDn, GoesToTheLastLineAndCtrlPgUpBack) {
  const EndOfFileCase& c = GetParam();
  TempDir dir;
  dir.write("long.txt", numbered_lines(300, 3, c.final_break));
  PtyTerminal t(open_in(dir, {"long.txt"}));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  t.press(VTERM_KEY_RIGHT);  // away from column 0: the end of file goes to the line's start
  t.press(VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL);
  ASSERT_TRUE(wait_for_screen(t, {LAST_TEXT_ROW, 0}, {{0, c.top_row}, {LAST_TEXT_ROW, c.last_row}}))
      << where(t);
  t.press(VTERM_KEY_PAGEUP, VTERM_MOD_CTRL);
  ASSERT_TRUE(wait_for_screen(t, {0, 0}, {{0, "line 001 "}, {LAST_TEXT_ROW, "line 023 "}}))
      << where(t);
}

const EndOfFileCase END_CASES[] = {
    {"EndsWithALineBreak", true, "[End of file]", "line 279"},
    {"LastLineUnterminated", false, "line 300", "line 278"},
};

INSTANTIATE_TEST_SUITE_P(EndOfFile, CtrlPgDn, ::testing::ValuesIn(END_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
