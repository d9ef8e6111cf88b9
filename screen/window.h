// Drawing the text window and laying it over the text.
#pragma once
#include "platform/types.h"

constexpr uint8_t MORE_MARK = 0x04;
// What the main loop redraws once a command is done.
constexpr uint8_t REDRAW_WINDOW = 1;
constexpr uint8_t REDRAW_LINE = 4;

// Select mode, and the selection's fields while there is none.
constexpr uint8_t SELECT_ON = 0xFF;
constexpr uint8_t SELECT_OFF = 0x00;
constexpr Offset NO_SELECTION_START = 0xFFFF;
constexpr Offset NO_SELECTION_END = 0;

struct WindowDrawState {
  uint8_t eof_marker_drawn = 0;
  uint8_t hidden_columns = 0;
  uint8_t col = 0;
  bool selection_test = true;
  uint8_t redraw_request = 0;  // REDRAW_WINDOW, REDRAW_LINE or both
};
extern WindowDrawState window_draw;

// Shorthand for commands.
inline void request_redraw(uint8_t what) { window_draw.redraw_request = what; }
inline void add_redraw(uint8_t what) { window_draw.redraw_request |= what; }

// Ends select mode: no selection, and the window redrawn without its
// highlight.
void end_select_mode();

void draw_window();
void draw_from_cursor_line();
void draw_cursor_line();
Offset draw_text_row(Offset offset, uint8_t row);
void put_text_cell(uint8_t ch, uint32_t n);
uint8_t clamp_row(uint8_t row);
void place_cursor_row(Offset offset, uint8_t row);
void goto_offset(Offset offset);
// The cursor's column in the window (the line column less the sideways
// scroll, at most the last screen column), also stored in cursor_pos.
uint8_t cursor_column();
