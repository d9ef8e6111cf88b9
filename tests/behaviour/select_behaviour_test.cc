// "Select", "Cut" and "Paste" (F1 to F3 of the first key set), through the
// real main loop.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/behaviour/edit_outcome.h"
#include "tests/harness/case_name.h"

namespace {

constexpr int STATUS_ROW = 23;
constexpr uint8_t NORMAL = 0x07;
constexpr uint8_t INVERSE = 0x70;

using SelectCase = EditingSetCase;

class SelectCutPaste : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectCutPaste, LeavesTextAndCursor) {
  run_case(GetParam());
}

const std::string RIGHT3 = repeat("<Right>", 3);
const std::string LEFT3 = repeat("<Left>", 3);

INSTANTIATE_TEST_SUITE_P(
    Commands, SelectCutPaste,
    testing::Values(
        SelectCase{"CutRightOfTheAnchor", "abcdef", "<F1>" + RIGHT3 + "<F2>", "def", 0, 0},
        SelectCase{"CutLeftOfTheAnchor", "abcdef", "<End><Left><F1>" + LEFT3 + "<F2>", "abf", 0, 2},
        SelectCase{"PasteAfterCut", "abcdef", "<F1>" + RIGHT3 + "<F2><End><F3>", "defabc", 0, 6},
        SelectCase{"PasteTwice", "abc", "<F1><Right><F2><End><F3><F3>", "bcaa", 0, 4},
        SelectCase{"PasteInsertsInOverstrikeToo", "abc", "<F1><Right><F2><Ins><F3>", "abc", 0, 1},
        SelectCase{"LineBreaksAreCutAndPasted", "ab\r\ncd\r\nef", "<Right><F1><Down><F2><Down><End><F3>",
                   "ad\r\nefb\r\nc", 2, 1},
        // An empty Cut empties the paste buffer and leaves select mode on.
        SelectCase{"EmptyCutKeepsSelectMode", "abcdef", "<F1><Right><F2><F1><F2><F3><Right><F2><F3>", "bcdef", 0,
                   1},
        SelectCase{"SecondSelectEndsSelectMode", "abc", "<F1><Right><F1><F2>x", "axbc", 0, 2},
        // A lone CR and an LF brought together are one line break; the
        // cursor goes after the LF, to the start of its line.
        SelectCase{"CutBetweenALoneCrAndAnLf", "A\rxx\nB", "<Down><F1><Right><Right><F2>Z", "A\r\nZB", 1, 1},
        SelectCase{"PasteEndingInALoneCrBeforeAnLf", "q\rw\r\n\nz", "<F1><Down><F2><Down><F3>Z",
                   "w\r\nq\r\nZz", 2, 1}),
    CaseName());

// Text deleted in select mode can leave the anchor past the end of the
// text; Cut then takes only bytes of the text.
INSTANTIATE_TEST_SUITE_P(
    AnchorPastTheEnd, SelectCutPaste,
    testing::Values(
        SelectCase{"AfterBackspace", "abcdef", "<End><F1><BS><BS><BS><F2>x", "abcx", 0, 4},
        SelectCase{"AfterDel", "abcdef", "<End><F1><Home><Del><Del><F2><F3>", "cdef", 0, 4},
        SelectCase{"AfterDelW", "foo bar", "<End><F1><Home><F5><F2><F3>", "bar", 0, 3},
        SelectCase{"AfterDelEol", "abcdef", "<End><F1><Home><Right><F7><F2><F3>", "a", 0, 1},
        SelectCase{"AfterDelL", "abc\r\ndef", "<Down><End><F1><F9><Up><F2><F3>", "abc\r\n", 1, 0}),
    CaseName());

struct MessageCase {
  const char* name;
  std::string keys;
  std::string message;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class SelectMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(SelectMessages, ShowTheMessageAndKeepTheText) {
  Outcome out = edit_in_editing_set("abcdef", GetParam().keys);
  EXPECT_EQ(trimmed(out.screen.row_text(STATUS_ROW)), GetParam().message);
  EXPECT_EQ(out.screen.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SelectMessages,
    testing::Values(MessageCase{"SelectStarts", "<F1>", " Selection started."},
                    MessageCase{"CutWithoutSelect", "<F2>", " Use Select before using Cut."},
                    MessageCase{"CutWithoutMoving", "<F1><F2>", " Nothing to cut."},
                    MessageCase{"PasteWhenEmpty", "<F3>", " Nothing to paste. Use Select to select a range of text."},
                    MessageCase{"EmptyCutEmptiesThePasteBuffer", "<F1><Right><F2><F1><F2><F3>",
                                " Nothing to paste. Use Select to select a range of text."}),
    CaseName());

TEST(PasteBuffer, StartsEmptyInEveryRun) {
  edit_in_editing_set("abc", "<F1><Right><F2>");
  Outcome next = edit_in_editing_set("xyz", "<F3>");
  EXPECT_EQ(trimmed(next.screen.row_text(STATUS_ROW)), " Nothing to paste. Use Select to select a range of text.");
  EXPECT_EQ(trimmed(next.screen.row_text(0)), "xyz[End of file]");
}

TEST(SelectScreen, TheSelectionIsHighlightedUpToTheCursor) {
  Outcome out = edit_in_editing_set("abcdef", "<F1><Right><Right>");
  EXPECT_EQ(out.screen.attr(0, 0), INVERSE);
  EXPECT_EQ(out.screen.attr(0, 1), INVERSE);
  EXPECT_EQ(out.screen.attr(0, 2), NORMAL);
}

// Del moves the text under the anchor's end of the highlight, which is on
// another row than the cursor's; that row must show the new range too.
TEST(SelectScreen, EditingInSelectModeRedrawsTheHighlightOnOtherRows) {
  Outcome out = edit_in_editing_set("abc\r\ndefg", "<Down><Right><Right><F1><Up><Home><Del>");
  EXPECT_EQ(trimmed(out.screen.row_text(1)), "defg[End of file]");
  EXPECT_EQ(out.screen.attr(1, 2), INVERSE);
  EXPECT_EQ(out.screen.attr(1, 3), NORMAL);
}

TEST(SelectScreen, SelectTwiceHighlightsNothing) {
  Outcome out = edit_in_editing_set("abcdef", "<F1><Right><Right><F1>");
  for (int col = 0; col < 6; ++col) EXPECT_EQ(out.screen.attr(0, col), NORMAL) << col;
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "abcdef[End of file]");
}

TEST(SelectScreen, CutKeepsTheCursorsLineOnItsRow) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line" + std::to_string(i) + "\r\n";
  // The cursor stands on row 22 with line9 on row 0; Cut takes line30 and
  // the cursor's line is laid on row 21, kept within the band (row 20).
  Outcome out = edit_in_editing_set(text, repeat("<Down>", 31) + "<F1><Up><F2>");
  EXPECT_EQ(out.screen.cursor_row, 20);
  EXPECT_EQ(trimmed(out.screen.row_text(20)), "line31");
  EXPECT_EQ(trimmed(out.screen.row_text(19)), "line29");
}

TEST(SelectFullText, PasteThatDoesNotFitChangesNothing) {
  const std::string tail = filler(65530);
  Outcome out = edit_in_editing_set("abc" + tail, "<F1>" + RIGHT3 + "<F2>12345<F3>");
  EXPECT_EQ(trimmed(out.screen.row_text(STATUS_ROW)), " The file is too large to insert this text.");
  EXPECT_EQ(out.screen.cursor_row, 0);
  EXPECT_EQ(out.screen.cursor_col, 5);
  EXPECT_EQ(out.file, "12345" + tail);
}

}  // namespace
