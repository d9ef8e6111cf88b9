// The status/message row and the key bar, on the virtual host's cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/screen_fixture.h"
#include "commands/key_sets.h"
#include "input/main_loop.h"
#include "platform/bios.h"
#include "platform/virtual/virtual_host.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "text/text_buffer.h"

namespace {

// Checks the two rows below the text: the status row, which shares its place with messages, and
// the key bar under it. show_status_line paints both, show_message covers the upper one, and
// clear_message brings the idle row back if status.message_shown is set. That flag is the caller's
// duty, so tests set it by hand after show_message. Their places follow display.last_text_row and
// the screen's width, which is why tests reopen the screen at other sizes.
class StatusTest : public ::testing::Test {
 protected:
  void SetUp() override { open_screen(25, 80); }

  void open_screen(int rows, int columns) {
    VirtualConfig config;
    config.rows = rows;
    config.columns = columns;
    open_virtual_screen(config);
    // The name is set after the open, which resets the status record along with the others.
    set_status_name("notes.txt");
  }

  int columns() const { return bios_screen_columns(); }
  uint8_t ch(int row, int col) const { return virtual_host_cells()[(row * columns() + col) * 2]; }
  uint8_t attr(int row, int col) const { return virtual_host_cells()[(row * columns() + col) * 2 + 1]; }
  std::string row_text(int row) const {
    std::string s;
    for (int c = 0; c < columns(); ++c) s += static_cast<char>(ch(row, c));
    return s;
  }
  // 'n' normal, 'I' inverse, '?' other, cell by cell.
  std::string row_attrs(int row) const {
    std::string s;
    for (int c = 0; c < columns(); ++c) {
      uint8_t a = attr(row, c);
      s += a == display.normal_attr ? 'n' : a == display.inverse_attr ? 'I' : '?';
    }
    return s;
  }
  static std::string padded(std::string s, int width) {
    // resize also cuts, so a text longer than the width would lose its end.
    s.resize(static_cast<size_t>(width), ' ');
    return s;
  }
};

TEST_F(StatusTest, IdleStatusRowOnEightyColumns) {
  show_status_line();
  EXPECT_EQ(row_text(23), padded(padded(" Buffer: notes.txt", 59) + "Forward   Insert    ", 80));
  EXPECT_EQ(row_attrs(23), std::string(80, 'I'));
  EXPECT_EQ(status.message_shown, 0);
}

// The indicators are placed from the right edge: direction 21 columns before it and insert mode
// 11, which is 111 and 121 of 132. The last column stays blank.
TEST_F(StatusTest, IndicatorsOnAHundredThirtyTwoColumnScreen) {
  open_screen(25, 132);
  edit.search_direction = 0xFF;
  edit.insert_mode = INSERT_OFF;
  show_status_line();
  std::string row = row_text(23);
  EXPECT_EQ(row.substr(111, 7), "Reverse");
  EXPECT_EQ(row.substr(121, 10), "Overstrike");
  EXPECT_EQ(row.substr(118, 3), "   ");
  EXPECT_EQ(row[131], ' ');
  EXPECT_EQ(row_attrs(23), std::string(132, 'I'));
}

TEST_F(StatusTest, ALongBufferNameShowsItsFirstThirtyTwoCharacters) {
  const char* name = "0123456789abcdefghijklmnopqrstuvWXYZ0123";  // 40 characters
  set_status_name(name);
  EXPECT_EQ(std::string(status.status_name), std::string(name, 32));
  show_status_line();
  // The prefix takes 9 cells and the name 32, so the text ends at column 40. Comparing 42 cells
  // includes the blank at column 41, where the 33rd character would show.
  EXPECT_EQ(row_text(23).substr(0, 42), padded(std::string(" Buffer: ") + std::string(name, 32), 42));
}

TEST_F(StatusTest, SetStatusNameClearsWhatALongerNameLeft) {
  set_status_name("a-much-longer-name.txt");
  set_status_name("b");
  EXPECT_EQ(std::string(status.status_name), "b");
  set_status_name(nullptr);
  EXPECT_EQ(std::string(status.status_name), "");
}

// A label starts with its key number. The width is the sum of the label lengths plus one blank
// before each label.
struct KeyBarCase {
  uint16_t set;
  std::vector<std::string> labels;
  int width;
};

class KeyBarTest : public StatusTest, public ::testing::WithParamInterface<KeyBarCase> {};

TEST_P(KeyBarTest, LabelsEndAtTheSetsWidthAndTheRestIsBlank) {
  const KeyBarCase& c = GetParam();
  // The set is chosen first and then installed; the bar is painted from it by the show_status_line
  // call further down.
  key_dispatch.current_key_set = c.set;
  install_key_set();
  screen_offset(24, 0);
  for (int i = 0; i < 80; ++i) put_char_inverse('#');  // the old bar
  show_status_line();
  // Each label: a blank and the key number in normal, the name in inverse.
  std::string text, attrs;
  for (const std::string& label : c.labels) {
    // rfind with position 0 tests for a prefix, so "10Rows" has two digits and "1Help" one.
    // "10Rows" then gives the attributes nnn for blank and number, and IIII for the name.
    size_t digits = label.rfind("10", 0) == 0 ? 2 : 1;
    text += " " + label;
    attrs += std::string(1 + digits, 'n') + std::string(label.size() - digits, 'I');
  }
  EXPECT_EQ(static_cast<int>(text.size()), c.width);
  EXPECT_EQ(row_text(24), padded(text, 80));
  EXPECT_EQ(row_attrs(24), attrs + std::string(80 - attrs.size(), 'n'));
}

INSTANTIATE_TEST_SUITE_P(
    Status, KeyBarTest,
    ::testing::Values(
        KeyBarCase{0,
                   {"1Select", "2Cut", "3Paste", "4Find", "5Del W", "6Udel W", "7Del Eol", "8Udel Eol",
                    "9Del L", "10Udel L"},
                   76},
        KeyBarCase{1,
                   {"1Select", "2Width", "3Fill", "4Print", "5Match", "6Chg Case", "7Line", "8Replace",
                    "9Direction", "10Rows"},
                   78},
        KeyBarCase{2,
                   {"1Help", "2Spawn", "3Buffer", "4Include", "5Rename", "6Show", "7Write", "8Backup",
                    "9Quit", "10Exit"},
                   72}));

TEST_F(StatusTest, InsOnlyChangesTheIndicatorCells) {
  show_status_line();
  // Cells the indicators do not own keep whatever the row had.
  screen_offset(23, 66);
  // Columns 66 to 68 are the gap between the two indicators and 79 is the cell after them. Normal
  // marks on the inverse row make an overwrite visible in the attributes too. The row is recorded
  // after the marks, so they are part of what must survive.
  put_char_normal('x');
  put_char_normal('y');
  put_char_normal('z');
  screen_offset(23, 79);
  put_char_normal('w');
  std::string before = row_text(23);
  std::string before_attrs = row_attrs(23);
  edit.insert_mode = INSERT_OFF;
  show_mode_indicators();
  std::string after = row_text(23);
  EXPECT_EQ(after.substr(69, 10), "Overstrike");
  EXPECT_EQ(after.substr(0, 69), before.substr(0, 69));
  EXPECT_EQ(after.substr(79), "w");
  EXPECT_EQ(row_attrs(23).substr(66, 3), before_attrs.substr(66, 3));
  EXPECT_EQ(status.message_shown, 0);
}

TEST_F(StatusTest, AMessageFillsTheRowInInverseAndLeavesTheKeyBar) {
  show_status_line();
  std::string bar = row_text(24);
  status.message_shown = 0;
  show_message(" String not found.");
  EXPECT_EQ(row_text(23), padded(" String not found.", 80));
  EXPECT_EQ(row_attrs(23), std::string(80, 'I'));
  EXPECT_EQ(row_text(24), bar);
  EXPECT_EQ(status.message_shown, 0);  // the caller sets it
}

TEST_F(StatusTest, ClearMessageRestoresTheStatusRowOnlyWhenAMessageIsShown) {
  show_message(" Some message.");
  status.message_shown = 1;
  clear_message();
  EXPECT_EQ(row_text(23).substr(0, 18), " Buffer: notes.txt");
  EXPECT_EQ(status.message_shown, 0);

  show_message(" Left alone.");  // shown, but not flagged
  // With the flag at 0 this call must leave the row alone, even though a message is on it.
  clear_message();
  EXPECT_EQ(row_text(23).substr(0, 12), " Left alone.");
}

// Character puts run on into the next row, so a message that was not cut at 30 columns would write
// over the key bar.
TEST_F(StatusTest, AMessageLongerThanANarrowRowStaysOnItsRow) {
  open_screen(25, 30);
  show_status_line();
  std::string bar = row_text(24);
  show_message(" This message is far longer than thirty columns.");
  EXPECT_EQ(row_text(23), std::string(" This message is far longer than thirty columns.").substr(0, 30));
  EXPECT_EQ(row_text(24), bar);
}

TEST_F(StatusTest, TheStatusRowFollowsLastTextRow) {
  open_screen(50, 80);
  show_status_line();
  EXPECT_EQ(row_text(48).substr(0, 9), " Buffer: ");
  EXPECT_EQ(row_text(49).substr(0, 6), " 1Help");
}

}  // namespace
