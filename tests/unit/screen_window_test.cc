// The text window drawn into the virtual host's cells from texts set up
// directly, and the routines that lay the window over the text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/screen_fixture.h"
#include "input/main_loop.h"
#include "platform/bios.h"
#include "platform/virtual/virtual_host.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "tests/harness/case_name.h"
#include "text/text_buffer.h"

namespace {

// Checks how the text block becomes rows of cells, and how the window is laid over the text when
// the cursor moves. A test loads a text, sets window_top, scroll or selection in the global edit
// record, calls a drawing or placing routine, and compares the cells or the record. Drawing reads
// the record; place_cursor_row and goto_offset change it. goto_offset raises
// window_draw.redraw_request when it re-lays the window, while place_cursor_row leaves that
// request to its caller. Nothing here draws on such a request, so tests that look at cells call
// the drawing routines themselves.
constexpr uint8_t N = 0x07;  // normal attribute after start-up on attribute 07h
constexpr uint8_t I = 0x70;  // inverse attribute

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { open_screen(25, 80); }
  void TearDown() override { edit.text_block = nullptr; }

  // Tests call this again for another size. It resets the edit record and zeroes the block, so
  // load, scroll and selection have to come after it.
  void open_screen(int rows, int columns, uint8_t cursor_attribute = 0x07) {
    VirtualConfig config;
    config.rows = rows;
    config.columns = columns;
    config.cursor_attribute = cursor_attribute;
    open_virtual_screen(config);
    block_.assign(TEXT_BLOCK_SIZE, 0);
    edit.text_block = block_.data();
  }

  void load(const std::string& text) {
    // No terminator is copied; text_end alone marks where the text stops. The text must fit in
    // TEXT_BLOCK_SIZE bytes.
    std::memcpy(block_.data(), text.data(), text.size());
    edit.text_end = static_cast<Offset>(text.size());
  }

  std::vector<uint8_t> cells() const { return virtual_host_cells(); }
  uint8_t ch(int row, int col) const { return cells()[(row * bios_screen_columns() + col) * 2]; }
  uint8_t attr(int row, int col) const {
    return cells()[(row * bios_screen_columns() + col) * 2 + 1];
  }
  // One row as text, trailing blanks cut.
  std::string row_text(int row) const {
    std::string s;
    for (int c = 0; c < bios_screen_columns(); ++c) s += static_cast<char>(ch(row, c));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // One row's attributes: 'n' normal, 'I' inverse, '?' anything else;
  // trailing normal cells cut.
  std::string row_attrs(int row) const {
    std::string s;
    for (int c = 0; c < bios_screen_columns(); ++c) {
      uint8_t a = attr(row, c);
      s += a == display.normal_attr ? 'n' : a == display.inverse_attr ? 'I' : '?';
    }
    // A row in normal attributes only comes out as an empty string, since npos + 1 wraps to 0.
    return s.substr(0, s.find_last_not_of('n') + 1);
  }

  // Text of `count` lines "line 0", "line 1", ... each ended with CR LF.
  static std::string numbered_lines(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }
  static Offset start_of_line(const std::string& text, int line) {
    size_t at = 0;
    for (int i = 0; i < line; ++i) at = text.find("\r\n", at) + 2;
    return static_cast<Offset>(at);
  }

  std::vector<uint8_t> block_;
};

// ---- Rows of text ----

struct RowCase {
  const char* name;
  std::string text;
  int columns;
  uint8_t scroll;
  std::vector<std::string> rows;  // expected rows from row 0, trailing blanks cut
};

class DrawRowTest : public WindowTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(DrawRowTest, ShowsTheTextAsExpected) {
  const RowCase& c = GetParam();
  // The width has to be set before the text is loaded, because open_screen clears the block.
  open_screen(25, c.columns);
  load(c.text);
  edit.scroll_columns = c.scroll;
  draw_window();
  for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row_text(static_cast<int>(r)), c.rows[r]) << "row " << r;
  for (int r = static_cast<int>(c.rows.size()); r <= display.last_text_row; ++r) {
    EXPECT_EQ(row_text(r), "") << "row " << r << " below the marker";
  }
}

const std::string A80(80, 'a');
const std::string MORE(1, '\x04');

