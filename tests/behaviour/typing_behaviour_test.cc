// Typing, overstrike, Enter, word wrap, Del, Backspace and Ins, through
// the real main loop on the virtual host.
#include <gtest/gtest.h>

#include <string>

#include "tests/behaviour/edit_outcome.h"
#include "tests/harness/case_name.h"

namespace {

constexpr int STATUS_ROW = 23;  // 25 rows: window 0..22, then the status row
const char FULL[] = " The file buffer is full.  Unable to insert any more text.";

// Numbered lines of text, each with CR LF.
std::string numbered_lines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "line" + std::to_string(i) + "\r\n";
  return s;
}

using TypingCase = EditCase;

class Typing : public testing::TestWithParam<TypingCase> {};

TEST_P(Typing, LeavesTextAndCursor) {
  Outcome out = run_case(GetParam());
  EXPECT_EQ(out.screen.beeps, 0);
}

// A file without a CR is a Linux file: the breaks typed into it are LF on
// the disk. The new files that are to show CR LF breaks are made with /D.
const std::string X40 = std::string(40, 'x');
const std::string Y38 = std::string(38, 'y');
const std::string Y39 = std::string(39, 'y');

INSTANTIATE_TEST_SUITE_P(
    WordWrap, Typing,
    testing::Values(
        TypingCase{"WordMovesToTheNewLine", "", {"/W10", "/D"}, "hello worl", "hello \r\nworl", 1, 4},
        TypingCase{"TypedBlankSplitsAfterItself", "", {"/W10", "/D"}, "hello wor ", "hello wor \r\n", 1, 0},
        TypingCase{"NoBlankNeverWraps", "", {"/W10"}, "abcdefghijkl", "abcdefghijkl", 0, 12},
        TypingCase{"RestOfTheLineMovesToo", "tail", {"/W10"}, "hello worl", "hello \nworltail", 1, 4},
        // The cursor's screen column counts the TAB's width.
        TypingCase{"TabWidthCountsTowardsTheWidth", "", {"/W10", "/D"}, "a b<Tab>cd", "a b\t\r\ncd", 1, 2},
        // The typed TAB counts one column in the test, however wide it is.
        TypingCase{"TypedTabCountsOneColumn", "", {"/W10", "/D"}, "abcdefgh<Tab>x", "abcdefgh\t\r\nx", 1, 1},
        TypingCase{"TypedTabIsItselfTheWrapPoint", "", {"/W10", "/D"}, "abcdefghi<Tab>", "abcdefghi\t\r\n", 1, 0},
        TypingCase{"Width80Keeps79Columns", "", {"/W80"}, X40 + " " + Y38, X40 + " " + Y38, 0, 79},
        TypingCase{"Width80WrapsThe80th", "", {"/W80", "/D"}, X40 + " " + Y39, X40 + " \r\n" + Y39, 1, 39},
        TypingCase{"OverstrikeOverCharactersNeverWraps", "hello worldxyz", {"/W10"},
                   "<Ins>" + repeat("<Right>", 9) + "Z", "hello worZdxyz", 0, 10},
        TypingCase{"OverstrikeAtTheLineEndWraps", "hello", {"/W10"}, "<Ins><End> worl", "hello \nworl", 1, 4},
        // The hidden columns count towards the width: with 8 hidden, the
        // first blank typed is already past a width of 5.
        TypingCase{"HorizontalScrollCountsTowardsTheWidth", "", {"/W5", "/D"}, "<C-End>ab c", "ab \r\nc", 1, 0},
        TypingCase{"WithoutScrollTheSameTypingStays", "", {"/W5"}, "ab c", "ab c", 0, 4}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    InsertAndOverstrike, Typing,
    testing::Values(
        TypingCase{"InsertsBeforeTheCursor", "abc", {}, "<Right>XY", "aXYbc", 0, 3},
        TypingCase{"OverstrikeReplacesThenAppends", "abc", {}, "<Ins>WXYZ", "WXYZ", 0, 4},
        TypingCase{"OverstrikeNeverOverwritesTheLineBreak", "ab\r\ncd", {}, "<Ins>XYZ", "XYZ\r\ncd", 0, 3},
        TypingCase{"InsTwiceInsertsAgain", "abc", {}, "<Ins><Ins>X", "Xabc", 0, 1},
        TypingCase{"TabIsOneByte", "", {}, "ab<Tab>", "ab\t", 0, 8},
        TypingCase{"ControlCharactersAreStored", "", {}, "<Esc><C-a>", "\x1b\x01", 0, 2},
        TypingCase{"CtrlMBreaksTheLine", "ab", {}, "<End><C-m>", "ab\n", 1, 0},
        TypingCase{"EnterInOverstrikeStillInserts", "abc", {}, "<Ins><Right><Enter>", "a\nbc", 1, 0},
        TypingCase{"BackspaceInOverstrikeErases", "abc", {}, "<Ins><End><BS>", "ab", 0, 2}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, Typing,
    testing::Values(
        TypingCase{"EnterSplitsTheLine", "abcdef", {}, "<Right><Right><Right><Enter>", "abc\ndef", 1, 0},
        // wanted_column is 0 after Enter, so Down keeps column 0.
        TypingCase{"EnterResetsTheWantedColumn", "abcdef\r\nxyzuvw", {},
                   "<Right><Right><Right><Enter><Down>", "abc\r\ndef\r\nxyzuvw", 2, 0},
        TypingCase{"NoAutomaticIndent", "  ab", {}, "<End><Enter>x", "  ab\nx", 1, 1},
        TypingCase{"DelJoinsACrLf", "ab\r\ncd", {}, "<End><Del>", "abcd", 0, 2},
        TypingCase{"DelJoinsALoneCr", "ab\rcd", {}, "<End><Del>", "abcd", 0, 2},
        TypingCase{"DelRemovesAStrayLfAlone", "a\nb\r\nc", {}, "<Right><Del>", "ab\r\nc", 0, 1},
        TypingCase{"DelAtTheEndDoesNothing", "ab", {}, "<End><Del>X", "abX", 0, 3},
        TypingCase{"BackspaceJoinsWithTheLineAbove", "ab\r\ncd", {}, "<Down><BS>", "abcd", 0, 2},
        TypingCase{"BackspaceJoinsAcrossALoneCr", "ab\rcd", {}, "<Down><BS>", "abcd", 0, 2},
        TypingCase{"BackspaceErasesLeft", "abc", {}, "<End><BS>", "ab", 0, 2},
        TypingCase{"BackspaceAtOffsetZeroDoesNothing", "ab", {}, "<BS>X", "Xab", 0, 1},
        TypingCase{"BackspaceRemovesAWholeTab", "\tx", {}, "<Right><BS>", "x", 0, 0},
        // The choice is made on the screen column: a cursor left of the
        // view stands at column 0, so Backspace joins lines.
        TypingCase{"BackspaceLeftOfTheViewJoinsWithTheLineAbove", "abc\r\nxyz", {}, "<Down><End><C-End><BS>",
                   "abcxyz", 0, 0},
        TypingCase{"BackspaceLeftOfTheViewOnTheFirstLineJoinsTheNext", "abc\r\nxyz", {}, "<End><C-End><BS>",
                   "abcxyz", 0, 0},
        // Erasing the only character between a lone CR and an LF makes them
        // one line break; the cursor stays at the start of its line, after
        // the LF, so the next character goes there and not inside the break.
        TypingCase{"DelBetweenALoneCrAndAnLf", "A\rx\nB", {}, "<Down><Del>Z", "A\r\nZB", 1, 1},
        TypingCase{"BackspaceBetweenALoneCrAndAnLf", "A\rx\nB", {}, "<Down><Right><BS>Z", "A\r\nZB", 1, 1},
        TypingCase{"DelOfACrAfterALoneCrTakesItsLf", "A\r\r\nB", {}, "<Down><Del>", "A\rB", 1, 0}),
    CaseName());

TEST(TypingScreen, EnterOnTheLastRowScrollsByOneLine) {
  Outcome out = edit_file(numbered_lines(30), repeat("<Down>", 22) + "<Enter>");
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "line1");
  EXPECT_EQ(trimmed(out.screen.row_text(21)), "");
  EXPECT_EQ(trimmed(out.screen.row_text(22)), "line22");
  EXPECT_EQ(out.screen.cursor_row, 22);
  EXPECT_EQ(out.screen.cursor_col, 0);
}

TEST(TypingScreen, BackspaceOnRowZeroScrollsTheWindowFirst) {
  // Down 23 times scrolls line0 out of the window; Up 22 times brings the
  // cursor to row 0 on line1 with line0 above the window.
  Outcome out = edit_file(numbered_lines(30), repeat("<Down>", 23) + repeat("<Up>", 22) + "<BS>");
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "line0line1");
  EXPECT_EQ(trimmed(out.screen.row_text(1)), "line2");
  EXPECT_EQ(out.screen.cursor_row, 0);
  EXPECT_EQ(out.screen.cursor_col, 5);
  EXPECT_EQ(out.file.substr(0, 19), "line0line1\r\nline2\r\n");
}

