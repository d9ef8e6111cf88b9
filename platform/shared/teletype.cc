/*
 * Applies one byte to the cell buffer, working on a row and column unpacked from the cursor and
 * packed back at the end. Passing the last column goes through line_feed, which moves down or
 * scrolls, so the cursor stays on the screen.
 */
#include "platform/shared/teletype.h"

#include <cstring>

namespace {

constexpr uint8_t BLANK_ATTR = 0x07;

void line_feed(const TeletypeScreen& s, int& row) {
  if (row + 1 < s.rows) {
    ++row;
    return;
  }
  // The ranges overlap, hence memmove: at 25 x 80, 3840 bytes move up by 160.
  std::memmove(s.video, s.video + 2 * s.columns, static_cast<size_t>(2 * s.columns * (s.rows - 1)));
  uint8_t* last = s.video + 2 * (s.rows - 1) * s.columns;
  for (int c = 0; c < s.columns; ++c) {
    last[2 * c] = ' ';
    last[2 * c + 1] = BLANK_ATTR;
  }
}

}  // namespace

bool teletype(const TeletypeScreen& s, ScreenPos& cursor, uint8_t ch) {
  if (s.rows <= 0 || s.columns <= 0) return false;
  int row = pos_row(cursor);
  int col = pos_col(cursor);
  // A cursor outside the screen is pulled to its edge, or the cell writes below would leave video.
  if (row >= s.rows) row = s.rows - 1;
  if (col >= s.columns) col = s.columns - 1;
  bool bell = false;
  switch (ch) {
    case '\r':
      col = 0;
      break;
    case '\n':
      line_feed(s, row);
      break;
    case '\b':
      if (col > 0) --col;
      break;
    case '\a':
      bell = true;
      break;
    case '\t':
      // Writing before testing makes a tab at column 8 go on to 16; from 78 of 80 it wraps.
      do {
        s.video[2 * (row * s.columns + col)] = ' ';
        ++col;
      } while (col % 8 != 0 && col < s.columns);
      if (col >= s.columns) col = 0, line_feed(s, row);
      break;
    default:
      s.video[2 * (row * s.columns + col)] = ch;
      if (++col >= s.columns) col = 0, line_feed(s, row);
      break;
  }
  cursor = make_pos(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
  return bell;
}