// Tabs run to the next multiple of 8, so one at column 5 fills 5 to 7. On 20 columns a tab at 17
// would reach 23 with X at 24, so 17 and 18 are blank and 19 holds the mark. Scrolling drops cells
// from the left of the finished line, marker included: of "abc[End of file]" a scroll of 8 leaves
// "of file]". The marker is 13 cells long, so after one letter it just fits 14 columns, and a
// scroll of 16 hides it whole.
INSTANTIATE_TEST_SUITE_P(
    Window, DrawRowTest,
    ::testing::Values(
        RowCase{"EmptyTextShowsTheMarkerOnRowZero", "", 80, 0, {"[End of file]"}},
        RowCase{"ThreeLettersWithoutLineEndAreFollowedByTheMarker", "abc", 80, 0, {"abc[End of file]"}},
        RowCase{"ATextEndingInCrLfHasTheMarkerAloneOnTheNextRow", "abc\r\n", 80, 0, {"abc", "[End of file]"}},
        RowCase{"ALoneCrEndsALine", "ab\rcd", 80, 0, {"ab", "cd[End of file]"}},
        RowCase{"AnLfInsideALineIsACharacter", "a\nb\r\n", 80, 0, {"a\nb", "[End of file]"}},
        RowCase{"ExactlyScreenWideLineShowsNoMoreMark", A80 + "\r\nnext", 80, 0, {A80, "next[End of file]"}},
        RowCase{"OneColumnMoreShowsTheMoreMark", A80 + "b\r\nnext", 80, 0,
                {std::string(79, 'a') + MORE, "next[End of file]"}},
        RowCase{"ScreenWideLastLineWithoutLineEndPutsTheMarkerBelow", A80, 80, 0, {A80, "[End of file]"}},
        RowCase{"TabAtColumnFiveFillsFiveToSeven", "abcde\tX", 80, 0, {"abcde   X[End of file]"}},
        RowCase{"TabAtColumnEightFillsEightToFifteen", "abcdefgh\tX", 80, 0,
                {"abcdefgh        X[End of file]"}},
        RowCase{"TabNearTheEdgeOfANarrowScreenFillsToTheEdge", std::string(17, 'a') + "\tX\r\nz", 20, 0,
                {std::string(17, 'a') + "  " + MORE, "z[End of file]"}},
        RowCase{"ScrollEightShowsTheLastTwoOfTenLetters", "abcdefghij\r\n", 80, 8, {"ij", "file]"}},
        RowCase{"ScrollCarriesIntoTheMarkerOnTheSameRow", "abc", 80, 8, {"of file]"}},
        RowCase{"ScrollPastTheWholeMarkerLeavesTheRowBlank", "\r\n", 80, 16, {"", ""}},
        RowCase{"AMarkerThatDoesNotFitEndsInTheMoreMark", "abcde", 10, 0, {"abcde[End" + MORE}},
        RowCase{"AMarkerThatJustFitsHasNoMoreMark", "abcdefghi\r\nx", 14, 0, {"abcdefghi", "x[End of file]"}}),
    CaseName());

TEST_F(WindowTest, MoreMarkIsInverseAndTextIsNormal) {
  load(A80 + "b");
  draw_window();
  EXPECT_EQ(ch(0, 79), MORE_MARK);
  EXPECT_EQ(attr(0, 79), I);
  EXPECT_EQ(attr(0, 78), N);
  EXPECT_EQ(row_text(1), "[End of file]");
}

// The bytes form a terminal escape sequence followed by two codes outside printable ASCII; they
// must take six cells and have no other effect.
TEST_F(WindowTest, AnyByteIsShownAsItsOwnCell) {
  load(std::string("\x1b[2J\x01\xfe", 6));
  draw_window();
  EXPECT_EQ(ch(0, 0), 0x1B);
  EXPECT_EQ(ch(0, 4), 0x01);
  EXPECT_EQ(ch(0, 5), 0xFE);
}

TEST_F(WindowTest, TheMarkerIsDrawnOnceAndRowsBelowItAreBlank) {
  load("abc\r\n");
  // Stale cells from an earlier picture must go.
  for (int r = 0; r <= display.last_text_row; ++r) put_string_at(static_cast<uint8_t>(r), 0, "stale");
  draw_window();
  EXPECT_EQ(row_text(1), "[End of file]");
  for (int r = 2; r <= display.last_text_row; ++r) EXPECT_EQ(row_text(r), "") << r;
  draw_window();  // a second redraw shows the marker again
  EXPECT_EQ(row_text(1), "[End of file]");
}

