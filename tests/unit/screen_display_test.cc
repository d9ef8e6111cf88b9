// Display set-up, "Rows" and the re-lay after a resize, on the virtual host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/screen_fixture.h"
#include "commands/rows.h"
#include "files/buffers.h"
#include "input/main_loop.h"
#include "platform/bios.h"
#include "platform/virtual/virtual_host.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

// Exercises display set-up, the rows command and the adoption of a new screen size against the
// in-memory host, then reads back the editor's records and the host's cells. A test opens a
// screen, loads text into a block the fixture owns, sets window_top, cursor offset and cursor row
// so that they agree, and calls the routine under test. The records edit, display, status and
// buffers are globals, so tear-down drops the pointers into the fixture's blocks before these are
// freed. Resize tests change the host first and call adopt_screen_size afterwards.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_.assign(TEXT_BLOCK_SIZE, 0);
    other_block_.assign(TEXT_BLOCK_SIZE, 0);
    open_screen(25, 80);
  }
  void TearDown() override {
    edit.text_block = nullptr;
    buffers = BufferTable{};
  }

  VirtualConfig config_for(int rows, int columns) {
    VirtualConfig config;
    config.rows = rows;
    config.columns = columns;
    config.any_size = true;
    return config;
  }
  void open_screen(int rows, int columns, bool colour = true, uint8_t cursor_attribute = 0x07) {
    VirtualConfig config = config_for(rows, columns);
    config.colour = colour;
    config.cursor_attribute = cursor_attribute;
    open_virtual_screen(config);
    // Block and file name are set after open_virtual_screen, because that call resets the program
    // records and would discard them.
    edit.text_block = block_.data();
    std::strcpy(edit.file_name, "notes.txt");
    set_status_name(edit.file_name);
  }
  // The host's screen takes a new size, as the terminal does when the
  // user resizes it; the editor has not looked yet.
  // Below the smallest layout the host shows its notice instead.
  void resize_host(int rows, int columns) {
    // With any_size off the host applies its smallest layout. The program records are not reset,
    // so the editor still holds the old geometry until adopt_screen_size runs.
    VirtualConfig config = config_for(rows, columns);
    config.any_size = false;
    virtual_host_begin(config);
  }

  void load(const std::string& text) {
    std::memcpy(block_.data(), text.data(), text.size());
    edit.text_end = static_cast<Offset>(text.size());
  }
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
  // Counts the line breaks from window_top to the cursor: the row the
  // cursor must stand on.
  static int breaks_between(const EditState& e, const std::string& text) {
    int n = 0;
    for (size_t i = e.window_top; i < e.cursor_offset; ++i) {
      if (text[i] == '\r') ++n;
    }
    return n;
  }

  uint8_t ch(int row, int col) const { return virtual_host_cells()[(row * bios_screen_columns() + col) * 2]; }
  std::string row_text(int row) const {
    std::string s;
    for (int c = 0; c < bios_screen_columns(); ++c) s += static_cast<char>(ch(row, c));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty
    // string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  std::vector<uint8_t> block_;
  std::vector<uint8_t> other_block_;
};

// ---- Set-up ----

TEST_F(DisplayTest, ColourTakesItsAttributesFromTheCursorCell) {
  // 0x1F is colour 7 with the intensity bit on background 1. The swap makes 7 the background and 1
  // the foreground, while the intensity stays in the foreground: 0x70 + 0x08 + 0x01 = 0x79.
  open_screen(25, 80, true, 0x1F);
  EXPECT_EQ(display.video_mode, VIDEO_MODE_COLOUR);
  EXPECT_EQ(display.normal_attr, 0x1F);
  EXPECT_EQ(display.inverse_attr, 0x79);
}

TEST_F(DisplayTest, MonochromeIgnoresTheCursorCell) {
  open_screen(25, 80, false, 0x1F);
  EXPECT_EQ(display.video_mode, VIDEO_MODE_MONO);
  EXPECT_EQ(display.normal_attr, 0x07);
  EXPECT_EQ(display.inverse_attr, 0x70);
}

