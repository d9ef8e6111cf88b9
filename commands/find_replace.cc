// "Find", "Replace" and "Direction".
#include "commands/find_replace.h"

#include <cstring>

#include "commands/select_cut_paste.h"
#include "commands/typing.h"
#include "platform/bios.h"
#include "prompt/prompt_line.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"

ReplaceState replace_state;

namespace {

const char NOT_FOUND_MESSAGE[] = " String not found.";
const char REPLACE_CANCELLED_MESSAGE[] = " Replace cancelled.";
const char REPLACE_QUESTION[] = " Replace?  Yes, Skip, All, or Cancel (Y, S, A, or C)?";
constexpr uint8_t REPLACE_QUESTION_MARK_COLUMN = 53;
const char COUNT_MESSAGE[] = "       occurrence(s) replaced.";
const char REPLACE_TOO_LARGE_MESSAGE[] =
    " The file has become too large to finish the Replace command.";

// Where Replace All builds the rest of the text: one pass, no allocation.
uint8_t replace_area[TEXT_BLOCK_SIZE];

bool forward() { return edit.search_direction == 0; }

bool matches_at(const uint8_t* t, Offset p, const char* pattern, uint16_t n) {
  return std::memcmp(t + p, pattern, n) == 0;
}

// The first candidate of a search that steps off the cursor; a step past
// either end of the 16-bit offsets finds nothing rather than wrapping round.
Found step_from(Offset offset) {
  if (forward()) return {static_cast<Offset>(offset + 1), offset != 0xFFFF};
  return {static_cast<Offset>(offset - 1), offset != 0};
}

Found search_stepping(const char* pattern, Offset offset, bool step) {
  if (!step) return search_text(pattern, offset);
  const Found start = step_from(offset);
  if (!start.found) return {0, false};
  return search_text(pattern, start.offset);
}

bool replacement_fits(uint16_t old_length, uint16_t new_length) {
  return static_cast<uint32_t>(edit.text_end) - old_length + new_length <= MAX_TEXT;
}

void replace_at_cursor(const char* new_string, uint16_t old_length, uint16_t new_length) {
  remove_text(edit.cursor_offset, old_length);
  (void)make_room(new_length);  // room checked by replacement_fits
  std::memcpy(text() + edit.cursor_offset, new_string, new_length);
  if (forward()) edit.cursor_offset = static_cast<Offset>(edit.cursor_offset + new_length);
}

// The question at an occurrence: y, s, a, c or Esc (lower case); any other
// key beeps and asks again.
uint8_t ask_replace() {
  for (;;) {
    show_message(REPLACE_QUESTION);
    put_input_mark(status_row(), REPLACE_QUESTION_MARK_COLUMN);
    const KeyCode key = read_key();
    if (key == KEY_RESIZE) {
      adopt_screen_size();
      goto_offset(edit.cursor_offset);
      draw_window();
      set_cursor(edit.cursor_pos);
      continue;
    }
    const uint8_t answer = to_lower(key_char(key));
    if (answer == 'y' || answer == 's' || answer == 'a' || answer == 'c' || answer == CHAR_ESC)
      return answer;
    beep();
  }
}

// An LF typed into the search text can match the LF of a CR LF break, and
// a replacement can join a lone CR to an LF: the cursor never stays
// between the two.
void show_cursor_at(Offset offset) {
  edit.cursor_offset = offset;
  keep_cursor_out_of_line_break();
  goto_offset(edit.cursor_offset);
}

void end_replace_on_text() {
  keep_selection_in_text();
  redraw_selection_after_edit();
}

void stop_too_large() {
  show_message(REPLACE_TOO_LARGE_MESSAGE);
  show_cursor_at(edit.cursor_offset);
  request_redraw(REDRAW_WINDOW);
  end_replace_on_text();
}

}  // namespace

Found search_forward(const char* pattern, Offset start) {
  const uint16_t n = string_length(pattern);
  if (start >= edit.text_end || n == 0 || n > edit.text_end) return {0, false};
  const uint8_t* t = text();
  const Offset last = static_cast<Offset>(edit.text_end - n);
  const uint8_t first = static_cast<uint8_t>(pattern[0]);
  for (Offset p = start; p <= last;) {
    const void* hit = std::memchr(t + p, first, static_cast<size_t>(last - p) + 1);
    if (hit == nullptr) break;
    p = static_cast<Offset>(static_cast<const uint8_t*>(hit) - t);
    if (matches_at(t, p, pattern, n)) return {p, true};
    if (p == last) break;
    ++p;
  }
  return {0, false};
}

