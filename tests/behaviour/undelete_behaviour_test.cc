// "Del W", "Udel W", "Del Eol", "Udel Eol", "Del L" and "Udel L" (F5 to
// F10 of the first key set), through the real main loop.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/behaviour/edit_outcome.h"
#include "tests/harness/case_name.h"

namespace {

constexpr int STATUS_ROW = 23;
const char FULL[] = " The file buffer is full.  Unable to insert any more text.";

std::string numbered_lines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "line" + std::to_string(i) + "\r\n";
  return s;
}

using UndeleteCase = EditingSetCase;

class Undelete : public testing::TestWithParam<UndeleteCase> {};

TEST_P(Undelete, LeavesTextAndCursor) {
  Outcome out = run_case(GetParam());
  EXPECT_EQ(out.screen.beeps, 0);
}

const std::string A300 = std::string(300, 'a');
const std::string A255 = std::string(255, 'a');

INSTANTIATE_TEST_SUITE_P(
    Word, Undelete,
    testing::Values(
        UndeleteCase{"DelWTakesWordSeparatorAndBlanks", "foo, bar", "<F5>", "bar", 0, 0},
        UndeleteCase{"UdelWPutsItBackBeforeTheCursor", "foo, bar", "<F5><F6>", "foo, bar", 0, 5},
        UndeleteCase{"DelWInsideAWordTakesItsRest", "foobar baz", "<Right><Right><Right><F5>", "foobaz", 0, 3},
        UndeleteCase{"DelWNeverTakesTheLineBreak", "foo\r\nbar", "<F5>", "\r\nbar", 0, 0},
        UndeleteCase{"DelWAtLineEndKeepsTheStore", "foo bar\r\nx", "<F5><End><F5><F6>", "barfoo \r\nx", 0, 7},
        UndeleteCase{"UdelWThreeTimes", "foo bar", "<F5><F6><F6><F6>", "foo foo foo bar", 0, 12},
        UndeleteCase{"UdelWWithEmptyStoreDoesNothing", "ab", "<F6>x", "xab", 0, 1},
        UndeleteCase{"DelWFromASeparator", "foo, bar", "<Right><Right><Right><F5>", "foobar", 0, 3},
        UndeleteCase{"DelWTakesAtMost256Bytes", A300, "<F5>", std::string(44, 'a'), 0, 0},
        // A lone CR and an LF brought together are one line break; the
        // cursor stays at its line's start, after the LF.
        UndeleteCase{"DelWBetweenALoneCrAndAnLf", "A\ra, \nB", "<Down><F5>Z", "A\r\nZB", 1, 1}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    LineEnd, Undelete,
    testing::Values(
        UndeleteCase{"DelEolAtLineStartKeepsTheBreak", "abc\r\nxyz", "<F7>", "\r\nxyz", 0, 0},
        UndeleteCase{"DelEolFromMidLine", "abcdef\r\n", "<Right><Right><F7>", "ab\r\n", 0, 2},
        UndeleteCase{"DelEolOnTheLastLine", "abc", "<Right><F7>", "a", 0, 1},
        UndeleteCase{"DelEolTakesAtMost256Bytes", A300 + "\r\n", "<F7>", std::string(44, 'a') + "\r\n", 0, 0},
        UndeleteCase{"UdelEolLeavesTheCursorBefore", "abc\r\nxyz", "<F7><Down><F8>", "\r\nabcxyz", 1, 0},
        UndeleteCase{"DelEolAtLineEndEmptiesTheStore", "abc\r\nxyz", "<F7><F7><Down><F8>", "\r\nxyz", 1, 0}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Line, Undelete,
    testing::Values(
        UndeleteCase{"DelLTakesTheLineAndItsBreak", "abc\r\nxyz", "<Right><F9>", "xyz", 0, 0},
        UndeleteCase{"DelLTakesAtMost256Bytes", A300 + "\r\nnext", "<F9>", std::string(44, 'a') + "\r\nnext", 0, 0},
        UndeleteCase{"UdelLRestoresThe256Bytes", A300 + "\r\nnext", "<F9><F10>", A300 + "\r\nnext", 0, 0},
        UndeleteCase{"UdelLGoesBeforeTheCursorsLine", "abc\r\nxyz", "<F9><Right><Right><F10>", "abc\r\nxyz", 0, 0},
        UndeleteCase{"UnterminatedLastLineJoinsWhenRestored", "one\r\ntwo", "<Down><F9><Up><F10>", "twoone\r\n", 0, 0},
        UndeleteCase{"DelLOnTheEmptyLastLineEmptiesTheStore", "one\r\ntwo\r\n", "<F9><Down><F9><Up><F10>", "two\r\n",
                     0, 0},
        // 255 characters and CR LF make 257 bytes: the cut stops before the
        // CR rather than leave its LF behind.
        UndeleteCase{"DelLKeepsACrLfWhole", A255 + "\r\nb", "<F9>", "\r\nb", 0, 0},
        UndeleteCase{"DelLKeepsACrLfWholeAndUdelLRestores", A255 + "\r\nb", "<F9><F10>", A255 + "\r\nb", 0, 0},
        // After a lone CR, a split CR LF would have left the cursor inside
        // a line break and the next character typed between CR and LF.
        UndeleteCase{"DelLNeverLeavesTheCursorInsideALineBreak", "x\r" + A255 + "\r\nb", "<Down><F9>Z",
                     "x\rZ\r\nb", 1, 1},
        UndeleteCase{"DelLBetweenALoneCrAndAnLf", "A\rB\r\n\nC", "<Down><F9>Z", "A\r\nZC", 1, 1}),
    CaseName());

// A piece that starts with an LF, put back after a lone CR, joins it into
// one line break: the cursor then starts its line after the LF.
INSTANTIATE_TEST_SUITE_P(
    PieceJoinsALoneCr, Undelete,
    testing::Values(
        UndeleteCase{"UdelWOfAnLfAfterALoneCr", "\nab cd\rX", "<F5><Down><F6>Z", "cd\r\nab ZX", 1, 4},
        UndeleteCase{"UdelEolOfAnLfAfterALoneCr", "\nab\rX", "<F7><Down><F8>Z", "\r\nZabX", 1, 1},
        UndeleteCase{"UdelLOfAnLfAfterALoneCr", "\nab\r\rX", "<F9><Down><F10>Z", "\r\nZab\rX", 1, 1}),
    CaseName());

TEST(UndeleteScreen, DelLOnRowZeroWithLinesAboveRelaysTheWindow) {
  // Down 30 scrolls line8 to row 0; Up 22 brings the cursor there.
  Outcome out = edit_in_editing_set(numbered_lines(40), repeat("<Down>", 30) + repeat("<Up>", 22) + "<F9>");
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "line6");
  EXPECT_EQ(trimmed(out.screen.row_text(1)), "line7");
  EXPECT_EQ(trimmed(out.screen.row_text(2)), "line9");
  EXPECT_EQ(out.screen.cursor_row, 2);
  EXPECT_EQ(out.screen.cursor_col, 0);
}

// A word that starts with an LF, put back on the window's top line just
// after a lone CR, joins the CR: the window then starts after the LF.
TEST(UndeleteScreen, UdelWOfAnLfAfterALoneCrOnRowZeroStartsTheWindowAfterIt) {
  // Down 23 times scrolls "cd" out of the window; Up 22 times brings the
  // cursor to row 0, just after the lone CR. Ctrl-Home, with nothing to
  // scroll back, draws the whole window afresh from its top.
  Outcome out = edit_in_editing_set("\nab cd\rX\r\n" + numbered_lines(30),
                                    "<F5>" + repeat("<Down>", 23) + repeat("<Up>", 22) + "<F6><C-Home>");
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "ab X");
  EXPECT_EQ(trimmed(out.screen.row_text(1)), "line0");
  EXPECT_EQ(out.screen.cursor_row, 0);
  EXPECT_EQ(out.screen.cursor_col, 3);
  EXPECT_EQ(out.file.substr(0, 11), "cd\r\nab X\r\nl");
}

