// The status/message row and the key bar. Both rows are clipped at the
// right edge, so a narrow screen never spills one row into the next.
#include "screen/status_line.h"

#include "screen/display.h"
#include "screen/output.h"
#include "text/text_buffer.h"

StatusState status;

namespace {

const char BUFFER_LABEL[] = " Buffer: ";
const char FORWARD[] = "Forward";
const char REVERSE[] = "Reverse";
const char OVERSTRIKE[] = "Overstrike";
// Padded to the ten cells of "Overstrike", so it wipes the longer word when the mode changes.
const char INSERT[] = "Insert    ";
// Seven cells of direction, the gap of 3 and ten of mode make 20, leaving one at the edge: on 80
// columns they start at 59 and end at 78.
constexpr uint16_t INDICATOR_OFFSET = 21;  // from the right edge
constexpr uint16_t INDICATOR_GAP = 3;

// Writes one row of cells from `col`, stopping at the right edge; keeps
// the column in step with the output position.
struct RowWriter {
  // Must start at the column given to screen_offset, since put_cell writes at the output position,
  // not here.
  uint16_t col;
  void put(uint8_t ch, uint8_t attr) {
    if (col >= display.screen_columns) return;
    put_cell(ch, attr);
    ++col;
  }
  void put_text(const char* text, uint8_t attr) {
    for (; *text != '\0'; ++text) put(static_cast<uint8_t>(*text), attr);
  }
  void fill(uint8_t attr) {
    while (col < display.screen_columns) put(' ', attr);
  }
};

void show_status_text(const char* first, const char* second) {
  screen_offset(status_row(), 0);
  RowWriter row{0};
  row.put_text(first, display.inverse_attr);
  row.put_text(second, display.inverse_attr);
  row.fill(display.inverse_attr);
}

void show_key_bar() {
  screen_offset(key_bar_row(), 0);
  RowWriter row{0};
  for (int k = 0; status.key_labels != nullptr && k < KEY_BAR_LABELS; ++k) {
    const char* label = status.key_labels[k];
    if (label == nullptr || label[0] == '\0') break;
    row.put(' ', display.normal_attr);
    row.put(static_cast<uint8_t>(*label++), display.normal_attr);
    // Takes the 0 of key 10, so the whole number is in the normal attribute.
    if (*label == '0') row.put(static_cast<uint8_t>(*label++), display.normal_attr);
    row.put_text(label, display.inverse_attr);
  }
  clear_to_eol(key_bar_row(), status.key_labels != nullptr ? status.key_bar_width : 0);
}

}  // namespace

// message_shown is left as it was, so clear_message may not remove this text; show_message_kept is
// the one that sets it.
void show_message(const char* text) {
  uint16_t n = 0;
  for (; text[n] != '\0' && n < MAX_SCREEN_COLUMNS; ++n) status.message_text[n] = text[n];
  status.message_text[n] = '\0';
  show_status_text(status.message_text, "");
}

void show_message_kept(const char* text) {
  show_message(text);
  status.message_shown = 1;
}

void show_status_line() {
  show_status_text(BUFFER_LABEL, status.status_name);
  show_key_bar();
  // Must follow show_status_text, which fills the whole row and would wipe the indicators.
  show_mode_indicators();
  status.message_text[0] = '\0';
  status.message_shown = 0;
}

void show_mode_indicators() {
  uint16_t start = display.screen_columns > INDICATOR_OFFSET
                       ? static_cast<uint16_t>(display.screen_columns - INDICATOR_OFFSET)
                       : 0;
  screen_offset(status_row(), static_cast<uint8_t>(start));
  RowWriter row{start};
  row.put_text(edit.search_direction == 0 ? FORWARD : REVERSE, display.inverse_attr);
  // skip_cells moves only the output position, so the row's own column is moved by hand to match.
  skip_cells(INDICATOR_GAP);
  row.col = static_cast<uint16_t>(row.col + INDICATOR_GAP);
  if (row.col < display.screen_columns) {
    row.put_text(edit.insert_mode == 0 ? OVERSTRIKE : INSERT, display.inverse_attr);
  }
}

void clear_message() {
  // The flag's initial value is 1, so a first call draws the status line with no message shown.
  if (status.message_shown != 0) show_status_line();
}

void set_status_name(const char* name) {
  int n = 0;
  for (; name != nullptr && n < STATUS_NAME_LENGTH && name[n] != '\0'; ++n) status.status_name[n] = name[n];
  // Clears the rest of the array up to and including index 32, so the name ends in a NUL; a null
  // name leaves it empty.
  for (; n <= STATUS_NAME_LENGTH; ++n) status.status_name[n] = '\0';
}