TEST_F(WindowTest, DrawTextRowReturnsTheStartOfTheNextRow) {
  // Offsets: CR LF at 2 and 3, a lone CR at 6, then a line of 1 + 80 + 2 = 83 characters from 7 to
  // 89 with its CR LF at 90 and 91. The last line starts at 92 and ends at text_end, 96. At
  // text_end the result stays there, so drawing further rows cannot run past the text.
  load("ab\r\ncd\rx" + A80 + "yz\r\nlast");
  EXPECT_EQ(draw_text_row(0, 0), 4);
  EXPECT_EQ(draw_text_row(4, 1), 7);
  EXPECT_EQ(draw_text_row(7, 2), 7 + 83 + 2);  // a cut-off line skips to the next
  EXPECT_EQ(draw_text_row(92, 3), edit.text_end);
  EXPECT_EQ(draw_text_row(edit.text_end, 4), edit.text_end);
}

// ---- Selection ----

TEST_F(WindowTest, SelectionTwoToFiveHighlightsOffsetsTwoThreeAndFour) {
  // The selection is half open: offset 5 is the first one outside it, so 'f' stays normal.
  load("abcdefg");
  edit.selection_start = 2;
  edit.selection_end = 5;
  draw_window();
  EXPECT_EQ(row_attrs(0), "nnIII");
}

TEST_F(WindowTest, TheMarkerIsNeverHighlighted) {
  load("abc");
  edit.selection_start = 0;
  // The end lies far beyond the three characters of text, yet the marker's cells belong to no
  // offset and stay normal.
  edit.selection_end = 0xFFFF;
  draw_window();
  EXPECT_EQ(row_text(0), "abc[End of file]");
  EXPECT_EQ(row_attrs(0), "III");
}

// The tab is a single offset but covers columns 2 to 7, so selecting one byte turns six cells
// inverse.
TEST_F(WindowTest, ASelectedTabShowsAsInverseBlanks) {
  load("ab\tc");
  edit.selection_start = 2;
  edit.selection_end = 3;
  draw_window();
  EXPECT_EQ(row_attrs(0), "nnIIIIII");
}

TEST_F(WindowTest, NoSelectionHighlightsNothing) {
  load("abc\r\ndef");
  draw_window();
  EXPECT_EQ(row_attrs(0), "");
  EXPECT_EQ(row_attrs(1), "");
}

// ---- The partial redraws ----

TEST_F(WindowTest, DrawCursorLineDrawsOnlyTheCursorsRow) {
  std::string text = numbered_lines(5);
  load(text);
  draw_window();
  put_string_at(0, 0, "keep");
  put_string_at(3, 0, "keep");
  edit.cursor_offset = static_cast<Offset>(start_of_line(text, 2) + 3);
  set_cursor_row(2);
  // The text is changed at the line's start while the cursor is three bytes in, so the redraw must
  // go back to the start of the line to show it.
  block_[start_of_line(text, 2)] = 'L';
  draw_cursor_line();
  EXPECT_EQ(row_text(2), "Line 2");
  EXPECT_EQ(row_text(0), "keep 0");
  EXPECT_EQ(row_text(3), "keep 3");
}

TEST_F(WindowTest, DrawFromCursorLineRedrawsFromTheCursorsRowDown) {
  std::string text = numbered_lines(3);
  load(text);
  draw_window();
  put_string_at(0, 0, "keep");
  for (int r = 1; r <= display.last_text_row; ++r) put_string_at(static_cast<uint8_t>(r), 0, "stale");
  edit.cursor_offset = start_of_line(text, 1);
  set_cursor_row(1);
  draw_from_cursor_line();
  EXPECT_EQ(row_text(0), "keep 0");
  EXPECT_EQ(row_text(1), "line 1");
  EXPECT_EQ(row_text(2), "line 2");
  EXPECT_EQ(row_text(3), "[End of file]");
  EXPECT_EQ(row_text(4), "");
}

TEST_F(WindowTest, TheWindowIsDrawnFromWindowTop) {
  std::string text = numbered_lines(40);
  load(text);
  edit.window_top = start_of_line(text, 10);
  draw_window();
  EXPECT_EQ(row_text(0), "line 10");
  EXPECT_EQ(row_text(22), "line 32");
  EXPECT_EQ(row_text(23), "");  // the status row is not the window's
}

// ---- Laying the window ----

