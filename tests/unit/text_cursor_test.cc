// The cursor commands called directly on a text set up in the test's own
// block: where they leave the cursor, and which redraws they ask for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/cursor_movement.h"
#include "input/main_loop.h"
#include "screen/display.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

// The commands work on global records, so each test starts with fresh ones. load() must come
// before place() and line_offset(), which scan the text, and edit.scroll_columns before place(),
// which derives a screen column. SetUp() runs once per test, not once per table row, so each loop
// sets again what its cases depend on.
class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit = EditState{};
    display = DisplayState{};
    key_dispatch = KeyDispatch{};
    window_draw = WindowDrawState{};
    block_.assign(TEXT_BLOCK_SIZE, 0);
    edit.text_block = block_.data();
  }
  // The global edit outlives the fixture, so it must not keep a pointer into block_, which is
  // freed with the fixture.
  void TearDown() override { edit.text_block = nullptr; }

  // Bytes of a longer earlier text stay behind the new one, so text_end alone says where the text
  // stops. The cursor and the window are not moved.
  void load(const std::string& text) {
    std::memcpy(block_.data(), text.data(), text.size());
    edit.text_end = static_cast<Offset>(text.size());
  }
  // Window from `top`; the cursor at `offset`, its row and column derived.
  void place(Offset offset, Offset top = 0) {
    edit.window_top = top;
    edit.cursor_offset = offset;
    uint8_t row = 0;
    // Counts the line starts after top that are not past offset. In "ab\r\ncd" with top 0, offset
    // 4 starts the second line and gives row 1, while offset 2, on the CR, gives row 0. An offset
    // before top would also give row 0.
    for (Offset p = top;;) {
      const Found next = next_line(p);
      if (!next.found || next.offset > offset) break;
      p = next.offset;
      ++row;
    }
    edit.cursor_pos = make_pos(row, 0);
    // The wanted column starts equal to the derived one, so a test that needs them to differ must
    // set it after place().
    edit.wanted_column = cursor_column();
  }
  // The last line ends in CR LF too, so text appended by the caller becomes a line of its own: 39
  // numbered lines plus "last" make 40.
  static std::string numbered_lines(int count, const std::string& body = "line") {
    std::string s;
    for (int i = 1; i <= count; ++i) s += body + std::to_string(i) + "\r\n";
    return s;
  }
  // Offset of the start of line k (from 1).
  Offset line_offset(int k) const {
    Offset p = 0;
    // Once no break is left, next_line() returns text_end, so a k past the last line gives
    // text_end.
    for (int i = 1; i < k; ++i) p = next_line(p).offset;
    return p;
  }

  std::vector<uint8_t> block_;
};

struct KeepColumnCase {
  const char* what;
  std::string line;
  uint8_t scroll;
  uint8_t wanted;
  Offset want_index;  // offset within the line
  uint8_t want_col;
};

// The target is scroll plus wanted, counted from the line's start. Unscrolled, the TAB in "ab\tcd"
// covers columns 2 to 7, so wanted 5 rests on it at column 2. With scroll 8 and three TABs, the
// target 13 is inside the second one, and the expected place is after it, at 16, shown as 8. The
// last case reaches 248 + 79 = 327, more than 8 bits hold.
const KeepColumnCase kKeepColumnCases[] = {
    {"wanted 0 stays at the start", "abcdef", 0, 0, 0, 0},
    {"the wanted column on a long line", std::string(30, 'x'), 0, 20, 20, 20},
    {"a short line: at its end", "abcde", 0, 20, 5, 5},
    {"an empty line", "", 0, 20, 0, 0},
    {"on the TAB that spans the column", "ab\tcd", 0, 5, 2, 2},
    {"just after a TAB that ends on it", "ab\tcd", 0, 8, 3, 8},
    {"scroll 8, wanted 0: after the eighth letter", std::string(40, 'x'), 8, 0, 8, 0},
    {"scroll 8, wanted 5: after the thirteenth letter", std::string(40, 'x'), 8, 5, 13, 5},
    {"scroll 8, three TABs: after the second", "\t\t\tabc", 8, 5, 2, 8},
    {"scroll 8, a short line", "abc", 8, 5, 3, 0},
    {"scroll 248, wanted 79 on a long line", std::string(400, 'x'), 248, 79, 327, 79},
};

TEST_F(CursorTest, KeepColumn) {
  for (const KeepColumnCase& c : kKeepColumnCases) {
    SCOPED_TRACE(c.what);
    load("top\r\n" + c.line + "\r\nnext");
    edit.scroll_columns = c.scroll;
    // "top\r\n" takes five bytes, so this is the start of the case's line. The row is left at 0 on
    // purpose, so that row 1 afterwards can only come from keep_column().
    edit.cursor_offset = 5;
    edit.cursor_pos = make_pos(0, 0);
    edit.wanted_column = c.wanted;
    keep_column(1);
    EXPECT_EQ(edit.cursor_offset, 5 + c.want_index);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_col(), c.want_col);
    EXPECT_EQ(edit.wanted_column, c.wanted) << "the wanted column is kept";
  }
}