TEST_F(DisplayTest, AnUnsupportedModeIsReportedToTheCallerAndChangesNothing) {
  VirtualConfig config = config_for(23, 80);
  config.any_size = false;  // below 80 x 24 the virtual PC reports no usable mode
  // The host is started directly: open_virtual_screen would turn any_size back on and reset the
  // record that must stay unchanged.
  virtual_host_begin(config);
  ASSERT_EQ(bios_video_mode(), VIDEO_MODE_UNSUPPORTED);
  const DisplayState before = display;
  Result shown = setup_display();
  EXPECT_FALSE(shown.ok);
  ASSERT_NE(shown.message, nullptr);
  EXPECT_STREQ(shown.message, " This display adapter/mode is not supported.");
  EXPECT_EQ(display.video_mode, before.video_mode);
  EXPECT_EQ(display.last_text_row, before.last_text_row);
}

TEST_F(DisplayTest, GeometryComesFromTheScreenSize) {
  const struct {
    int rows, columns;
    uint8_t last_text_row;
  } cases[] = {{25, 80, 22}, {24, 80, 21}, {50, 132, 47}, {255, 255, 252}};
  // Rows count from 0 and the bottom two hold the status row and the key bar, so last_text_row is
  // rows - 3: 25 gives 22 and 255 gives 252.
  for (auto c : cases) {
    open_screen(c.rows, c.columns);
    EXPECT_EQ(display.last_text_row, c.last_text_row);
    EXPECT_EQ(display.screen_columns, c.columns);
    EXPECT_EQ(edit.wrap_width, c.columns);  // the first buffer's line width
    EXPECT_EQ(display.ega_vga_present, 1);
  }
}

TEST_F(DisplayTest, TakeScreenSizeNeverUnderflows) {
  take_screen_size(1, 1);
  EXPECT_EQ(display.last_text_row, 0);
  EXPECT_EQ(display.screen_columns, 1);
  take_screen_size(3, 0);
  EXPECT_EQ(display.last_text_row, 0);
  EXPECT_EQ(display.screen_columns, 1);
  take_screen_size(4, 2);
  EXPECT_EQ(display.last_text_row, 1);
}

// ---- "Rows" ----

TEST_F(DisplayTest, RowsStepsTwentyFiveFortyFiftyTwentyFive) {
  load(numbered_lines(10));
  // The screen is not reopened between passes, so each step starts from the size the previous one
  // left, beginning at 25.
  for (int rows : {40, 50, 25, 40}) {
    window_draw.redraw_request = 0;
    status.message_shown = 1;
    rows_command();
    EXPECT_EQ(bios_screen_rows(), rows);
    EXPECT_EQ(display.last_text_row, rows - 3);
    EXPECT_EQ(display.screen_columns, 80);
    EXPECT_EQ(window_draw.redraw_request, REDRAW_WINDOW);
    EXPECT_EQ(status.message_shown, 0);
    EXPECT_EQ(row_text(rows - 2).substr(0, 9), " Buffer: ");
    EXPECT_EQ(row_text(rows - 1).substr(0, 6), " 1Help");
  }
}

TEST_F(DisplayTest, RowsBackToTwentyFiveKeepsTheCursorsLineOnRowTwentyOne) {
  open_screen(50, 80);
  std::string text = numbered_lines(100);
  load(text);
  edit.window_top = start_of_line(text, 5);
  edit.cursor_offset = start_of_line(text, 35);
  set_cursor_row(30);
  rows_command();
  EXPECT_EQ(bios_screen_rows(), 25);
  EXPECT_EQ(cursor_row(), 21);
  EXPECT_EQ(edit.window_top, start_of_line(text, 14));  // moved down by 9 lines
  EXPECT_EQ(edit.cursor_offset, start_of_line(text, 35));
}

