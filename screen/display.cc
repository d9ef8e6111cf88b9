// The display facts, the two attributes and the re-lay after the screen
// changes size (by "Rows", or the terminal resized by the user).
#include "screen/display.h"

#include "platform/bios.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

DisplayState display;

namespace {

const char UNSUPPORTED_DISPLAY[] = " This display adapter/mode is not supported.";

// What is on the status row survives a resize: a message stays up until
// the next key, as it would have without the resize.
void redraw_status_rows() {
  char message[sizeof status.message_text];
  bool had_message = status.message_shown != 0 && status.message_text[0] != '\0';
  for (size_t i = 0; i < sizeof message; ++i) message[i] = status.message_text[i];
  show_status_line();
  if (had_message) {
    show_message(message);
    status.message_shown = 1;
  }
}

}  // namespace

// The screen knows only the current buffer's window; the others are the
// buffer table's to bring within.
void keep_other_windows_within(uint8_t limit) {
  if (display.keep_others_within != nullptr) display.keep_others_within(limit);
}

void keep_cursor_line_within(uint8_t limit) {
  while (cursor_row() > limit && cursor_row() > 0) {
    set_cursor_row(static_cast<uint8_t>(cursor_row() - 1));
    edit.window_top = next_line(edit.window_top).offset;
  }
  cursor_column();
}

void take_screen_size(uint8_t rows, uint8_t columns) {
  display.last_text_row = rows > 3 ? static_cast<uint8_t>(rows - 3) : 0;
  display.screen_columns = columns > 0 ? columns : 1;
}

void set_attributes(uint8_t attribute) {
  uint8_t a = attribute & 0x7F;
  display.normal_attr = a;
  uint8_t foreground = a & 0x07;
  uint8_t background = (a >> 4) & 0x07;
  if (foreground == background) foreground = (foreground + 1) & 0x07;
  display.inverse_attr = static_cast<uint8_t>((a & 0x08) | background | (foreground << 4));
}

Result setup_display() {
  uint8_t mode = bios_video_mode();
  if (mode == VIDEO_MODE_COLOUR) {
    set_attributes(bios_cursor_attribute());
  } else if (mode == VIDEO_MODE_MONO) {
    display.normal_attr = 0x07;
    display.inverse_attr = 0x70;
  } else {
    return failure(UNSUPPORTED_DISPLAY);
  }
  display.video_mode = mode;
  // The terminal can be asked to change its number of rows.
  display.ega_vga_present = 1;
  take_screen_size(bios_screen_rows(), bios_screen_columns());
  edit.wrap_width = display.screen_columns;
  attach_video_memory();
  return success();
}

void adopt_screen_size() {
  take_screen_size(bios_screen_rows(), bios_screen_columns());
  keep_cursor_line_within(display.last_text_row);
  keep_other_windows_within(display.last_text_row);
  clear_text_area();
  draw_window();
  redraw_status_rows();
}