TEST_F(CursorTest, StepsStayWithinTheLine) {
  // The CR is at offset 2, the second line starts at 4 and text_end is 6, which are the three
  // places where a step has to stop.
  load("ab\r\ncd");
  place(2);
  step_right();
  EXPECT_EQ(edit.cursor_offset, 2) << "Right on a CR does nothing";
  place(6);
  step_right();
  EXPECT_EQ(edit.cursor_offset, 6) << "Right at text_end does nothing";
  place(4);
  step_left();
  EXPECT_EQ(edit.cursor_offset, 4) << "Left never goes to the line above";
  EXPECT_EQ(edit.wanted_column, 0);
}

TEST_F(CursorTest, StepLeftTestsTheScreenColumn) {
  load(std::string(20, 'x'));
  // With scroll 8, offset 5 has text to its left but is shown at column 0, so Left stays put.
  // Offset 10 is shown at column 2 and can move to 9.
  edit.scroll_columns = 8;
  place(5);  // left of the view, shown at column 0
  step_left();
  EXPECT_EQ(edit.cursor_offset, 5);
  place(10);
  step_left();
  EXPECT_EQ(edit.cursor_offset, 9);
  EXPECT_EQ(cursor_col(), 1);
  EXPECT_EQ(edit.wanted_column, 1);
}

struct WordCase {
  const char* what;
  std::string line;
  Offset from;
  bool right;
  Offset want;
  uint8_t want_col;
};

// Offsets count from the start of the line. Ctrl-Right passes the word, one separator and then
// blanks and TABs, so "a,,b" stops on the second comma. In "a;\t \tb" the first TAB ends at column
// 8, the blank at 9 and the second TAB at 16, where b stands. The control-byte literal is split
// because the b after \x01 would be read as another hex digit.
const WordCase kWordCases[] = {
    {"Ctrl-Right over a comma and a blank", "foo, bar", 0, true, 5, 5},
    {"Ctrl-Right over one separator only", "a,,b", 0, true, 2, 2},
    {"Ctrl-Right to x", "foo, x", 0, true, 5, 5},
    {"Ctrl-Right to the end over blanks", "foo  ", 0, true, 5, 5},
    {"Ctrl-Right from a blank", "a  b", 1, true, 3, 3},
    {"Ctrl-Right over TABs after the separator", "a;\t \tb", 0, true, 5, 16},
    {"Ctrl-Right at the end does nothing", "foo", 3, true, 3, 3},
    {"Ctrl-Right on the last word goes to the end", "foo bar", 4, true, 7, 7},
    {"Ctrl-Right treats control bytes as word", "a\x01" "b c", 0, true, 4, 4},
    {"Ctrl-Right each separator kind: =", "a=b", 0, true, 2, 2},
    {"Ctrl-Right each separator kind: :", "a:b", 0, true, 2, 2},
    {"Ctrl-Left from the end", "foo, bar", 8, false, 5, 5},
    {"Ctrl-Left from b", "foo, bar", 5, false, 0, 0},
    {"Ctrl-Left from inside a word", "foo bar", 6, false, 4, 4},
    {"Ctrl-Left at the start does nothing", "foo", 0, false, 0, 0},
    {"Ctrl-Left over leading separators", "  ,x", 4, false, 3, 3},
    {"Ctrl-Left over separators only", " ;= ", 4, false, 0, 0},
};

TEST_F(CursorTest, WordMovesStayOnTheLine) {
  for (const WordCase& c : kWordCases) {
    SCOPED_TRACE(c.what);
    // "zz\r\n" puts the line at offset 4, and the lines on both sides give a move that crosses a
    // break somewhere wrong to land.
    load("zz\r\n" + c.line + "\r\nyy");
    place(static_cast<Offset>(4 + c.from));
    if (c.right) {
      word_right();
    } else {
      word_left();
    }
    EXPECT_EQ(edit.cursor_offset, 4 + c.want);
    EXPECT_EQ(cursor_col(), c.want_col);
    EXPECT_EQ(edit.wanted_column, c.want_col);
  }
}

TEST_F(CursorTest, WordRightOnTheLastLineStopsAtTextEnd) {
  load("ab cd");
  place(3);
  word_right();
  EXPECT_EQ(edit.cursor_offset, 5);
}

// Which redraw each command asks for, starting from none.
struct RedrawCase {
  const char* what;
  Command command;
  int line;  // the cursor's line (from 1)
  int top;   // the line on window row 0
  uint8_t want;
};