TEST(UndeleteScreen, UdelLKeepsTheCursorsRowInTheBand) {
  Outcome out = edit_in_editing_set(numbered_lines(40), repeat("<Down>", 10) + "<F9><Down><F10>");
  EXPECT_EQ(trimmed(out.screen.row_text(10)), "line11");
  EXPECT_EQ(trimmed(out.screen.row_text(11)), "line10");
  EXPECT_EQ(trimmed(out.screen.row_text(12)), "line12");
  EXPECT_EQ(out.screen.cursor_row, 11);
}

TEST(UndeleteStores, StartEmptyInEveryRun) {
  edit_in_editing_set("foo bar\r\nabc\r\nxyz", "<F5><F7><F9>");
  Outcome next = edit_in_editing_set("line", "<F6><F8><F10>");
  EXPECT_EQ(trimmed(next.screen.row_text(0)), "line[End of file]");
  EXPECT_EQ(next.screen.cursor_col, 0);
}

// The three stores are filled, then the text is filled to 65,535 bytes:
// every undelete is refused and changes nothing.
struct FullCase {
  const char* name;
  const char* key;
  int col;  // "Udel L" has already gone to the line's start
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class UndeleteOnFullText : public testing::TestWithParam<FullCase> {};

TEST_P(UndeleteOnFullText, ShowsTheMessageAndChangesNothing) {
  const std::string tail = filler(65523);
  const std::string text = "w \r\ne\r\nL\r\n" + tail;  // 65,533 bytes
  const std::string fill = "<F5><Down><F7><Down><F9>12345678";
  Outcome out = edit_in_editing_set(text, fill + GetParam().key);
  EXPECT_EQ(trimmed(out.screen.row_text(STATUS_ROW)), FULL);
  EXPECT_EQ(out.screen.cursor_row, 2);
  EXPECT_EQ(out.screen.cursor_col, GetParam().col);
  EXPECT_EQ(out.file, "\r\n\r\n12345678" + tail);
}

INSTANTIATE_TEST_SUITE_P(Stores, UndeleteOnFullText,
                         testing::Values(FullCase{"UdelW", "<F6>", 8}, FullCase{"UdelEol", "<F8>", 8},
                                         FullCase{"UdelL", "<F10>", 0}),
                         CaseName());

}  // namespace
