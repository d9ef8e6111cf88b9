// "Chg Case" and "Match".
#include "commands/change_case_match.h"

#include "commands/commands.h"
#include "platform/bios.h"
#include "prompt/prompt_line.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

const char NOTHING_TO_CHANGE[] = " Nothing to change. Use Select to select a range of text.";
const char CASE_QUESTION[] = " Change to Uppercase, Lowercase, or Cancel (U, L or C)?";
constexpr uint8_t CASE_QUESTION_COLUMN = 55;  // just after the question
const char NOT_ON_A_DELIMITER[] = " Cursor must be on one of these characters to match: ()[]{}<>";
// Match writes the partner it looks for over the question mark.
char not_matched[] = " Matching \"?\"was not found.";
constexpr int NOT_MATCHED_PARTNER = 11;

struct Delimiter {
  uint8_t under_cursor;
  uint8_t partner;
  bool forward;  // towards the end of the text
};

// In the order the byte under the cursor is tested.
const Delimiter DELIMITERS[] = {
    {')', '(', false}, {'(', ')', true}, {'>', '<', false}, {'<', '>', true},
    {']', '[', false}, {'[', ']', true}, {'\'', '`', false}, {'`', '\'', true},
    {'}', '{', false}, {'{', '}', true},
};

// The answer to the case question: 'u', 'l' or 'c'. Other keys beep; a
// resize lays the screen out afresh and asks again.
uint8_t ask_case() {
  for (;;) {
    show_message(CASE_QUESTION);
    cursor_on_message_line(CASE_QUESTION_COLUMN);
    for (;;) {
      KeyCode key = read_key();
      if (key == KEY_RESIZE) break;
      uint8_t answer = static_cast<uint8_t>(key_char(key) | 0x20);
      if (answer == 'u' || answer == 'l' || answer == 'c') return answer;
      beep();
    }
    adopt_screen_size();
  }
}

const Delimiter* delimiter_at(Offset offset) {
  if (offset >= edit.text_end) return nullptr;
  uint8_t c = text()[offset];
  for (const Delimiter& d : DELIMITERS)
    if (d.under_cursor == c) return &d;
  return nullptr;
}

// The partner of the delimiter at `from`, counting nested pairs of the
// same kind; found = false when the scan ends first.
Found find_partner(const Delimiter& d, Offset from) {
  const uint8_t* t = text();
  uint16_t match_depth = 1;
  int step = d.forward ? 1 : -1;
  int end = d.forward ? edit.text_end : -1;
  for (int p = from + step; p != end; p += step) {
    if (t[p] == d.partner) {
      if (--match_depth == 0) return {static_cast<Offset>(p), true};
    } else if (t[p] == d.under_cursor) {
      ++match_depth;
    }
  }
  return {from, false};
}

}  // namespace

void change_case_command() {
  keep_selection_in_text();
  if (edit.select_mode == SELECT_OFF || edit.selection_end == edit.selection_start) {
    show_message_kept(NOTHING_TO_CHANGE);
    return;
  }
  uint8_t answer = ask_case();
  if (answer != 'c') {
    uint8_t* t = text();
    for (Offset p = edit.selection_start; p < edit.selection_end; ++p)
      t[p] = answer == 'u' ? to_upper(t[p]) : to_lower(t[p]);
    request_redraw(REDRAW_WINDOW);
  }
  toggle_select();
  show_status_line();
}

void match_command() {
  const Delimiter* d = delimiter_at(edit.cursor_offset);
  if (d == nullptr) {
    show_message_kept(NOT_ON_A_DELIMITER);
    return;
  }
  not_matched[NOT_MATCHED_PARTNER] = static_cast<char>(d->partner);
  Found partner = find_partner(*d, edit.cursor_offset);
  if (!partner.found) {
    show_message_kept(not_matched);
    return;
  }
  goto_offset(partner.offset);
}
