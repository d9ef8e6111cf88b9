/*
 * Tests a size against the minimum, and fills a caller's cell buffer with blanks before laying the
 * notice's characters over the first row.
 */
#include "platform/shared/small_screen.h"

const char SCREEN_TOO_SMALL_NOTICE[] = " The screen is too small: Kovra needs at least 80 x 24.";

namespace {
constexpr uint8_t BLANK_ATTR = 0x07;
}  // namespace

bool screen_too_small(int rows, int columns) { return rows < MIN_SCREEN_ROWS || columns < MIN_SCREEN_COLUMNS; }

void compose_size_notice(uint8_t* cells, int rows, int columns) {
  for (int i = 0; i < rows * columns; ++i) {
    cells[2 * i] = ' ';
    cells[2 * i + 1] = BLANK_ATTR;
  }
  if (rows <= 0) return;
  // Only characters are replaced; at 40 columns the first 40 of the notice show.
  for (int c = 0; c < columns && SCREEN_TOO_SMALL_NOTICE[c]; ++c)
    cells[2 * c] = static_cast<uint8_t>(SCREEN_TOO_SMALL_NOTICE[c]);
}