Found search_backward(const char* pattern, Offset start) {
  const uint16_t n = string_length(pattern);
  if (start > edit.text_end || n == 0 || n > edit.text_end) return {0, false};
  const uint8_t* t = text();
  const Offset last = static_cast<Offset>(edit.text_end - n);
  const uint8_t first = static_cast<uint8_t>(pattern[0]);
  for (uint32_t q = (start < last ? start : last) + 1u; q > 0;) {
    --q;
    const Offset p = static_cast<Offset>(q);
    if (t[p] == first && matches_at(t, p, pattern, n)) return {p, true};
  }
  return {0, false};
}

Found search_text(const char* pattern, Offset start) {
  return forward() ? search_forward(pattern, start) : search_backward(pattern, start);
}

bool replace_rest_forward(const char* old_string, const char* new_string) {
  const uint16_t old_length = string_length(old_string);
  const uint16_t new_length = string_length(new_string);
  uint8_t* t = text();
  const Offset from = edit.cursor_offset;
  Offset read = from;
  uint32_t out = 0;
  uint32_t new_end = edit.text_end;
  Offset cursor = from;
  bool fits = true;
  for (Found hit = search_forward(old_string, read); hit.found;
       hit = search_forward(old_string, read)) {
    const uint16_t before = static_cast<uint16_t>(hit.offset - read);
    std::memcpy(replace_area + out, t + read, before);
    out += before;
    read = hit.offset;
    if (new_end - old_length + new_length > MAX_TEXT) {
      cursor = static_cast<Offset>(from + out);
      fits = false;
      break;
    }
    std::memcpy(replace_area + out, new_string, new_length);
    out += new_length;
    new_end = new_end - old_length + new_length;
    read = static_cast<Offset>(read + old_length);
    cursor = static_cast<Offset>(from + out);
    ++replace_state.replace_count;
    if (read >= edit.text_end) break;
  }
  const uint16_t rest = static_cast<uint16_t>(edit.text_end - read);
  std::memcpy(replace_area + out, t + read, rest);
  out += rest;
  std::memcpy(t + from, replace_area, out);
  edit.text_end = static_cast<Offset>(from + out);
  edit.cursor_offset = cursor;
  return fits;
}

namespace {

// Whether the pattern lies at offset q of the text as Replace All backward
// sees it: the bytes before `split` still in the text block, the rest in
// the suffix built at the top of replace_area from `suffix`.
bool matches_across(const uint8_t* t, Offset split, const uint8_t* suffix, uint32_t q,
                    const char* pattern, uint16_t n) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pattern);
  if ((q < split ? t[q] : suffix[q - split]) != p[0]) return false;
  if (q + n <= split) return std::memcmp(t + q, p, n) == 0;
  const uint32_t before = split > q ? split - q : 0;
  return std::memcmp(t + q, p, before) == 0 &&
         std::memcmp(suffix + (q + before - split), p + before, n - before) == 0;
}

}  // namespace

bool replace_rest_backward(const char* old_string, const char* new_string) {
  const uint16_t n = string_length(old_string);
  const uint16_t m = string_length(new_string);
  uint8_t* t = text();
  // The text is t[0, split) followed by replace_area[suffix_start, TOP).
  constexpr uint32_t TOP = TEXT_BLOCK_SIZE;
  Offset split = edit.cursor_offset;
  uint32_t suffix_start = TOP - (edit.text_end - split);
  std::memcpy(replace_area + suffix_start, t + split, edit.text_end - split);
  uint32_t total = edit.text_end;
  uint32_t q = edit.cursor_offset;  // an occurrence
  bool fits = true;
  for (;;) {
    if (total - n + m > MAX_TEXT) {
      fits = false;
      break;
    }
    if (q + n <= split) {
      // The bytes between this occurrence and the last join the suffix.
      const uint32_t gap = split - (q + n);
      suffix_start -= gap;
      std::memcpy(replace_area + suffix_start, t + q + n, gap);
    } else {
      suffix_start += q + n - split;
    }
    suffix_start -= m;
    std::memcpy(replace_area + suffix_start, new_string, m);
    split = static_cast<Offset>(q);
    total = total - n + m;
    ++replace_state.replace_count;
    // Backward from the byte before the replacement, which a match may
    // still reach into.
    if (q == 0 || n > total) break;
    bool found = false;
    for (uint32_t c = (q - 1 < total - n ? q - 1 : total - n) + 1; c > 0;) {
      --c;
      if (matches_across(t, split, replace_area + suffix_start, c, old_string, n)) {
        q = c;
        found = true;
        break;
      }
    }
    if (!found) break;
  }
  std::memcpy(t + split, replace_area + suffix_start, TOP - suffix_start);
  edit.text_end = static_cast<Offset>(split + (TOP - suffix_start));
  edit.cursor_offset = static_cast<Offset>(fits ? split : q);
  return fits;
}

