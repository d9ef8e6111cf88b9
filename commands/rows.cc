// "Rows" steps the screen through 25, 40 and 50 rows, where the display
// follows, and lays the window out again.
#include "commands/rows.h"

#include "platform/bios.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

const char NEED_EGA_VGA[] = " You must have an EGA or VGA to use this function.";

}  // namespace

void rows_command() {
  if (display.ega_vga_present == 0 || display.desqview_present == 1) {
    show_message_kept(NEED_EGA_VGA);
    return;
  }
  uint8_t rows = bios_screen_rows();
  uint8_t wanted = rows <= 25 ? 40 : rows < 43 ? 50 : 25;
  if (!bios_request_rows(wanted)) {
    show_message_kept(NEED_EGA_VGA);
    return;
  }
  take_screen_size(bios_screen_rows(), bios_screen_columns());
  // The cursor's line ends above the window's last row, as when the
  // character height changes on a PC.
  uint8_t limit = display.last_text_row > 0 ? static_cast<uint8_t>(display.last_text_row - 1) : 0;
  keep_cursor_line_within(limit);
  keep_other_windows_within(display.last_text_row);
  show_status_line();
  request_redraw(REDRAW_WINDOW);
}

