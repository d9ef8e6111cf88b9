// Display facts found at start-up, the two attributes and "Rows".
#pragma once
#include "platform/types.h"

// Brings a window whose cursor row passes `limit` back inside; see
// DisplayState::keep_others_within.
using KeepWithin = void (*)(uint8_t limit);

struct DisplayState {
  uint8_t last_text_row = 22;
  uint16_t screen_columns = 80;
  uint8_t video_mode = 0x03;
  uint8_t ega_vga_present = 0;
  uint8_t desqview_present = 0;
  uint8_t normal_attr = 0x07;
  uint8_t inverse_attr = 0x70;
  // The windows of the other open buffers, which the screen does not
  // know, kept inside a new size: the buffer table's, handed in at start.
  KeepWithin keep_others_within = nullptr;
};
extern DisplayState display;

// Screen rows below the window.
inline uint8_t status_row() { return static_cast<uint8_t>(display.last_text_row + 1); }
inline uint8_t key_bar_row() { return static_cast<uint8_t>(display.last_text_row + 2); }

// The attributes and geometry of the host's display; fails, with the
// message, on a display mode the editor cannot use.
Result setup_display();
void set_attributes(uint8_t attribute);
// The "Rows" command.
// Take the screen's new size after a resize: re-lay and redraw everything.
void adopt_screen_size();
// The geometry of a screen of this many rows and columns: last_text_row
// and screen_columns, never below one text row and one column.
void take_screen_size(uint8_t rows, uint8_t columns);
// Moves the window down a line at a time until the cursor's row is at
// most `limit`, so the cursor's line stays on a shorter window.
void keep_cursor_line_within(uint8_t limit);
// The other buffers' cursors brought within the window's rows (the buffer
// table hands the display the routine).
void keep_other_windows_within(uint8_t limit);
