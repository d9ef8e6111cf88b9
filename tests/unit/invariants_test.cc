// The check of the text model's rules, on states set up by hand: each rule
// broken alone is named, and states that keep them all pass.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/display.h"
#include "screen/invariants.h"
#include "tests/harness/case_name.h"
#include "text/text_buffer.h"

namespace {

// Sets up one editor state per table row in the global edit and display records, runs
// check_invariants on it and compares the verdict with the row. A row whose broken text is nullptr
// must pass; another must fail with a message that contains that text. The fixture resets both
// records and lends edit a zeroed text block first, so no row inherits state from the one before.
struct StateCase {
  const char* name;
  std::string text;
  Offset window_top;
  Offset cursor;
  uint8_t row;
  uint8_t col;
  const char* broken;  // part of the message; nullptr when every rule holds
  uint8_t scroll = 0;
  uint8_t select_mode = 0;
  // With select mode 0, a start of FFFFh and an end of 0 pass the check, so rows about other rules
  // can leave the selection out.
  Offset selection_start = 0xFFFF;
  Offset selection_end = 0;
  Offset select_anchor = 0;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class Invariants : public testing::TestWithParam<StateCase> {
 protected:
  void SetUp() override {
    edit = EditState{};
    display = DisplayState{};
    block_.assign(TEXT_BLOCK_SIZE, 0);
    edit.text_block = block_.data();
  }
  // edit is global and outlives the fixture, while block_ dies with it, so the pointer must not
  // stay behind.
  void TearDown() override { edit.text_block = nullptr; }
  std::vector<uint8_t> block_;
};

TEST_P(Invariants, NameTheRuleABrokenStateBreaks) {
  const StateCase& c = GetParam();
  // The copy has no bound of its own: a row's text must fit in TEXT_BLOCK_SIZE.
  std::memcpy(edit.text_block, c.text.data(), c.text.size());
  edit.text_end = static_cast<Offset>(c.text.size());
  edit.window_top = c.window_top;
  edit.cursor_offset = c.cursor;
  edit.cursor_pos = make_pos(c.row, c.col);
  edit.scroll_columns = c.scroll;
  edit.select_mode = c.select_mode;
  edit.selection_start = c.selection_start;
  edit.selection_end = c.selection_end;
  edit.select_anchor = c.select_anchor;
  Result r = check_invariants();
  if (c.broken == nullptr) {
    EXPECT_TRUE(r.ok) << r.message;
  } else {
    // Fatal, so that the message is searched only after the check has really failed.
    ASSERT_FALSE(r.ok);
    EXPECT_NE(std::string(r.message).find(c.broken), std::string::npos) << r.message;
  }
  // The check only looks.
  EXPECT_EQ(edit.cursor_offset, c.cursor);
  EXPECT_EQ(edit.window_top, c.window_top);
  EXPECT_EQ(edit.cursor_pos, make_pos(c.row, c.col));
}

// The 24 pairs take 48 bytes, so a cursor at offset 48 is truly on row 24; the row count is right
// and only the window's height is exceeded.
const std::string TWENTY_FOUR_BREAKS = [] {
  std::string s;
  for (int i = 0; i < 24; ++i) s += "\r\n";
  return s;
}();

// Rows count from window_top: with the window at 4, offset 9 of the three-line text is row 1,
// column 1. Columns are less the scroll, so 20 characters with a scroll of 8 give 12. In the tab
// rows the tab at column 2 runs to 8, and x ends at 9.
INSTANTIATE_TEST_SUITE_P(
    States, Invariants,
    testing::Values(
        StateCase{"CrLfLines", "ab\r\ncd", 0, 5, 1, 1, nullptr},
        StateCase{"ALoneCrEndsALine", "ab\rcd", 0, 4, 1, 1, nullptr},
        StateCase{"ALoneLfIsACharacter", "a\nb", 0, 2, 0, 2, nullptr},
        StateCase{"WindowOnTheSecondLine", "ab\r\ncd\r\nef", 4, 9, 1, 1, nullptr},
        StateCase{"ATabEndsAtTheNextMultipleOfEight", "ab\tx", 0, 4, 0, 9, nullptr},
        StateCase{"ColumnLessTheScroll", std::string(20, 'x'), 0, 20, 0, 12, nullptr, 8},
        StateCase{"ASelectionInTheText", "abcd", 0, 3, 0, 3, nullptr, 0, 0xFF, 1, 3},
        StateCase{"CursorPastTheText", "ab", 0, 3, 0, 3, "the cursor is beyond the text"},
        StateCase{"CursorInsideACrLf", "ab\r\ncd", 0, 3, 1, 0, "the cursor stands between a CR and its LF"},
        StateCase{"WindowInsideACrLf", "ab\r\ncd", 3, 4, 0, 0, "window_top stands between a CR and its LF"},
        StateCase{"WindowMidLine", "abcd", 2, 2, 0, 0, "window_top is not a line start"},
        StateCase{"WindowPastTheCursor", "ab\r\ncd", 4, 0, 0, 0, "window_top is past the cursor"},
        StateCase{"RowMissesALineBreak", "ab\r\ncd", 0, 4, 0, 0, "the cursor row is not the number"},
        StateCase{"RowMissesALoneCr", "ab\rcd", 0, 3, 0, 0, "the cursor row is not the number"},
        StateCase{"RowBelowTheWindow", TWENTY_FOUR_BREAKS, 0, 48, 24, 0, "the cursor row is below the window"},
        StateCase{"ColumnOfATabTakenAsOne", "ab\tx", 0, 4, 0, 4, "the cursor column is not"},
        StateCase{"ColumnPastTheLastScreenColumn", std::string(100, 'x'), 0, 100, 0, 80, "the cursor column is not"},
        StateCase{"ScrollNotAStep", "ab", 0, 0, 0, 0, "scroll_columns", 4},
        StateCase{"SelectionWithSelectModeOff", "abcd", 0, 3, 0, 3, "with select mode off", 0, 0, 1, 3},
        StateCase{"SelectionBackwards", "abcd", 0, 3, 0, 3, "ends before it starts", 0, 0xFF, 3, 1},
        StateCase{"SelectionPastTheText", "abcd", 0, 3, 0, 3, "runs beyond the text", 0, 0xFF, 1, 9},
        StateCase{"AnchorPastTheText", "abcd", 0, 3, 0, 3, "anchor is beyond the text", 0, 0xFF, 1, 3, 9}),
    CaseName());

}  // namespace
