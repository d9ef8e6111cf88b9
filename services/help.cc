// The Help viewer. It owns the screen while it shows: the page's lines in
// the window rows, its message on the status row and the banner where the
// key labels stand; leaving gives all three back.
#include "services/help.h"

#include "platform/bios.h"
#include "platform/key_codes.h"
#include "prompt/prompt_line.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "services/help_text.h"
#include "text/program_exit.h"

HelpState help;

namespace {

const char HELP_MESSAGE[] =
    " Press PgUp or PgDn for more help.  Press any other key to resume editing.";
constexpr uint8_t HELP_MESSAGE_END = 74;  // the cursor's column, right after the message
constexpr uint8_t FIRST_HELP_ROW = 1;
constexpr uint8_t HELP_COLUMN = 3;

// One line from screen column 3, cut at the row's end so that a narrow
// screen never has a line run on into the next row.
void draw_help_line(uint8_t row, const char* line) {
  screen_offset(row, HELP_COLUMN);
  for (uint16_t col = HELP_COLUMN; *line != '\0' && col < display.screen_columns; ++col, ++line)
    put_char_normal(static_cast<uint8_t>(*line));
}

// The whole Help screen for the current page. Lines stay within the
// window's rows, which on any screen of the usual minimum hold a page.
void draw_help_screen() {
  clear_text_area();
  put_string_at(key_bar_row(), 0, BANNER);
  const char* line = HELP_PAGE_STARTS[help.help_page];
  for (uint8_t row = FIRST_HELP_ROW; *line != '\0' && row <= display.last_text_row; ++row) {
    draw_help_line(row, line);
    while (*line != '\0') ++line;
    ++line;
  }
  show_message(HELP_MESSAGE);
  cursor_on_message_line(HELP_MESSAGE_END);
}

uint8_t page_before(uint8_t page) {
  return page == 0 ? static_cast<uint8_t>(HELP_PAGES - 1) : static_cast<uint8_t>(page - 1);
}

uint8_t page_after(uint8_t page) {
  return page + 1 == HELP_PAGES ? 0 : static_cast<uint8_t>(page + 1);
}

}  // namespace

void help_command() {
  for (;;) {
    draw_help_screen();
    const KeyCode key = read_key();
    // A resize is not a key: the same page again, laid out at the new size
    // (the window behind it re-laid too, for when Help is left).
    if (key == KEY_RESIZE) {
      adopt_screen_size();
      continue;
    }
    const uint8_t scan = key_scan(key);
    if (scan == SCAN_PGUP) {
      help.help_page = page_before(help.help_page);
    } else if (scan == SCAN_PGDN) {
      help.help_page = page_after(help.help_page);
    } else {
      break;
    }
  }
  // The key that left is used up; the main loop redraws the window.
  request_redraw(REDRAW_WINDOW);
  show_status_line();
}
