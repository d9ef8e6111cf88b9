// The cell-writing primitives; everything the editor shows goes through them.
#pragma once
#include "platform/types.h"
#include "screen/display.h"

struct OutputState {
  uint32_t output_cell = 0;  // cell index of the next put
  // Where video memory stands and how many cells it has, as last seen;
  // looked up again at every screen_offset and after every wait, since the
  // host may move or resize the array while the editor waits.
  uint8_t* video = nullptr;
  uint32_t cell_count = 0;
};
extern OutputState output;

void screen_offset(uint8_t row, uint8_t col);
// Every cell the window shows goes through these: inline, so that a row
// is drawn without a call per cell.
inline void put_cell(uint8_t ch, uint8_t attr) {
  if (output.output_cell < output.cell_count) {
    uint8_t* cell = output.video + output.output_cell * 2;
    cell[0] = ch;
    cell[1] = attr;
  }
  ++output.output_cell;
}
inline void put_char_normal(uint8_t ch) { put_cell(ch, display.normal_attr); }
inline void put_char_inverse(uint8_t ch) { put_cell(ch, display.inverse_attr); }
// `count` cells of one kind; `count` characters in one attribute.
void put_cells(uint8_t ch, uint8_t attr, uint32_t count);
void put_chars(const uint8_t* chars, uint32_t count, uint8_t attr);
// Moves the output position without writing.
void skip_cells(uint16_t count);
void clear_to_eol(uint8_t row, uint16_t col);
void put_string_at(uint8_t row, uint8_t col, const char* text);
// Five cells, right-aligned, leading zeros as blanks.
void put_number(uint16_t value);
void put_number_in(uint16_t value, uint8_t attr);
void put_input_mark(uint8_t row, uint8_t col);
void clear_text_area();
void set_cursor(ScreenPos pos);
KeyCode read_key();
void wait_tick();
void beep();
// Looks up video memory again (after the host may have changed it).
void attach_video_memory();
