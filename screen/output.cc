// Cells go straight into the host's video memory. Every put is checked
// against the end of the array, so no layout, however small the screen,
// can write outside it.
#include "screen/output.h"

#include "platform/bios.h"
#include "screen/display.h"

OutputState output;

void attach_video_memory() {
  output.video = bios_video_memory();
  // Without video memory the count is 0, so puts move the position but write nothing.
  output.cell_count = output.video == nullptr
                          ? 0
                          : static_cast<uint32_t>(bios_screen_rows()) * bios_screen_columns();
}

void screen_offset(uint8_t row, uint8_t col) {
  attach_video_memory();
  // Row 2, column 5 on 80 columns is cell 165. The stride is the adopted width, while the bound in
  // cell_count follows the host at once.
  output.output_cell = static_cast<uint32_t>(row) * display.screen_columns + col;
}

void put_chars(const uint8_t* chars, uint32_t count, uint8_t attr) {
  uint32_t end = output.output_cell + count;
  uint32_t stop = end < output.cell_count ? end : output.cell_count;
  uint8_t* video = output.video;
  for (uint32_t i = output.output_cell; i < stop; ++i) {
    video[2 * i] = *chars++;
    video[2 * i + 1] = attr;
  }
  // The position moves by the full count even when cells were cut off, as in put_cell, so later
  // puts keep their places.
  output.output_cell = end;
}

void put_cells(uint8_t ch, uint8_t attr, uint32_t count) {
  uint32_t end = output.output_cell + count;
  uint32_t stop = end < output.cell_count ? end : output.cell_count;
  for (uint32_t i = output.output_cell; i < stop; ++i) {
    output.video[2 * i] = ch;
    output.video[2 * i + 1] = attr;
  }
  output.output_cell = end;
}

void skip_cells(uint16_t count) { output.output_cell += count; }

void clear_to_eol(uint8_t row, uint16_t col) {
  if (col >= display.screen_columns) return;
  screen_offset(row, static_cast<uint8_t>(col));
  put_cells(' ', display.normal_attr, static_cast<uint32_t>(display.screen_columns - col));
}

void put_string_at(uint8_t row, uint8_t col, const char* text) {
  screen_offset(row, col);
  for (; *text != '\0'; ++text) put_char_normal(static_cast<uint8_t>(*text));
}

void put_number(uint16_t value) { put_number_in(value, display.normal_attr); }

void put_number_in(uint16_t value, uint8_t attr) {
  static constexpr uint16_t DIVISORS[4] = {10000, 1000, 100, 10};
  bool leading = true;
  for (uint16_t divisor : DIVISORS) {
    uint8_t digit = static_cast<uint8_t>(value / divisor);
    value = static_cast<uint16_t>(value % divisor);
    if (digit != 0) leading = false;
    // A zero is blank until the first nonzero digit: 305 gives two blanks, 3 and 0 here, and its 5
    // comes from the last put, which also shows the value 0 as one 0.
    put_cell(leading ? ' ' : static_cast<uint8_t>('0' + digit), attr);
  }
  put_cell(static_cast<uint8_t>('0' + value), attr);
}

void put_input_mark(uint8_t row, uint8_t col) {
  screen_offset(row, col);
  put_cell('_', static_cast<uint8_t>(display.inverse_attr | 0x80));
}

void clear_text_area() {
  screen_offset(0, 0);
  // The 3 turns the last row's index into a count and adds the status row and key bar: 22 gives 25
  // rows, so both must be redrawn afterwards.
  uint32_t cells = (static_cast<uint32_t>(display.last_text_row) + 3) * display.screen_columns;
  for (uint32_t i = 0; i < cells; ++i) put_char_normal(' ');
}

void set_cursor(ScreenPos pos) { bios_set_cursor(pos); }

KeyCode read_key() {
  KeyCode key = bios_read_key();
  // output_cell is left alone, so a position set before the wait still holds.
  attach_video_memory();
  return key;
}

void wait_tick() {
  bios_wait_tick();
  attach_video_memory();
}

void beep() {
  wait_tick();
  bios_sound_tone();
  wait_tick();
}