void show_replace_count() {
  show_message(COUNT_MESSAGE);
  screen_offset(status_row(), 1);
  put_number_in(replace_state.replace_count, display.inverse_attr);
}

void find_command() {
  std::memcpy(find_prompt_text + 1, forward() ? "Forward" : "Reverse", 7);
  prompt_line(&find_prompt);
  const char* pattern = find_prompt.input;
  if (pattern == nullptr || pattern[0] == '\0') {
    show_status_line();
    return;
  }
  // Stepping off the cursor passes over an occurrence at the cursor itself,
  // so a repeated Find moves on to the next one.
  const Found hit = search_stepping(pattern, edit.cursor_offset, true);
  if (!hit.found) {
    show_message_kept(NOT_FOUND_MESSAGE);
    return;
  }
  show_cursor_at(hit.offset);
  show_status_line();
}

void replace_command() {
  status.message_shown = 1;
  replace_state.replace_answer = 0;
  replace_state.replace_count = 0;
  prompt_line(&old_string_prompt);
  const char* old_string = old_string_prompt.input;
  if (old_string == nullptr || old_string[0] == '\0') {
    show_message(REPLACE_CANCELLED_MESSAGE);
    return;
  }
  prompt_line(&new_string_prompt);
  const char* new_string = new_string_prompt.input != nullptr ? new_string_prompt.input : "";
  const uint16_t old_length = string_length(old_string);
  const uint16_t new_length = string_length(new_string);
  bool skipped = false;
  for (;;) {
    // Forward looks at the cursor itself; Reverse steps back off it.
    const Found hit = search_stepping(old_string, edit.cursor_offset, !forward());
    if (!hit.found) break;
    edit.cursor_offset = hit.offset;
    if (replace_state.replace_answer != 'a') {
      goto_offset(edit.cursor_offset);
      draw_window();
      set_cursor(edit.cursor_pos);
      const uint8_t answer = ask_replace();
      replace_state.replace_answer = answer;
      if (answer == 'c' || answer == CHAR_ESC) {
        show_replace_count();
        show_cursor_at(edit.cursor_offset);
        return end_replace_on_text();
      }
      if (answer == 's') {
        if (forward()) {
          ++edit.cursor_offset;
          skipped = true;
        }
        replace_state.replace_answer = 0;
        continue;
      }
      if (answer == 'y') replace_state.replace_answer = 0;
    }
    if (replace_state.replace_answer == 'a') {
      // The rest in one pass over the text.
      const bool whole = forward() ? replace_rest_forward(old_string, new_string)
                                   : replace_rest_backward(old_string, new_string);
      if (!whole) return stop_too_large();
      break;
    }
    if (!replacement_fits(old_length, new_length)) return stop_too_large();
    replace_at_cursor(new_string, old_length, new_length);
    ++replace_state.replace_count;
    show_replace_count();
  }
  if (replace_state.replace_count == 0) {
    if (skipped) show_cursor_at(edit.cursor_offset);
    show_message(NOT_FOUND_MESSAGE);
    return;
  }
  show_replace_count();
  show_cursor_at(edit.cursor_offset);
  request_redraw(REDRAW_WINDOW);
  end_replace_on_text();
}

void direction_command() {
  edit.search_direction = static_cast<uint8_t>(~edit.search_direction);
  show_mode_indicators();
}
