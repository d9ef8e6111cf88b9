// The sideways cursor keys through the real main loop: Left, Right, Home,
// End, the word moves and the shifts of the window.
#include <gtest/gtest.h>

#include <string>

#include "tests/behaviour/file_runs.h"
#include "text/text_buffer.h"

namespace {

// Each case is a run of its own. The offset counts bytes in the text and the column counts cells
// on screen, so a TAB or a shifted window sets them apart: one Right over the TAB of "\tx" gives
// offset 1 and column 8.
struct MoveCase {
  const char* what;
  std::string text;
  std::string keys;
  Offset want_offset;
  uint8_t want_col;
};

// The global edit still holds the editor's state after run_on_file returns, which is why it can be
// read here. The wanted column must equal the new column because a sideways move also resets the
// column that later Up and Down moves aim for.
void run_cases(const MoveCase* begin, const MoveCase* end) {
  for (const MoveCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->what);
    const RunResult r = run_on_file(c->text, c->keys);
    EXPECT_EQ(edit.cursor_offset, c->want_offset);
    EXPECT_EQ(cursor_col(), c->want_col);
    EXPECT_EQ(r.cursor_col, c->want_col) << "the hardware cursor follows";
    EXPECT_EQ(edit.wanted_column, c->want_col);
    EXPECT_EQ(r.beeps, 0);
  }
}

const std::string kLong(100, 'x');
const std::string kLetters = "abcdefghijklmnopqrstuvwxyz";

// Moves follow the screen column, not the byte count. End on 100 characters puts offset 100 at
// column 79, so the next Left lands on offset 78, not 99. After Ctrl-End the first 8 columns are
// hidden: Right from offset 0 goes to offset 9, which is column 9 - 8 = 1, and on "abc" it stops
// at the line's end, offset 3, shown at column 0.
const MoveCase kLeftRightCases[] = {
    {"Left at column 0 does nothing", "abc", "<Left>", 0, 0},
    {"Left at a line start never goes up", "ab\r\ncd", "<Down><Left>", 4, 0},
    {"Right on a CR does nothing", "ab\r\ncd", "<End><Right>", 2, 2},
    {"Right at text_end does nothing", "ab", "<End><Right>", 2, 2},
    {"Right over a TAB", "\tx", "<Right>", 1, 8},
    {"Left back over a TAB", "\tx", "<Right><Right><Left><Left>", 0, 0},
    // A lone LF is part of a line only in a DOS file (one with a CR).
    {"Right steps over an LF inside a line", "a\nb\r\n", "<Right><Right>", 2, 2},
    {"End on 100 characters shows column 79", kLong, "<End>", 100, 79},
    {"then Left comes back to column 78", kLong, "<End><Left>", 78, 78},
    {"Left again steps one", kLong, "<End><Left><Left>", 77, 77},
    {"Right at the right edge stays at the edge", kLong, repeat("<Right>", 85), 85, 79},
    {"with the window scrolled, Right from the start: column 1", kLetters, "<C-End><Right>", 9, 1},
    {"Right from the start of a short line stops at its end", "abc\r\nd", "<C-End><Right>", 3, 0},
    {"Left at the first shown column does nothing", kLetters, "<C-End><Right><Left><Left>", 8, 0},
    {"Home with a scrolled window: column 0", kLetters, "<C-End>" + repeat("<Right>", 5) + "<Home>", 0,
     0},
    {"End on the last line goes to text_end", "ab\r\ncdef", "<Down><End>", 8, 4},
    {"Home from the end of the second line", "ab\r\ncdef", "<Down><End><Home>", 4, 0},
    {"End on an empty line", "\r\n\r\n", "<Down><End>", 2, 0},
};

TEST(MovementColumns, LeftRightHomeEnd) {
  run_cases(std::begin(kLeftRightCases), std::end(kLeftRightCases));
}

