// The cell-writing primitives; everything the editor shows goes through them.
#pragma once
#include "platform/types.h"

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
void put_cell(uint8_t ch, uint8_t attr);
void put_char_normal(uint8_t ch);
void put_char_inverse(uint8_t ch);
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