TEST_F(WindowTest, ClampRowOnATwentyFiveRowScreenKeepsTwoToTwenty) {
  // The limits are two rows from either edge of the window: 2 at the top and 22 - 2 = 20 at the
  // bottom.
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {12, 12}, {20, 20}, {21, 20}, {22, 20}, {255, 20}};
  for (auto [row, want] : cases) EXPECT_EQ(clamp_row(row), want) << int(row);
}

TEST_F(WindowTest, ClampRowOnATinyWindowStaysInsideIt) {
  for (uint8_t last = 0; last < 6; ++last) {
    display.last_text_row = last;
    // An int counter is needed, as a uint8_t would wrap before reaching 256. Below a last row of 4
    // the two margins cross, for instance 2 and 1 when it is 3, and staying inside the window
    // takes precedence.
    for (int row = 0; row < 256; ++row) {
      EXPECT_LE(clamp_row(static_cast<uint8_t>(row)), last) << "last " << int(last) << " row " << row;
    }
  }
}

struct PlaceCase {
  const char* name;
  int line;     // the cursor's line
  int extra;    // bytes into that line
  uint8_t row;  // the row asked for
  int top_line;
  uint8_t cursor_row;
};

class PlaceCursorRowTest : public WindowTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceCursorRowTest, LaysTheWindow) {
  const PlaceCase& c = GetParam();
  std::string text = numbered_lines(40);
  load(text);
  edit.window_top = start_of_line(text, 30);
  place_cursor_row(static_cast<Offset>(start_of_line(text, c.line) + c.extra), c.row);
  EXPECT_EQ(edit.window_top, start_of_line(text, c.top_line));
  EXPECT_EQ(cursor_row(), c.cursor_row);
  EXPECT_EQ(cursor_col(), c.extra);
  EXPECT_EQ(edit.wanted_column, c.extra);
  EXPECT_EQ(window_draw.redraw_request, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Window, PlaceCursorRowTest,
    ::testing::Values(PlaceCase{"OffsetZero", 0, 0, 10, 0, 0},
                      PlaceCase{"FirstLine", 0, 4, 10, 0, 0},
                      PlaceCase{"OnlyThreeLinesAbove", 3, 2, 10, 0, 3},
                      PlaceCase{"EnoughLinesAbove", 15, 1, 10, 5, 10},
                      PlaceCase{"RowZero", 15, 3, 0, 15, 0}),
    CaseName());

TEST_F(WindowTest, PlaceCursorRowTakesTheColumnWithTabsExpanded) {
  load("x\r\nab\tcd");
  // Offset 7 is the 'd'. "ab" takes columns 0 and 1, the tab 2 to 7 and 'c' 8, which puts the
  // cursor at 9. Row 5 was asked for, but a single line lies above, hence row 1.
  place_cursor_row(7, 5);  // after "ab", TAB, "c"
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_col(), 9);
  EXPECT_EQ(edit.wanted_column, 9);
}

// Row 12 does not exist on a screen of 8 rows, so a smaller row has to be taken. The window top is
// checked against the row actually chosen, which keeps the two consistent without fixing the
// number.
TEST_F(WindowTest, PlaceCursorRowNeverPutsTheCursorBelowTheWindow) {
  open_screen(8, 80);  // five text rows
  std::string text = numbered_lines(40);
  load(text);
  place_cursor_row(start_of_line(text, 30), 12);
  EXPECT_LE(cursor_row(), display.last_text_row);
  EXPECT_EQ(edit.window_top, start_of_line(text, 30 - cursor_row()));
}

TEST_F(WindowTest, GotoOffsetInsideTheWindowMovesOnlyTheCursor) {
  std::string text = numbered_lines(60);
  load(text);
  edit.window_top = start_of_line(text, 10);
  goto_offset(static_cast<Offset>(start_of_line(text, 20) + 2));
  EXPECT_EQ(edit.window_top, start_of_line(text, 10));
  EXPECT_EQ(cursor_row(), 10);
  EXPECT_EQ(cursor_col(), 2);
  EXPECT_EQ(edit.wanted_column, 2);
  EXPECT_EQ(window_draw.redraw_request, 0);
}

struct GotoCase {
  const char* name;
  int line;  // target line; -1: the end of the text
  int top_line;
  uint8_t cursor_row;
};

class GotoOffsetTest : public WindowTest, public ::testing::WithParamInterface<GotoCase> {};