TEST(TypingScreen, WrapOnTheLastRowScrollsByOneLine) {
  Outcome out = edit_file(numbered_lines(30), repeat("<Down>", 22) + "<End> abcd", {"/W10"});
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "line1");
  EXPECT_EQ(trimmed(out.screen.row_text(21)), "line22");
  EXPECT_EQ(trimmed(out.screen.row_text(22)), "abcd");
  EXPECT_EQ(out.screen.cursor_row, 22);
  EXPECT_EQ(out.screen.cursor_col, 4);
  EXPECT_EQ(out.file.substr(out.file.find("line22"), 16), "line22 \r\nabcd\r\nl");
}

// An LF typed on the window's top line, just after a lone CR, joins the
// CR into one line break: the line and the window now start after the LF.
TEST(TypingScreen, LfTypedAfterALoneCrOnRowZeroStartsTheWindowAfterIt) {
  struct Case {
    const char* keys;
    const char* row_zero;
    const char* file_start;
  };
  const Case cases[] = {{"<C-j>", "line0", "A\r\nline0\r\n"}, {"<Ins><C-j>", "ine0", "A\r\nine0\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Down 23 times scrolls "A" out of the window; Up 22 times brings the
    // cursor to row 0, just after the lone CR. Ctrl-Home, with nothing to
    // scroll back, draws the whole window afresh from its top.
    Outcome out = edit_file("A\r" + numbered_lines(30),
                            repeat("<Down>", 23) + repeat("<Up>", 22) + c.keys + "<C-Home>");
    EXPECT_EQ(trimmed(out.screen.row_text(0)), c.row_zero);
    EXPECT_EQ(trimmed(out.screen.row_text(1)), "line1");
    EXPECT_EQ(out.screen.cursor_row, 0);
    EXPECT_EQ(out.screen.cursor_col, 0);
    EXPECT_EQ(out.file.substr(0, std::string(c.file_start).size()), c.file_start);
  }
}

TEST(TypingScreen, InsSwitchesTheIndicator) {
  Outcome once = edit_file("abc", "<Ins>");
  EXPECT_EQ(once.screen.row_text(STATUS_ROW).substr(69, 10), "Overstrike");
  EXPECT_EQ(once.screen.row_text(STATUS_ROW).substr(0, 9), " Buffer: ");
  Outcome twice = edit_file("abc", "<Ins><Ins>");
  EXPECT_EQ(twice.screen.row_text(STATUS_ROW).substr(69, 10), "Insert    ");
}

TEST(TypingScreen, WrapRedrawsBothLines) {
  Outcome out = edit_file("", "hello worl", {"/W10"});
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "hello");
  EXPECT_EQ(trimmed(out.screen.row_text(1)), "worl[End of file]");
}

