// "Width" and "Fill".
//
// Fill reads the paragraph from the text and writes the reflowed bytes into
// a fixed scratch area, then puts them back in place with one move of the
// tail: joining and breaking line by line in the text itself would move the
// whole tail at every line, which grows with lines x size on a full buffer.
#include "commands/width_fill.h"

#include <cstring>

#include "commands/commands.h"
#include "commands/select_cut_paste.h"
#include "prompt/prompt_line.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

const char INVALID_WIDTH[] = " Invalid value for width.";
const char TOO_LARGE_TO_GATHER[] = " File is too large to complete gather.";
constexpr uint8_t BLANK = 0x20;
constexpr uint8_t FILL_ROW = 12;

// The reflowed paragraph, before it goes back into the text.
uint8_t fill_area[TEXT_BLOCK_SIZE];

bool is_blank_or_tab(uint8_t c) { return c == BLANK || c == TAB; }

// A byte of the text, or 0 (none of CR, LF, blank, TAB) past its end.
uint8_t byte_at(uint32_t p) { return p < edit.text_end ? text()[p] : 0; }

// Whether the paragraph ends at offset p of the text; p lies at or after
// the bytes already gathered, so the text there is still as it was.
bool paragraph_ends_at(uint32_t p) {
  if (p >= edit.text_end) return true;
  const uint8_t c = byte_at(p);
  const uint8_t next = byte_at(p + 1);
  if (c != CR) return false;
  if (next == CR) return true;
  if (next != LF) return false;
  if (p + 3 >= edit.text_end) return true;
  const uint8_t after = byte_at(p + 2);
  return after == CR || is_blank_or_tab(after);
}

struct Gather {
  Offset start;         // where the paragraph begins in the text
  uint32_t read;        // next byte of the text to look at
  uint32_t written;     // bytes in fill_area
  uint32_t column;      // columns used on the current line
  uint32_t break_at;    // in fill_area: just after the last blank or TAB
  bool break_pending;
};

// The byte just before the gathered output, as the text would now hold it;
// `none` when the output starts the text.
bool previous_is_blank(const Gather& g, bool* at_text_start) {
  *at_text_start = false;
  if (g.written > 0) return is_blank_or_tab(fill_area[g.written - 1]);
  if (g.start == 0) {
    *at_text_start = true;
    return false;
  }
  return is_blank_or_tab(text()[g.start - 1]);
}

// The line break whose CR is at g.read turns into one blank, or into
// nothing when a blank already ends the line (or the text starts there).
// Returns whether the joining blank is needed.
bool join_line(Gather& g) {
  bool at_text_start = false;
  const bool blank_before = previous_is_blank(g, &at_text_start);
  const uint32_t p = g.read;
  if (at_text_start || blank_before) {
    g.read = p + (byte_at(p + 1) == LF ? 2 : 1);
    return false;
  }
  g.read = p + 1;
  if (byte_at(p + 1) == LF) g.read = p + (byte_at(p + 2) == LF ? 3 : 2);
  return true;
}

// The text's length if the gathering stopped now.
uint32_t length_now(const Gather& g) {
  return edit.text_end - (g.read - g.start) + g.written;
}

// CR LF at the break position; the word after it moves up by two bytes.
bool insert_break(Gather& g) {
  if (length_now(g) + 2 > MAX_TEXT) return false;
  uint8_t* at = fill_area + g.break_at;
  std::memmove(at + 2, at, g.written - g.break_at);
  at[0] = CR;
  at[1] = LF;
  g.written += 2;
  return true;
}

// One byte of the paragraph into the gathered line; false when a needed
// break found no room.
bool take_byte(Gather& g, uint8_t c) {
  fill_area[g.written++] = c;
  if (c == TAB)
    g.column = (g.column | (TAB_WIDTH - 1)) + 1;
  else
    ++g.column;
  if (is_blank_or_tab(c)) {
    g.break_at = g.written;
    g.break_pending = true;
    return true;
  }
  if (g.column < edit.wrap_width || !g.break_pending) return true;
  g.break_pending = false;
  if (!insert_break(g)) return false;
  // The new line holds only the word that did not fit, none of it a blank.
  g.column = g.written - (g.break_at + 2);
  return true;
}

// Puts fill_area in place of the text it was gathered from.
void put_back(const Gather& g) {
  const uint32_t consumed = g.read - g.start;
  if (g.written > consumed) {
    edit.cursor_offset = static_cast<Offset>(g.read);
    // Cannot fail: every break was checked against the limit.
    (void)make_room(static_cast<uint16_t>(g.written - consumed));
  } else {
    remove_text(static_cast<Offset>(g.start + g.written),
                static_cast<uint16_t>(consumed - g.written));
  }
  std::memcpy(text() + g.start, fill_area, g.written);
}

}  // namespace

Offset paragraph_start() {
  const uint8_t* t = text();
  for (uint32_t p = edit.cursor_offset;; --p) {
    if (p <= 4) return 0;
    if (t[p - 2] == CR && t[p - 1] == CR) return static_cast<Offset>(p);
    if (t[p - 2] == CR && t[p - 1] == LF) {
      if (t[p - 4] == CR && t[p - 3] == LF) return static_cast<Offset>(p);
      if (t[p - 3] == CR) return static_cast<Offset>(p);
      if (is_blank_or_tab(byte_at(p))) return static_cast<Offset>(p);
    }
  }
}

void width_command() {
  prompt_line(&width_prompt);
  const char* answer = width_prompt.input;
  if (answer == nullptr || answer[0] == '\0') {
    show_status_line();
    return;
  }
  const Found number = parse_number(answer);
  if (!number.found || number.offset < MIN_WRAP_WIDTH || number.offset > MAX_WRAP_WIDTH) {
    show_message_kept(INVALID_WIDTH);
    return;
  }
  edit.wrap_width = number.offset;
  show_status_line();
}

void fill_command() {
  Gather g = {};
  g.start = paragraph_start();
  g.read = g.start;
  bool whole = true;
  while (!paragraph_ends_at(g.read)) {
    const uint8_t c = text()[g.read];
    if (c == CR) {
      // The joining blank is the next byte looked at; a blank never breaks.
      if (join_line(g)) (void)take_byte(g, BLANK);
      continue;
    }
    ++g.read;
    if (!take_byte(g, c)) {
      whole = false;
      break;
    }
  }
  put_back(g);
  if (!whole) {
    show_message_kept(TOO_LARGE_TO_GATHER);
  }
  keep_selection_in_text();
  place_cursor_row(static_cast<Offset>(g.start + g.written), FILL_ROW);
  request_redraw(REDRAW_WINDOW);
}
