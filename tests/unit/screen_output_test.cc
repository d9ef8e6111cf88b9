// The cell primitives and the two attributes, on the virtual host's cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/screen_fixture.h"
#include "platform/bios.h"
#include "platform/virtual/virtual_host.h"
#include "screen/display.h"
#include "screen/output.h"
#include "text/text_buffer.h"

namespace {

// Checks the lowest drawing layer by writing through it and reading the host's cells back.
// screen_offset sets a write position, and the put routines store a character and an attribute
// there and move it on, so consecutive calls in a test continue one another. Rows are not borders
// to that position; the end of the screen is. The colours come from the global display record that
// set-up fills in.
class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override { open_screen(25, 80); }

  void open_screen(int rows, int columns) {
    VirtualConfig config;
    config.rows = rows;
    config.columns = columns;
    open_virtual_screen(config);
  }

  uint8_t ch(int row, int col) const { return virtual_host_cells()[(row * bios_screen_columns() + col) * 2]; }
  uint8_t attr(int row, int col) const {
    return virtual_host_cells()[(row * bios_screen_columns() + col) * 2 + 1];
  }
  std::string text_at(int row, int col, int length) const {
    std::string s;
    for (int c = col; c < col + length; ++c) s += static_cast<char>(ch(row, c));
    return s;
  }
  // Writes a visible mark on every cell, so blanking shows.
  void fill_screen(uint8_t c) {
    // One call sets the position and the puts then run through the whole screen. Attribute 0x4E
    // differs from both start-up attributes, so a blank written later shows in its attribute as
    // well.
    screen_offset(0, 0);
    for (int i = 0; i < bios_screen_rows() * bios_screen_columns(); ++i) put_cell(c, 0x4E);
  }
};

TEST(SetAttributes, DerivesTheInverseBySwappingForegroundAndBackground) {
  struct Case {
    uint8_t given, normal, inverse;
  };
  // The colour that becomes the new background is the one that steps on when both are equal. 0xFF
  // loses its blink bit and is 0x7F; its foreground 7 equals the background, wraps to 0 and
  // becomes the new background, while 7 with intensity is the new foreground: 0x0F.
  const Case cases[] = {
      {0x07, 0x07, 0x70},  // light grey on black
      {0x1F, 0x1F, 0x79},  // bright white on blue: intensity moves to the new foreground
      {0x17, 0x17, 0x71},
      {0x00, 0x00, 0x10},  // equal colours: the foreground steps on by one
      {0x77, 0x77, 0x07},  // equal colours wrap from 7 to 0
      {0x9F, 0x1F, 0x79},  // the blink bit is dropped from both
      {0xFF, 0x7F, 0x0F},
  };
  for (const Case& c : cases) {
    set_attributes(c.given);
    EXPECT_EQ(display.normal_attr, c.normal) << std::hex << int(c.given);
    EXPECT_EQ(display.inverse_attr, c.inverse) << std::hex << int(c.given);
  }
}

TEST_F(OutputTest, PutNumberWritesFiveCellsRightAligned) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "    0"},     {9, "    9"},     {10, "   10"},   {99, "   99"},    {100, "  100"},
      {9999, " 9999"}, {10000, "10000"}, {65535, "65535"}, {1001, " 1001"}, {60000, "60000"},
  };
  for (auto [value, shown] : cases) {
    // The brackets prove the width: '<' is at column 10, the number fills 11 to 15, and '>' lands
    // on 16 only if exactly five cells were written.
    screen_offset(3, 10);
    put_char_normal('<');
    put_number(value);
    put_char_normal('>');
    EXPECT_EQ(text_at(3, 10, 7), std::string("<") + shown + ">") << value;
    EXPECT_EQ(attr(3, 13), display.normal_attr);
  }
}