// With more than 65,532 bytes a wrap would leave too little room for the
// line break, so the character goes in unwrapped.
TEST(TypingFullText, WrapNeedsThreeBytesOfRoom) {
  // The tenth character is typed at column 9; the text then has 65,532 or
  // 65,533 bytes.
  Outcome wraps = edit_file("\r\n" + filler(65520), "hello worl", {"/W10"});
  EXPECT_EQ(wraps.file.substr(0, 14), "hello \r\nworl\r\n");
  Outcome stays = edit_file("\r\n" + filler(65521), "hello worl", {"/W10"});
  EXPECT_EQ(stays.file.substr(0, 12), "hello worl\r\n");
  EXPECT_EQ(stays.screen.cursor_row, 0);
  EXPECT_EQ(stays.screen.cursor_col, 10);
  EXPECT_EQ(trimmed(stays.screen.row_text(STATUS_ROW)).substr(0, 9), " Buffer: ");
}

TEST(TypingFullText, EnterNeedsTwoBytesOfRoom) {
  // 65,533 bytes: Enter fits and the text then holds 65,535 bytes.
  const std::string text = filler(65533);
  Outcome fits = edit_file(text, "<Enter>");
  EXPECT_EQ(fits.file, "\r\n" + text);
  EXPECT_EQ(fits.screen.cursor_row, 1);
  // 65,534 bytes (one typed): Enter fails with the message, nothing moves.
  Outcome full = edit_file(text, "a<Enter>");
  EXPECT_EQ(full.file, "a" + text);
  EXPECT_EQ(trimmed(full.screen.row_text(STATUS_ROW)), FULL);
  EXPECT_EQ(full.screen.cursor_row, 0);
  EXPECT_EQ(full.screen.cursor_col, 1);
}

TEST(TypingFullText, OverstrikeStillReplacesWhenFull) {
  const std::string text = filler(65533);
  // "ab" fills the text; "c" is refused; overstrike then replaces.
  Outcome refused = edit_file(text, "abc");
  EXPECT_EQ(trimmed(refused.screen.row_text(STATUS_ROW)), FULL);
  EXPECT_EQ(refused.screen.cursor_col, 2);
  EXPECT_EQ(refused.file, "ab" + text);
  Outcome replaced = edit_file(text, "abc<Ins>Z");
  EXPECT_EQ(replaced.file, "abZ" + text.substr(1));
  EXPECT_EQ(replaced.screen.cursor_col, 3);
  EXPECT_EQ(trimmed(replaced.screen.row_text(STATUS_ROW)).substr(0, 9), " Buffer: ");
}

}  // namespace