TEST_F(DisplayTest, RowsWithoutAnAdapterThatFollowsOnlyShowsItsMessage) {
  const char* message = " You must have an EGA or VGA to use this function.";
  enum Why { REFUSED, NO_EGA_VGA, DESQVIEW };
  for (Why why : {REFUSED, NO_EGA_VGA, DESQVIEW}) {
    open_screen(25, 80);
    // The condition is set after open_screen, whose set-up leaves ega_vga_present at 1 and would
    // undo an earlier change.
    if (why == REFUSED) virtual_host_refuse_rows(true);
    if (why == NO_EGA_VGA) display.ega_vga_present = 0;
    if (why == DESQVIEW) display.desqview_present = 1;
    status.message_shown = 0;
    rows_command();
    EXPECT_EQ(bios_screen_rows(), 25) << why;
    EXPECT_EQ(display.last_text_row, 22) << why;
    EXPECT_EQ(row_text(23), message) << why;
    EXPECT_EQ(status.message_shown, 1) << why;
    EXPECT_EQ(window_draw.redraw_request, 0) << why;
  }
}

// ---- Resize ----

TEST_F(DisplayTest, AShorterScreenKeepsTheCursorsLineOnItsLastRow) {
  open_screen(40, 80);
  std::string text = numbered_lines(100);
  load(text);
  edit.window_top = start_of_line(text, 10);
  edit.cursor_offset = static_cast<Offset>(start_of_line(text, 40) + 3);
  set_cursor_row(30);
  resize_host(25, 80);
  adopt_screen_size();
  EXPECT_EQ(display.last_text_row, 22);
  EXPECT_EQ(cursor_row(), 22);
  EXPECT_EQ(edit.window_top, start_of_line(text, 18));
  EXPECT_EQ(cursor_col(), 3);
  EXPECT_EQ(row_text(0), "line 18");
  EXPECT_EQ(row_text(22), "line 40");
  EXPECT_EQ(row_text(23).substr(0, 18), " Buffer: notes.txt");
  EXPECT_EQ(row_text(24).substr(0, 6), " 1Help");
}

TEST_F(DisplayTest, AWidthOnlyResizeDoesNotMoveTheWindow) {
  std::string text = numbered_lines(100);
  load(text);
  edit.window_top = start_of_line(text, 10);
  edit.cursor_offset = start_of_line(text, 32);
  set_cursor_row(22);
  resize_host(25, 100);
  adopt_screen_size();
  EXPECT_EQ(display.screen_columns, 100);
  EXPECT_EQ(edit.window_top, start_of_line(text, 10));
  EXPECT_EQ(cursor_row(), 22);
  EXPECT_EQ(row_text(23).substr(79, 7), "Forward");  // indicators follow the right edge
}

TEST_F(DisplayTest, ANarrowerScreenBringsTheCursorColumnInside) {
  open_screen(25, 120);
  load(std::string(110, 'x'));
  edit.cursor_offset = 100;
  cursor_column();
  resize_host(25, 80);
  adopt_screen_size();
  EXPECT_EQ(cursor_col(), 79);
}

TEST_F(DisplayTest, AMessageStaysUpAcrossAResize) {
  show_status_line();
  show_message(" String not found.");
  status.message_shown = 1;
  resize_host(30, 90);
  adopt_screen_size();
  EXPECT_EQ(row_text(28), " String not found.");
  EXPECT_EQ(row_text(29).substr(0, 6), " 1Help");
  EXPECT_EQ(status.message_shown, 1);
  clear_message();
  EXPECT_EQ(row_text(28).substr(0, 9), " Buffer: ");
}

TEST_F(DisplayTest, WithoutAMessageTheIdleStatusRowComesBack) {
  show_status_line();
  resize_host(30, 90);
  adopt_screen_size();
  EXPECT_EQ(row_text(28).substr(0, 18), " Buffer: notes.txt");
  EXPECT_EQ(status.message_shown, 0);
}