// Cells are numbered straight through the screen: row 4, column 79 is cell 399, and cell 400 is
// row 5, column 0.
TEST_F(OutputTest, APutPastTheLastColumnWritesTheNextRowsFirstCell) {
  screen_offset(4, 79);
  put_char_normal('x');
  put_char_inverse('y');
  EXPECT_EQ(ch(4, 79), 'x');
  EXPECT_EQ(ch(5, 0), 'y');
  EXPECT_EQ(attr(5, 0), display.inverse_attr);
}

TEST_F(OutputTest, ClearToEolBlanksFromTheColumnToTheRowsEnd) {
  struct Case {
    uint16_t col;
    int first_blank;  // 80: nothing blanked
  };
  for (Case c : {Case{0, 0}, Case{37, 37}, Case{79, 79}, Case{80, 80}, Case{200, 80}}) {
    fill_screen('#');
    clear_to_eol(7, c.col);
    for (int col = 0; col < 80; ++col) {
      bool blank = col >= c.first_blank;
      EXPECT_EQ(ch(7, col), blank ? ' ' : '#') << "from " << c.col << " at " << col;
      if (blank) {
        EXPECT_EQ(attr(7, col), display.normal_attr);
      }
    }
    // The neighbouring cells on both sides prove that a start column of 80 or 200 does not spill
    // into another row.
    EXPECT_EQ(ch(6, 79), '#');
    EXPECT_EQ(ch(8, 0), '#');
  }
}

TEST_F(OutputTest, PutStringAtIsNotClippedAtTheRowsEnd) {
  put_string_at(2, 77, "abcde");
  EXPECT_EQ(text_at(2, 77, 3), "abc");
  EXPECT_EQ(text_at(3, 0, 2), "de");
}

TEST_F(OutputTest, PutInputMarkIsABlinkingInverseUnderscore) {
  put_input_mark(23, 40);
  EXPECT_EQ(ch(23, 40), '_');
  EXPECT_EQ(attr(23, 40), display.inverse_attr | 0x80);
}

TEST_F(OutputTest, ClearTextAreaAlsoBlanksTheStatusRowAndTheKeyBar) {
  fill_screen('#');
  clear_text_area();
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      ASSERT_EQ(ch(row, col), ' ') << row << "," << col;
      ASSERT_EQ(attr(row, col), display.normal_attr);
    }
  }
}

TEST_F(OutputTest, SkipCellsMovesWithoutWriting) {
  fill_screen('#');
  screen_offset(1, 0);
  put_char_normal('a');
  skip_cells(3);
  put_char_normal('b');
  EXPECT_EQ(text_at(1, 0, 5), "a###b");
}

// A 2 x 3 screen has cells 0 to 5. 'z' takes the last one, and '!' would go to cell 6, at byte 12
// of the host's larger array.
TEST_F(OutputTest, WritesBeyondTheArrayAreDropped) {
  open_screen(2, 3);
  screen_offset(1, 2);
  put_char_normal('z');
  put_char_normal('!');
  put_string_at(255, 255, "far away");
  EXPECT_EQ(ch(1, 2), 'z');
  const uint8_t* video = bios_video_memory();
  EXPECT_EQ(video[2 * 2 * 3], ' ');  // the first cell past the screen
}

// The tone starts with a tick and lasts one: two waits for the next tick,
// no more (between one and two ticks of time).
TEST_F(OutputTest, BeepSoundsOnceAndWaitsForTicks) {
  uint16_t before = bios_tick_count();
  beep();
  EXPECT_EQ(virtual_host_outcome().beeps, 1);
  EXPECT_EQ(virtual_host_outcome().ticks_waited, 2);
  // The cast keeps the difference right when the 16-bit count wraps: from 65535 to 1 is still 2.
  EXPECT_EQ(static_cast<uint16_t>(bios_tick_count() - before), 2);
}

TEST_F(OutputTest, SetCursorMovesTheHostsCursor) {
  set_cursor(make_pos(12, 34));
  EXPECT_EQ(virtual_host_outcome().cursor, make_pos(12, 34));
}

}  // namespace