// Ctrl-Right passes one separator and the blanks after it, hence 5 in "foo, bar" but 2 in "a,,b".
// In the last case six moves reach g at offset 12; the TAB carries b to column 8, and the ten
// characters from b up to g make it 18.
const MoveCase kWordCases[] = {
    {"Ctrl-Right on 'foo, bar' from f stops at b", "foo, bar", "<C-Right>", 5, 5},
    {"Ctrl-Right on 'a,,b' stops at the second comma", "a,,b", "<C-Right>", 2, 2},
    {"Ctrl-Right on 'foo, x' stops at x", "foo, x", "<C-Right>", 5, 5},
    {"Ctrl-Right on 'foo  ' stops at the line end", "foo  \r\nnext", "<C-Right>", 5, 5},
    {"Ctrl-Right at the line end does nothing", "foo\r\nbar", "<End><C-Right>", 3, 3},
    {"Ctrl-Right through a line ends at its end", "a b c\r\nd", repeat("<C-Right>", 4), 5, 5},
    {"Ctrl-Left from the end of 'foo, bar' stops at b", "foo, bar", "<End><C-Left>", 5, 5},
    {"Ctrl-Left from b stops at f", "foo, bar", "<End><C-Left><C-Left>", 0, 0},
    {"Ctrl-Left at the line start does nothing", "ab\r\ncd", "<Down><C-Left>", 4, 0},
    {"Ctrl-Left inside a word to its start", "foo bar", "<End><Left><C-Left>", 4, 4},
    {"the six separators", "a\tb c,d;e:f=g", repeat("<C-Right>", 6), 12, 18},
};

TEST(MovementColumns, WordMoves) { run_cases(std::begin(kWordCases), std::end(kWordCases)); }

// One press shifts 8 columns, so 31 presses give 248. Of the 300 y's 52 stay in view, followed by
// z and the first character of the end marker.
TEST(MovementColumns, CtrlEndStopsAt248) {
  const std::string text = std::string(300, 'y') + "z";
  const RunResult r = run_on_file(text, repeat("<C-End>", 31));
  EXPECT_EQ(edit.scroll_columns, 248);
  EXPECT_EQ(r.row_text(0).substr(0, 54), std::string(52, 'y') + "z[");

  run_on_file(text, repeat("<C-End>", 40));
  EXPECT_EQ(edit.scroll_columns, 248) << "further presses only redraw";
  // Nine of the 40 presses come after the limit. If they were counted, 31 presses of Ctrl-Home
  // would not get back to 0.
  run_on_file(text, repeat("<C-End>", 40) + repeat("<C-Home>", 31));
  EXPECT_EQ(edit.scroll_columns, 0);
  const RunResult home = run_on_file(text, "<C-Home>");
  EXPECT_EQ(edit.scroll_columns, 0);
  EXPECT_EQ(home.row_text(0).substr(0, 3), "yyy");
}

// The cursor stays on offset 12 while its column is worked out again: 12 - 8 = 4, then 0 once 16
// columns are hidden, then 12 when both shifts are undone. The return to 12 shows that the clamped
// 0 is not what the way back starts from.
TEST(MovementColumns, ShiftsMoveOnlyTheScreenColumn) {
  const std::string text = "0123456789abcdefghij\r\nsecond";
  struct Case {
    const char* what;
    std::string keys;
    uint8_t want_col;
    uint8_t want_scroll;
  } cases[] = {
      {"Ctrl-End from column 12", repeat("<Right>", 12) + "<C-End>", 4, 8},
      {"twice: left of the view", repeat("<Right>", 12) + "<C-End><C-End>", 0, 16},
      {"and back", repeat("<Right>", 12) + "<C-End><C-End><C-Home><C-Home>", 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(text, c.keys);
    EXPECT_EQ(edit.cursor_offset, 12);
    EXPECT_EQ(cursor_row(), 0);
    EXPECT_EQ(cursor_col(), c.want_col);
    EXPECT_EQ(edit.wanted_column, c.want_col);
    EXPECT_EQ(edit.scroll_columns, c.want_scroll);
    EXPECT_EQ(r.cursor_col, c.want_col);
  }
}

// The shift hides "01234567" in row 0, and in row 1 the "[End of " of the marker, which is 8
// characters too.
TEST(MovementColumns, TheScreenFollowsTheShift) {
  const RunResult r = run_on_file("0123456789abcdefghij\r\n", "<C-End>");
  EXPECT_EQ(r.row_text(0).substr(0, 13), "89abcdefghij ");
  EXPECT_EQ(r.row_text(1).substr(0, 6), "file] ") << "the marker is scrolled too";
}

}  // namespace
