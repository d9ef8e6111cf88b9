// The vertical cursor keys through the real main loop: Up, Down, PgUp,
// PgDn, the window's top and bottom rows and the two ends of the text.
#include <gtest/gtest.h>

#include <string>

#include "screen/display.h"
#include "tests/behaviour/file_runs.h"
#include "text/text_buffer.h"

namespace {

// What every cursor command keeps true, checked on the text as loaded.
void expect_invariants(const std::string& text, const RunResult& r) {
  // These are ASSERTs because the checks below index the text with the same offsets. A failure
  // leaves this helper at once, but the calling test goes on.
  ASSERT_LE(edit.cursor_offset, edit.text_end);
  ASSERT_LE(edit.window_top, edit.cursor_offset);
  ASSERT_EQ(edit.text_end, text.size());
  const Offset top = edit.window_top;
  // A lone LF does not start a line, so an LF before window_top counts only when a CR stands
  // before it.
  EXPECT_TRUE(top == 0 || text[top - 1] == '\r' ||
              (text[top - 1] == '\n' && top >= 2 && text[top - 2] == '\r'))
      << "window_top " << top << " is a line start";
  // At offset 0 there is no byte before the cursor and at the end none under it, so the pair is
  // looked up only in between.
  if (edit.cursor_offset > 0 && edit.cursor_offset < text.size()) {
    EXPECT_FALSE(text[edit.cursor_offset - 1] == '\r' && text[edit.cursor_offset] == '\n')
        << "the cursor is not between CR and LF";
  }
  // The row is worked out a second way, by counting CRs from the window's top to the cursor. CR LF
  // therefore counts once and a lone LF not at all.
  int breaks = 0;
  for (size_t p = top; p < edit.cursor_offset; ++p) {
    if (text[p] == '\r') ++breaks;
  }
  EXPECT_EQ(cursor_row(), breaks);
  EXPECT_LE(cursor_row(), display.last_text_row);
  // The window shifts sideways in steps of 8 columns, so any other remainder means a broken shift.
  EXPECT_EQ(edit.scroll_columns % 8, 0);
  EXPECT_EQ(r.cursor_row, cursor_row()) << "the hardware cursor follows";
  EXPECT_EQ(r.cursor_col, cursor_col());
}

// The lines start at offsets 0, 5 and 10 and the text ends at 15. A refused Up or Down must leave
// the column alone too: after two Rights, Up keeps offset 2 and does not jump to the line's start.
TEST(MovementLines, UpOnTheFirstLineAndDownOnTheLastDoNothing) {
  const std::string text = "one\r\ntwo\r\nthree";
  struct Case {
    const char* keys;
    Offset want;
  } cases[] = {
      {"<Up>", 0},
      {"<Right><Right><Up>", 2},
      {"<Down><Down><Down>", 10},
      {"<Down><Down><End><Down>", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult r = run_on_file(text, c.keys);
    EXPECT_EQ(edit.cursor_offset, c.want);
    EXPECT_EQ(edit.window_top, 0);
    EXPECT_EQ(r.beeps, 0);
    expect_invariants(text, r);
  }
}

TEST(MovementLines, DownOnTheLastRowScrollsTheWindowUp) {
  const std::string text = numbered_lines(60);
  const RunResult r = run_on_file(text, repeat("<Down>", 23));
  EXPECT_EQ(cursor_row(), 22);
  EXPECT_EQ(edit.cursor_offset, line_offset(text, 24));
  EXPECT_EQ(edit.window_top, line_offset(text, 2));
  EXPECT_EQ(r.row_text(0).substr(0, 6), "line2 ");
  EXPECT_EQ(r.row_text(22).substr(0, 7), "line24 ");
  expect_invariants(text, r);
}

TEST(MovementLines, UpOnRowZeroScrollsTheWindowDown) {
  const std::string text = numbered_lines(60);
  const RunResult r = run_on_file(text, repeat("<Down>", 30) + repeat("<Up>", 23));
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(edit.cursor_offset, line_offset(text, 8));
  EXPECT_EQ(edit.window_top, line_offset(text, 8));
  EXPECT_EQ(r.row_text(0).substr(0, 6), "line8 ");
  expect_invariants(text, r);
}

// The cursor is on the last row and the last line at once, where a Down that scrolled before
// looking for a next line would move window_top off 0.
TEST(MovementLines, DownOnTheLastRowOfTheLastLine) {
  // 23 lines: the last one, unterminated, stands on the last row.
  const std::string text = numbered_lines(22) + "the last line";
  const size_t last = line_offset(text, 23);
  const RunResult r = run_on_file(text, repeat("<Down>", 22) + "<Right><Right><Down>");
  EXPECT_EQ(cursor_row(), 22);
  EXPECT_EQ(edit.cursor_offset, last + 2);
  EXPECT_EQ(edit.window_top, 0);
  expect_invariants(text, r);

  // The same from the very end of the text, pressed twice: the offset must not pass text.size().
  const RunResult at_end = run_on_file(text, repeat("<Down>", 22) + "<End><Down><Down>");
  EXPECT_EQ(edit.cursor_offset, text.size());
  EXPECT_EQ(edit.window_top, 0);
  EXPECT_EQ(at_end.row_text(0).substr(0, 6), "line1 ");
  expect_invariants(text, at_end);
}

// The wanted column outlives a line too short for it. Column 20 onto "bbbbb" stops at column 5
// while 20 is remembered, and the next Down returns to 20. Sideways keys replace it, so after End
// on the short line the following line is entered at column 5.
TEST(MovementLines, TheWantedColumnSurvivesShortLines) {
  const std::string text =
      std::string(30, 'a') + "\r\n" + "bbbbb\r\n" + std::string(30, 'c') + "\r\nab\tcd\r\n" +
      std::string(30, 'e') + "\r\n";
  // The column shown and the column aimed for are separate expectations, since they differ when a
  // line is short or a TAB is in the way. In "ab TAB cd" the TAB covers columns 2 to 7, so a
  // wanted 5 leaves the cursor on the TAB at column 2 with 5 still remembered.
  struct Case {
    const char* what;
    std::string keys;
    size_t want;
    uint8_t want_col;
    uint8_t want_wanted;
  } cases[] = {
      {"column 20 onto a line of 5", repeat("<Right>", 20) + "<Down>", line_offset(text, 2) + 5, 5, 20},
      {"and back to 20 on a line of 30", repeat("<Right>", 20) + "<Down><Down>",
       line_offset(text, 3) + 20, 20, 20},
      {"column 5 onto ab TAB cd: on the TAB", repeat("<Down>", 2) + repeat("<Right>", 5) + "<Down>",
       line_offset(text, 4) + 2, 2, 5},
      {"past the TAB to column 5 again", repeat("<Down>", 2) + repeat("<Right>", 5) + "<Down><Down>",
       line_offset(text, 5) + 5, 5, 5},
      {"Up through the short line", repeat("<Down>", 2) + repeat("<Right>", 20) + "<Up><Up>", 20, 20, 20},
      {"End sets the wanted column", "<Down><End><Down>", line_offset(text, 3) + 5, 5, 5},
      {"Home sets it to 0", repeat("<Right>", 9) + "<Home><Down>", line_offset(text, 2), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(text, c.keys);
    EXPECT_EQ(edit.cursor_offset, c.want);
    EXPECT_EQ(cursor_col(), c.want_col);
    EXPECT_EQ(edit.wanted_column, c.want_wanted);
    expect_invariants(text, r);
  }
}

// With the window scrolled 8 columns, the walk to the wanted column may
// pass it while many steps are left.
TEST(MovementLines, WantedColumnWithAScrolledWindow) {
  // With 8 columns hidden, a wanted column c on a line of letters is offset 8 + c: 0 gives 8 and 5
  // gives 13. On the line of TABs the first TAB fills the hidden columns and the second ends at
  // screen column 8. No stop exists at 5, so the cursor comes to rest after the second TAB, beyond
  // the wanted column.
  const std::string letters(40, 'x');
  const std::string text = letters + "\r\n" + letters + "\r\n\t\t\tabc\r\n";
  const size_t line2 = line_offset(text, 2);
  const size_t line3 = line_offset(text, 3);
  struct Case {
    const char* what;
    std::string keys;
    size_t want;
    uint8_t want_col;
  } cases[] = {
      {"wanted 0: after the eighth letter", "<C-End><Down>", line2 + 8, 0},
      {"wanted 0 upwards too", "<Down><C-End><Up>", 8, 0},
      {"wanted 5: after the thirteenth letter", "<C-End>" + repeat("<Right>", 5) + "<Down>", line2 + 13,
       5},
      {"three TABs, wanted 5: after the second TAB", "<Down><C-End>" + repeat("<Right>", 5) + "<Down>",
       line3 + 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(text, c.keys);
    // The vertical move must keep the sideways shift that Ctrl-End made; the expected offsets
    // depend on it.
    EXPECT_EQ(edit.scroll_columns, 8);
    EXPECT_EQ(edit.cursor_offset, c.want);
    EXPECT_EQ(cursor_col(), c.want_col);
    expect_invariants(text, r);
  }
}

TEST(MovementLines, PageUpWithAScrolledWindow) {
  const std::string text = numbered_lines(40, std::string(40, 'x'));
  struct Case {
    const char* what;
    std::string keys;
    uint8_t want_col;
    size_t want_index;
  } cases[] = {
      {"wanted 0: column 4 after the twelfth letter", repeat("<Down>", 29) + "<C-End><PgUp>", 4, 12},
      {"wanted 10: column 10", repeat("<Down>", 29) + "<C-End>" + repeat("<Right>", 10) + "<PgUp>", 10,
       18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(text, c.keys);
    EXPECT_EQ(edit.cursor_offset, line_offset(text, 13) + c.want_index);
    EXPECT_EQ(cursor_col(), c.want_col);
    expect_invariants(text, r);
  }
}

TEST(MovementLines, PageUpFromRowTenScrollsSevenLines) {
  const std::string text = numbered_lines(60);
  const RunResult r = run_on_file(text, repeat("<Down>", 39) + repeat("<Up>", 12) + "<PgUp>");
  // Line 40 on row 22 put line 18 on top; Up 12 times: line 28 on row 10.
  EXPECT_EQ(edit.cursor_offset, line_offset(text, 11));
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(edit.window_top, line_offset(text, 11));
  EXPECT_EQ(r.row_text(0).substr(0, 7), "line11 ");
  expect_invariants(text, r);
}

TEST(MovementLines, PageMovesGoSeventeenLinesOrToTheEnds) {
  const std::string text = numbered_lines(60) + "end";
  struct Case {
    const char* what;
    std::string keys;
    int want_line;
    int want_row;
    int want_top;
  } cases[] = {
      {"PgDn from the top", "<PgDn>", 18, 17, 1},
      {"PgDn twice scrolls the rest", "<PgDn><PgDn>", 35, 22, 13},
      {"PgDn past the end stops on the last line", repeat("<PgDn>", 5), 61, 22, 39},
      {"PgUp on the first line does nothing", "<PgUp>", 1, 0, 1},
      {"PgUp near the top stops on line 1", repeat("<Down>", 5) + "<PgUp>", 1, 0, 1},
      {"PgDn then PgUp rises without scrolling", "<PgDn><PgDn><PgUp>", 18, 5, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(text, c.keys);
    EXPECT_EQ(edit.cursor_offset, line_offset(text, c.want_line));
    EXPECT_EQ(cursor_row(), c.want_row);
    EXPECT_EQ(edit.window_top, line_offset(text, c.want_top));
    expect_invariants(text, r);
  }
}

TEST(MovementLines, PageDownKeepsTheWantedColumn) {
  const std::string text = numbered_lines(60, "abcdefghij");
  const RunResult r = run_on_file(text, repeat("<Right>", 4) + "<PgDn><PgDn>");
  EXPECT_EQ(edit.cursor_offset, line_offset(text, 35) + 4);
  EXPECT_EQ(cursor_col(), 4);
  EXPECT_EQ(edit.wanted_column, 4);
  expect_invariants(text, r);
}

TEST(MovementLines, TopAndBottomOfTheWindow) {
  const std::string text = numbered_lines(60);
  // After 30 Downs line 9 is on top; 17 Ups put the cursor on line 14, row 5.
  const std::string to_row_5 = repeat("<Down>", 30) + repeat("<Up>", 17);
  struct Case {
    const char* what;
    std::string keys;
    bool hook;
    int want_line;
    int want_row;
  } cases[] = {
      {"Alt-1 to the top row", to_row_5 + "<M-1>", true, 9, 0},
      {"Alt-2 to the bottom row", to_row_5 + "<M-2>", true, 31, 22},
      {"Ctrl-Up with the hook", to_row_5 + "<C-Up>", true, 9, 0},
      {"Ctrl-Down with the hook", to_row_5 + "<C-Down>", true, 31, 22},
      {"Alt-1 without the hook", to_row_5 + "<M-1>", false, 9, 0},
      {"Alt-2 without the hook", to_row_5 + "<M-2>", false, 31, 22},
      {"Ctrl-Up without the hook is no key", to_row_5 + "<C-Up>", false, 14, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(text, c.keys, c.hook);
    EXPECT_EQ(edit.cursor_offset, line_offset(text, c.want_line));
    EXPECT_EQ(cursor_row(), c.want_row);
    EXPECT_EQ(edit.window_top, line_offset(text, 9)) << "the window does not move";
    expect_invariants(text, r);
  }
}

// The text ends before the window does, so the bottom row has no line and the cursor stops on the
// last one, row 3. That line is empty, so the column 1 set by Right cannot be kept and the offset
// is the text's size.
TEST(MovementLines, BottomOfTheWindowOnAShortText) {
  const std::string text = "one\r\ntwo\r\nthree\r\n";
  const RunResult r = run_on_file(text, "<Right><M-2>");
  EXPECT_EQ(edit.cursor_offset, text.size()) << "the empty last line";
  EXPECT_EQ(cursor_row(), 3);
  expect_invariants(text, r);
}

// Ctrl-PgDn goes to the start of the last line, not to the end of the text, and undoes any
// sideways shift. When the text ends in a line break the last line is the empty one after it, so
// the start and the end of the text coincide.
TEST(MovementLines, CtrlPageDownGoesToTheLastLine) {
  const std::string terminated = numbered_lines(40);
  const RunResult a = run_on_file(terminated, "<C-End><C-End><C-PgDn>");
  EXPECT_EQ(edit.cursor_offset, terminated.size());
  EXPECT_EQ(edit.scroll_columns, 0);
  EXPECT_EQ(cursor_row(), 22);
  EXPECT_EQ(a.row_text(22).substr(0, 13), "[End of file]");
  expect_invariants(terminated, a);

  // Here the two differ: the cursor must stand before "last words", with the marker following
  // those words on the same row.
  const std::string unterminated = numbered_lines(40) + "last words";
  const RunResult b = run_on_file(unterminated, "<C-End><C-PgDn>");
  EXPECT_EQ(edit.cursor_offset, line_offset(unterminated, 41));
  EXPECT_EQ(edit.scroll_columns, 0);
  EXPECT_EQ(cursor_col(), 0);
  EXPECT_EQ(cursor_row(), 22);
  EXPECT_EQ(b.row_text(22).substr(0, 23), "last words[End of file]");
  expect_invariants(unterminated, b);
}

// Both lines are already on screen, so the cursor goes down to row 1 and window_top must stay 0
// rather than place the last line on the bottom row.
TEST(MovementLines, CtrlPageDownOnAShortText) {
  const std::string text = "one\r\ntwo";
  const RunResult r = run_on_file(text, "<C-PgDn>");
  EXPECT_EQ(edit.cursor_offset, 5);
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(edit.window_top, 0);
  expect_invariants(text, r);
}

// The keys before the last one scroll the window down, move off column 0 and shift the view, so
// each of the four zeros has something to undo.
TEST(MovementLines, CtrlPageUpGoesToTheTop) {
  const std::string text = numbered_lines(60);
  const RunResult r = run_on_file(text, repeat("<Down>", 40) + "<End><C-End><C-PgUp>");
  EXPECT_EQ(edit.cursor_offset, 0);
  EXPECT_EQ(edit.window_top, 0);
  EXPECT_EQ(edit.scroll_columns, 0);
  EXPECT_EQ(edit.wanted_column, 0);
  EXPECT_EQ(r.row_text(0).substr(0, 6), "line1 ");
  expect_invariants(text, r);
}

// In an empty text the start, the end and the window's top are one offset. Each key must find that
// it has nowhere to go, and the marker must still be drawn on row 0.
TEST(MovementLines, EmptyTextIgnoresEveryMove) {
  const RunResult r =
      run_on_file("", "<Up><Down><PgUp><PgDn><Left><Right><Home><End><C-Left><C-Right><M-1><M-2><C-PgDn>");
  EXPECT_EQ(edit.cursor_offset, 0);
  EXPECT_EQ(edit.cursor_pos, 0);
  EXPECT_EQ(r.beeps, 0);
  EXPECT_EQ(r.row_text(0).substr(0, 13), "[End of file]");
}

}  // namespace