TEST_P(GotoOffsetTest, ReLaysTheWindowAtRowTwelve) {
  const GotoCase& c = GetParam();
  std::string text = numbered_lines(60);
  load(text);
  edit.window_top = start_of_line(text, 20);
  Offset target = c.line < 0 ? edit.text_end : start_of_line(text, c.line);
  goto_offset(target);
  EXPECT_EQ(edit.cursor_offset, target);
  EXPECT_EQ(edit.window_top, start_of_line(text, c.top_line));
  EXPECT_EQ(cursor_row(), c.cursor_row);
  EXPECT_EQ(window_draw.redraw_request, REDRAW_WINDOW);
}

INSTANTIATE_TEST_SUITE_P(
    Window, GotoOffsetTest,
    ::testing::Values(GotoCase{"AboveTheWindow", 15, 3, 12},
                      GotoCase{"BelowTheWindow", 50, 38, 12},
                      GotoCase{"NearTheTopOfTheText", 5, 0, 5},
                      GotoCase{"TheEndOfTheText", -1, 48, 12}),
    CaseName());

// The end is already visible on row 1 and window_top stays 0, yet the redraw is still requested: a
// jump to text_end takes the re-lay path whatever the window shows.
TEST_F(WindowTest, GotoOffsetToTheEndOfAShortTextReLaysEvenWhenOnScreen) {
  load("ab\r\ncd");
  goto_offset(edit.text_end);
  EXPECT_EQ(window_draw.redraw_request, REDRAW_WINDOW);
  EXPECT_EQ(edit.window_top, 0);
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_col(), 2);
}

// ---- Any size is survived ----

// Every size writes only inside rows x columns cells; the cells of the
// host's array beyond them keep their blank.
class TinyScreenTest : public WindowTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// Runs the drawing and placing routines at sizes where margins, indicators and texts do not fit.
// The text combines a leading tab, a line far wider than most of the screens and a selection
// across its start. On exit from a pass the screen has been repainted, so the next scroll value
// begins from a full picture.
TEST_P(TinyScreenTest, NothingIsWrittenOutsideTheScreen) {
  auto [rows, columns] = GetParam();
  open_screen(rows, columns, 0x1F);  // every write leaves an attribute other than 07h
  std::string text = "\tlong " + std::string(300, 'x') + "\r\nab\tc\r\n" + numbered_lines(30);
  load(text);
  edit.selection_start = 1;
  edit.selection_end = 40;
  set_status_name("a-rather-long-buffer-name-of-forty-chars");
  for (uint8_t scroll : {0, 8, 248}) {
    edit.scroll_columns = scroll;
    draw_window();
    goto_offset(static_cast<Offset>(text.size() / 2));
    // This offset is column 6 of the last numbered line, so on the screens of 1 and 5 columns the
    // cursor column has to be held inside the width.
    place_cursor_row(static_cast<Offset>(text.size() - 3), clamp_row(cursor_row()));
    EXPECT_LE(cursor_row(), display.last_text_row);
    EXPECT_LT(cursor_col(), display.screen_columns);
    draw_from_cursor_line();
    draw_cursor_line();
    show_status_line();
    show_message(" A message of some length that is longer than any narrow screen is wide.");
    show_mode_indicators();
    put_string_at(0, 0, "a string with no clipping that runs over");
    // Five digits start on the very last cell, so four of them would fall outside and must be
    // dropped. The calls after it name row 255, one past the last row even on the tallest screen.
    screen_offset(static_cast<uint8_t>(rows - 1), static_cast<uint8_t>(columns - 1));
    put_number(65535);
    put_input_mark(255, 255);
    clear_to_eol(255, 0);
    clear_text_area();
    draw_window();
  }
  const uint8_t* video = bios_video_memory();
  size_t used = static_cast<size_t>(rows) * columns * 2;
  size_t stray = 0;
  // The attribute is compared as well, because a blank written outside would carry 0x1F or its
  // inverse instead of 07h. Strays are counted, so a failure gives one number.
  for (size_t i = used; i < size_t{MAX_SCREEN_ROWS} * MAX_SCREEN_COLUMNS * 2; i += 2) {
    if (video[i] != ' ' || video[i + 1] != 0x07) ++stray;
  }
  EXPECT_EQ(stray, 0u);
}

INSTANTIATE_TEST_SUITE_P(Window, TinyScreenTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{2, 10}, std::pair{3, 5},
                                           std::pair{4, 21}, std::pair{24, 80}, std::pair{255, 255}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                           // Test names may hold only letters, digits and underscores, so the size
                           // is written with an x, as in 24x80.
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
