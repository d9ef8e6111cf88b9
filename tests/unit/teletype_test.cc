// The print-string service's teletype, on a small screen of cells.
#include <gtest/gtest.h>

#include <string>

#include "platform/shared/teletype.h"

namespace {

// What one run of print() leaves behind, reduced to values the test can compare: the text is fed
// byte by byte through teletype() on a private screen buffer, then read back with the final cursor
// and the number of bells.
struct Printed {
  std::string rows;  // the screen's characters, rows joined by '|'
  int row, col;
  int bells;
  bool attributes_kept;  // every cell written kept its attribute 1Eh, scrolled-in cells are 07h
};

// Prints on a 3 x 10 screen whose cells start as '.' with attribute 1Eh.
Printed print(const std::string& text, ScreenPos cursor = 0) {
  constexpr int ROWS = 3, COLUMNS = 10;
  uint8_t video[ROWS * COLUMNS * 2];
  for (int i = 0; i < ROWS * COLUMNS; ++i) video[2 * i] = '.', video[2 * i + 1] = 0x1E;
  TeletypeScreen screen = {video, ROWS, COLUMNS};
  int bells = 0;
  // The call moves cursor along, so the next byte lands where this one left off, and its result
  // adds one for a bell.
  for (char c : text) bells += teletype(screen, cursor, static_cast<uint8_t>(c));
  Printed out = {"", pos_row(cursor), pos_col(cursor), bells, true};
  for (int r = 0; r < ROWS; ++r) {
    if (r) out.rows += '|';
    for (int c = 0; c < COLUMNS; ++c) {
      uint8_t ch = video[2 * (r * COLUMNS + c)], attr = video[2 * (r * COLUMNS + c) + 1];
      out.rows += static_cast<char>(ch);
      // An untouched '.' must still be 1Eh; other characters may be 1Eh or, on a scrolled-in row,
      // 07h.
      if (attr != (ch == '.' ? 0x1E : attr) || (attr != 0x1E && attr != 0x07)) out.attributes_kept = false;
    }
  }
  return out;
}

TEST(Teletype, WritesAtTheCursorAndActsOnControls) {
  // In the off-screen case, row 7, column 20 becomes row 2, column 9; writing x there wraps at
  // once and scrolls, so x ends on row 1 and the cursor at row 2, column 0.
  struct Case {
    const char* name;
    std::string text;
    ScreenPos start;
    const char* rows;
    int row, col, bells;
  } cases[] = {
      {"plain", "ab", 0, "ab........|..........|..........", 0, 2, 0},
      {"CR and LF", "ab\r\ncd", 0, "ab........|cd........|..........", 1, 2, 0},
      {"BS steps back, not past the start", "\bab\bc", 0, "ac........|..........|..........", 0, 2, 0},
      {"BEL rings and writes nothing", "a\a\ab", 0, "ab........|..........|..........", 0, 2, 2},
      {"a tab blanks to the next stop", "a\tb", 0, "a       b.|..........|..........", 0, 9, 0},
      {"the last column wraps", "0123456789x", 0, "0123456789|x.........|..........", 1, 1, 0},
      {"LF on the last row scrolls, in the column", "a\nb\nc\nd", 0, ".b........|..c.......|   d      ", 2, 4, 0},
      {"a cursor off the screen is brought onto it", "x", make_pos(7, 20), "..........|.........x|          ", 2, 0, 0},
  };
  for (const Case& c : cases) {
    Printed p = print(c.text, c.start);
    EXPECT_EQ(p.rows, c.rows) << c.name;
    EXPECT_EQ(p.row, c.row) << c.name;
    EXPECT_EQ(p.col, c.col) << c.name;
    EXPECT_EQ(p.bells, c.bells) << c.name;
    EXPECT_TRUE(p.attributes_kept) << c.name;
  }
}

}  // namespace