const RedrawCase kRedrawCases[] = {
    {"Up inside the window", cursor_up, 5, 1, 0},
    {"Up on row 0 scrolls", cursor_up, 10, 10, REDRAW_WINDOW},
    {"Up on the first line", cursor_up, 1, 1, 0},
    {"Down inside the window", cursor_down, 5, 1, 0},
    {"Down on the last row scrolls", cursor_down, 23, 1, REDRAW_WINDOW},
    {"Down on the last line, last row", cursor_down, 40, 18, REDRAW_WINDOW},
    {"PgUp without a scroll", page_up, 20, 1, 0},
    {"PgUp with a scroll", page_up, 30, 25, REDRAW_WINDOW},
    {"PgDn without a scroll", page_down, 2, 1, 0},
    {"PgDn with a scroll", page_down, 15, 1, REDRAW_WINDOW},
    {"Home", cursor_home, 5, 1, 0},
    {"End", cursor_end, 5, 1, 0},
    {"Left", cursor_left, 5, 1, 0},
    {"Right", cursor_right, 5, 1, 0},
    {"Ctrl-Left", word_left, 5, 1, 0},
    {"Ctrl-Right", word_right, 5, 1, 0},
    {"top of window", top_of_window, 12, 5, 0},
    {"bottom of window", bottom_of_window, 12, 5, 0},
    {"Ctrl-PgUp", top_of_file, 1, 1, REDRAW_WINDOW},
    {"Ctrl-PgDn", end_of_file, 1, 1, REDRAW_WINDOW},
    {"Ctrl-End", shift_text_left, 5, 1, REDRAW_WINDOW},
    {"Ctrl-Home at scroll 0", shift_text_right, 5, 1, REDRAW_WINDOW},
};

TEST_F(CursorTest, RedrawRequests) {
  for (const RedrawCase& c : kRedrawCases) {
    SCOPED_TRACE(c.what);
    load(numbered_lines(39) + "last");
    const Offset top = line_offset(c.top);
    // Two bytes into the line, so that Left, Right and the word moves have somewhere to go and the
    // last line's cursor is not at text_end.
    place(static_cast<Offset>(line_offset(c.line) + 2), top);
    window_draw.redraw_request = 0;
    c.command();
    EXPECT_EQ(window_draw.redraw_request, c.want);
  }
}

TEST_F(CursorTest, DownOnTheLastRowAtTextEndDoesNothing) {
  load(numbered_lines(39) + "last");
  // At text_end Down asks for no redraw, unlike the table's case on the same line and row, where
  // the cursor is two bytes in.
  place(edit.text_end, line_offset(18));
  ASSERT_EQ(cursor_row(), 22);
  cursor_down();
  EXPECT_EQ(window_draw.redraw_request, 0);
  EXPECT_EQ(edit.cursor_offset, edit.text_end);
  EXPECT_EQ(edit.window_top, line_offset(18));
}

TEST_F(CursorTest, DownOnTheLastRowOfTheLastLineReturnsToTheWantedColumn) {
  load(numbered_lines(39) + "last line");
  place(static_cast<Offset>(line_offset(40) + 7), line_offset(18));
  // Set after place(), which would have made it 7.
  edit.wanted_column = 2;
  cursor_down();
  EXPECT_EQ(edit.cursor_offset, line_offset(40) + 2);
  EXPECT_EQ(cursor_row(), 22);
  EXPECT_EQ(edit.window_top, line_offset(18));
}

TEST_F(CursorTest, ShiftsStopAt248AndZero) {
  load("abc");
  place(0);
  // 31 steps of 8 columns make exactly 248. One more would be 256, which wraps to 0 in the 8-bit
  // field.
  for (int i = 0; i < 31; ++i) shift_text_left();
  EXPECT_EQ(edit.scroll_columns, MAX_SCROLL);
  shift_text_left();
  EXPECT_EQ(edit.scroll_columns, MAX_SCROLL);
  for (int i = 0; i < 31; ++i) shift_text_right();
  EXPECT_EQ(edit.scroll_columns, 0);
  shift_text_right();
  EXPECT_EQ(edit.scroll_columns, 0);
}

TEST_F(CursorTest, ShiftsKeepTheCursorInTheText) {
  load(std::string(20, 'x') + "\r\n" + std::string(100, 'y'));
  // The second line starts at 20 + 2 = 22, so the cursor is at column 12. The first shift shows it
  // at 4; after the second the view starts at 16 and the cursor is left of it.
  place(22 + 12);
  shift_text_left();
  EXPECT_EQ(edit.cursor_offset, 34);
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_col(), 4);
  EXPECT_EQ(edit.wanted_column, 4);
  shift_text_left();
  EXPECT_EQ(cursor_col(), 0) << "left of the view";
  EXPECT_EQ(edit.wanted_column, 0);
}

}  // namespace