TEST_F(DisplayTest, BelowTheSmallestLayoutTheHostsNoticeStandsAloneUntilTheScreenGrows) {
  std::string text = numbered_lines(50);
  load(text);
  edit.cursor_offset = start_of_line(text, 20);
  set_cursor_row(20);
  resize_host(20, 60);
  adopt_screen_size();
  EXPECT_EQ(row_text(0).substr(0, 22), " The screen is too sma");
  EXPECT_LE(cursor_row(), display.last_text_row);
  // The editor lays out at the small size meanwhile; the screen shows
  // only the notice.
  EXPECT_EQ(bios_video_memory()[(18 * 60 + 1) * 2], 'B') << "the status row, laid out at 20 rows";
  draw_window();
  show_status_line();
  show_message(" Hidden.");
  EXPECT_EQ(row_text(0).substr(0, 22), " The screen is too sma");
  for (int row = 1; row < 20; ++row) EXPECT_EQ(row_text(row), "") << row;

  resize_host(25, 80);
  adopt_screen_size();
  EXPECT_EQ(cursor_row(), 17);  // the window moved down three lines for 17 rows
  EXPECT_EQ(row_text(0), "line 3");
  EXPECT_EQ(row_text(23).substr(0, 9), " Buffer: ");
}

// From 20 rows, which is not one of its own steps, the command goes to 40. The text must be
// visible while the redraw request is still pending, as nothing in this test acts on it.
TEST_F(DisplayTest, RowsThatMakeTheScreenLargeEnoughEndTheNotice) {
  load(numbered_lines(50));
  resize_host(20, 80);
  adopt_screen_size();
  ASSERT_EQ(row_text(0).substr(0, 22), " The screen is too sma");
  rows_command();
  EXPECT_EQ(bios_screen_rows(), 40);
  EXPECT_EQ(row_text(0), "line 0");
  EXPECT_EQ(row_text(38).substr(0, 9), " Buffer: ");
  EXPECT_EQ(window_draw.redraw_request, REDRAW_WINDOW);
}

TEST_F(DisplayTest, ANoticeOnAOneByOneScreenStaysInsideIt) {
  resize_host(1, 1);
  adopt_screen_size();
  EXPECT_EQ(ch(0, 0), ' ');
  const uint8_t* video = bios_video_memory();
  // Byte 2 begins the second cell, the first one outside a 1 x 1 screen. ASSERT ends the walk at
  // the first stray cell.
  for (size_t i = 2; i < size_t{MAX_SCREEN_ROWS} * MAX_SCREEN_COLUMNS * 2; i += 2) {
    ASSERT_EQ(video[i], ' ') << i;
    ASSERT_EQ(video[i + 1], 0x07) << i;
  }
}

TEST_F(DisplayTest, OtherBuffersKeepTheirCursorInsideTheShorterWindow) {
  open_screen(50, 80);
  std::string text = numbered_lines(100);
  load(text);
  std::memcpy(other_block_.data(), text.data(), text.size());
  buffers.slots[0] = edit;
  FileBuffer& other = buffers.slots[1];
  other = edit;
  other.text_block = other_block_.data();
  other.window_top = start_of_line(text, 2);
  other.cursor_offset = start_of_line(text, 42);
  other.cursor_pos = make_pos(40, 0);
  std::strcpy(other.file_name, "other.txt");
  buffers.current_slot = 0;

  rows_command();  // 50 rows back to 25
  EXPECT_EQ(buffers.current_slot, 0);
  EXPECT_EQ(edit.text_block, block_.data());
  EXPECT_EQ(std::string(status.status_name), "notes.txt");
  const FileBuffer& after = buffers.slots[1];
  // The exact row is left open. What must hold is that it lies inside the window and equals the
  // number of lines between the stored window_top and the cursor.
  EXPECT_LE(pos_row(after.cursor_pos), 22);
  EXPECT_EQ(breaks_between(after, text), pos_row(after.cursor_pos));
  EXPECT_EQ(after.cursor_offset, start_of_line(text, 42));
}

}  // namespace
