// The one-line input editor on the message row, its recall rings, the
// yes/no question and the shared string operations.
#include "prompt/prompt_line.h"

#include "platform/bios.h"
#include "platform/key_codes.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "text/text_buffer.h"

namespace {

// Inputs and recall rings live for the whole run; each slot is
// max_length + 1 bytes. Find and Replace's old string share one input and
// ring, and so do Buffer's file name and Rename's new name.
constexpr uint8_t NAME_LENGTH = 60;
constexpr uint16_t NAME_SLOT = NAME_LENGTH + 1;
constexpr uint8_t LINE_LENGTH = 10;
constexpr uint16_t LINE_SLOT = LINE_LENGTH + 1;
constexpr uint8_t WIDTH_LENGTH = 6;
constexpr uint16_t WIDTH_SLOT = WIDTH_LENGTH + 1;

char write_input[NAME_SLOT];
// A ring is a whole number of slots, here 6 * 61 = 366 bytes, so stepping by slot_size lands
// exactly on history_end, the only place where slot_after wraps.
char write_ring[6 * NAME_SLOT];
char line_input[LINE_SLOT];
char line_ring[6 * LINE_SLOT];
char include_input[NAME_SLOT];
char include_ring[6 * NAME_SLOT];
char search_input[NAME_SLOT];
char search_ring[8 * NAME_SLOT];
char new_string_input[NAME_SLOT];
char new_string_ring[6 * NAME_SLOT];
char name_input[NAME_SLOT];
char name_ring[8 * NAME_SLOT];
char width_input[WIDTH_SLOT];
char width_ring[5 * WIDTH_SLOT];

// The unchanged text that reset_prompts copies back over find_prompt_text, which is writable.
constexpr char FIND_TEXT[] = " ??????? Find:";

constexpr uint8_t CHAR_ENTER = 0x0D;
constexpr uint8_t CHAR_BACKSPACE = 0x08;

// The running prompt (prompts do not nest). first_shown is the index of
// the first input character drawn: a field wider than the row scrolls so
// that the cursor stays visible.
struct PromptState {
  PromptSpec* spec = nullptr;
  uint8_t field_index = 0;
  // Where Up and Down step from. It starts at the spec's newest_slot and moves with each recall;
  // typing leaves it alone.
  char* recall_slot = nullptr;
  uint8_t first_shown = 0;
};
PromptState prompt;

// The next slot round the ring: from the last slot of a 6-slot ring it gives the first, since
// history_end is one past the last slot and never a slot itself.
char* slot_after(const PromptSpec* spec, char* slot) {
  slot += spec->slot_size;
  return slot == spec->history_end ? spec->history_start : slot;
}

char* slot_before(const PromptSpec* spec, char* slot) {
  if (slot == spec->history_start) return spec->history_end - spec->slot_size;
  return slot - spec->slot_size;
}

void copy_bytes(char* to, const char* from, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) to[i] = from[i];
}

// Equal only if both strings end together: the loop stops at the first difference or at a's end,
// and the last comparison tells the two apart.
bool same_string(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Cells the field has on the message row; 0 when the row ends before it.
uint8_t field_cells(const PromptSpec* spec) {
  uint8_t columns = screen_width();
  return columns > spec->field_column ? static_cast<uint8_t>(columns - spec->field_column) : 0;
}

// Scrolls by the least that shows the cursor. With 80 columns and the field at column 21 there are
// 59 cells: at field_index 59 first_shown becomes 1, and at 60, the end of a full name, it becomes
// 2.
void keep_cursor_in_view() {
  uint8_t cells = field_cells(prompt.spec);
  if (prompt.field_index < prompt.first_shown) prompt.first_shown = prompt.field_index;
  if (cells > 0 && prompt.field_index >= prompt.first_shown + cells) {
    prompt.first_shown = static_cast<uint8_t>(prompt.field_index - cells + 1);
  }
}

void draw_field() {
  const PromptSpec* spec = prompt.spec;
  keep_cursor_in_view();
  uint8_t cells = field_cells(spec);
  if (cells == 0) return;
  screen_offset(status_row(), spec->field_column);
  const char* shown = spec->input + prompt.first_shown;
  // Once the terminator is seen the remaining cells are blanked without reading on: this wipes
  // what a longer input left there and keeps stale bytes after the 0 off the screen.
  bool ended = false;
  for (uint8_t i = 0; i < cells; ++i) {
    if (!ended && shown[i] == 0) ended = true;
    put_char_inverse(ended ? ' ' : static_cast<uint8_t>(shown[i]));
  }
}

void place_field_cursor() {
  uint8_t column = static_cast<uint8_t>(prompt.spec->field_column + prompt.field_index -
                                        prompt.first_shown);
  cursor_on_message_line(column);
}

void field_left() {
  if (prompt.field_index > 0) --prompt.field_index;
}

// Stops on the terminator, so the cursor can stand just after the last character but no further;
// field_end relies on this to finish.
void field_right() {
  const PromptSpec* spec = prompt.spec;
  if (spec->input[prompt.field_index] != 0 && prompt.field_index < spec->max_length) {
    ++prompt.field_index;
  }
}

void field_end() {
  uint8_t before;
  do {
    before = prompt.field_index;
    field_right();
  } while (prompt.field_index != before);
}

// Removes the character under the cursor; the permanent 0 at max_length
// moves into the place before it, so the string stays terminated.
void field_delete() {
  PromptSpec* spec = prompt.spec;
  char* input = spec->input;
  if (input[prompt.field_index] == 0) return;
  for (uint8_t i = prompt.field_index; i < spec->max_length; ++i) input[i] = input[i + 1];
}

void field_backspace() {
  if (prompt.field_index == 0) return;
  field_left();
  field_delete();
}

// Three cases: at the end the character is appended, elsewhere it overwrites or is inserted,
// depending on the insert mode. The cursor then moves on, to max_length at most, because both a
// full end and the permanent 0 there return early.
void field_type(uint8_t c) {
  PromptSpec* spec = prompt.spec;
  char* input = spec->input;
  uint8_t at = prompt.field_index;
  if (input[at] == 0) {
    if (at >= spec->max_length) return;  // full: ignored without a sound
    input[at] = static_cast<char>(c);
    // In bounds because at is below max_length here; without the new 0, old bytes beyond the
    // former end would join the string.
    input[at + 1] = 0;
  } else if (edit.insert_mode == INSERT_OFF) {
    input[at] = static_cast<char>(c);
  } else {
    // Insert: a full input drops its last character; index max_length
    // is never written, so it stays the terminator.
    for (int i = spec->max_length - 2; i >= at; --i) input[i + 1] = input[i];
    input[at] = static_cast<char>(c);
  }
  ++prompt.field_index;
}

// A paste types its text into the field up to its first line end, so that
// pasting can never answer the prompt. Of a paste too long for the host
// the field takes the start that was kept.
void field_paste() {
  PastedText pasted = bios_paste_text();
  for (uint32_t i = 0; i < pasted.length; ++i) {
    uint8_t c = pasted.text[i];
    if (c == CR || c == LF) break;
    // A 0 byte would end the string early, so it is skipped. The rest obeys the insert mode and
    // the length limit as typed keys do.
    if (c != 0) field_type(c);
  }
}

void field_recall(char* slot) {
  PromptSpec* spec = prompt.spec;
  prompt.recall_slot = slot;
  // Copies max_length bytes and leaves the input's permanent 0 after them alone. An empty slot
  // therefore recalls as an empty field.
  copy_bytes(spec->input, slot, spec->max_length);
  prompt.field_index = 0;
  prompt.first_shown = 0;
}

// Dispatches one key; true when it accepts the input.
bool prompt_key(KeyCode key) {
  uint8_t ch = key_char(key);
  uint8_t scan = key_scan(key);
  if (key == KEY_PASTE) {
    field_paste();
    return false;
  }
  // Only the prompt text is put back here; prompt_line draws the field and places the cursor after
  // every key that does not accept.
  if (key == KEY_RESIZE) {
    adopt_screen_size();
    show_message(prompt.spec->prompt_text);
    return false;
  }
  if (ch == CHAR_ENTER) return true;
  if (ch == 0 && scan >= SCAN_F1 && scan <= SCAN_F10) return true;
  // Tested before the general character case, which would otherwise type the backspace code into
  // the field.
  if (ch == CHAR_BACKSPACE) {
    field_backspace();
    return false;
  }
  if (ch != 0) {
    field_type(ch);
    return false;
  }
  switch (scan) {
    case SCAN_HOME: prompt.field_index = 0; break;
    case SCAN_END: field_end(); break;
    case SCAN_LEFT: field_left(); break;
    case SCAN_RIGHT: field_right(); break;
    // Recall starts at the newest slot, so the first Up shows the one before it. Both directions
    // wrap round the ring.
    case SCAN_UP: field_recall(slot_before(prompt.spec, prompt.recall_slot)); break;
    case SCAN_DOWN: field_recall(slot_after(prompt.spec, prompt.recall_slot)); break;
    case SCAN_INS: edit.insert_mode = static_cast<uint8_t>(~edit.insert_mode); break;
    case SCAN_DEL: field_delete(); break;
    default: beep(); break;
  }
  return false;
}

// Clears the input through index max_length, which sets the permanent terminator that typing,
// deleting and recall all count on.
void reset_spec(PromptSpec* spec) {
  for (char* p = spec->input; p <= spec->input + spec->max_length; ++p) *p = 0;
  for (char* p = spec->history_start; p < spec->history_end; ++p) *p = 0;
  spec->newest_slot = spec->history_start;
}

}  // namespace

char find_prompt_text[sizeof(FIND_TEXT)] = " ??????? Find:";

// In order: prompt text, input, field column, longest input, ring start, ring end, newest slot,
// slot size. The column leaves one blank after the text: 20 characters here, so the field starts
// at 21.
PromptSpec write_prompt = {" Write to what file:", write_input, 21, NAME_LENGTH,
                           write_ring, write_ring + sizeof(write_ring), write_ring, NAME_SLOT};
PromptSpec goto_line_prompt = {" Go to line number:", line_input, 20, LINE_LENGTH,
                               line_ring, line_ring + sizeof(line_ring), line_ring, LINE_SLOT};
PromptSpec include_prompt = {" File to include:", include_input, 18, NAME_LENGTH,
                             include_ring, include_ring + sizeof(include_ring), include_ring,
                             NAME_SLOT};
PromptSpec old_string_prompt = {" Old string:", search_input, 13, NAME_LENGTH,
                                search_ring, search_ring + sizeof(search_ring), search_ring,
                                NAME_SLOT};
PromptSpec new_string_prompt = {" New string:", new_string_input, 13, NAME_LENGTH,
                                new_string_ring, new_string_ring + sizeof(new_string_ring),
                                new_string_ring, NAME_SLOT};
PromptSpec find_prompt = {find_prompt_text, search_input, 15, NAME_LENGTH,
                          search_ring, search_ring + sizeof(search_ring), search_ring,
                          NAME_SLOT};
PromptSpec filename_prompt = {" Enter Filename:", name_input, 17, NAME_LENGTH,
                              name_ring, name_ring + sizeof(name_ring), name_ring, NAME_SLOT};
PromptSpec width_prompt = {" Set width to:", width_input, 15, WIDTH_LENGTH,
                           width_ring, width_ring + sizeof(width_ring), width_ring, WIDTH_SLOT};
PromptSpec new_name_prompt = {" New buffer name:", name_input, 18, NAME_LENGTH,
                              name_ring, name_ring + sizeof(name_ring), name_ring, NAME_SLOT};

// Specs that share an input and ring clear them twice, which does no harm; each still needs its
// own newest_slot set back.
void reset_prompts() {
  PromptSpec* specs[] = {&write_prompt,    &goto_line_prompt, &include_prompt,
                         &old_string_prompt, &new_string_prompt, &find_prompt,
                         &filename_prompt, &width_prompt,     &new_name_prompt};
  for (PromptSpec* spec : specs) reset_spec(spec);
  copy_bytes(find_prompt_text, FIND_TEXT, sizeof(FIND_TEXT));
  prompt = PromptState{};
}

// Edits spec->input in place and leaves the result there. What the input already held is shown as
// the starting text, with the cursor on its first character.
void prompt_line(PromptSpec* spec) {
  prompt.spec = spec;
  prompt.recall_slot = spec->newest_slot;
  prompt.field_index = 0;
  prompt.first_shown = 0;
  show_message(spec->prompt_text);
  for (;;) {
    // Drawing comes first because it settles first_shown, from which the cursor's column is worked
    // out.
    draw_field();
    place_field_cursor();
    if (prompt_key(read_key())) break;
  }
  store_entry(spec);
}

// Adds the input to the ring unless it repeats the newest entry. An empty newest slot is filled
// where it is; otherwise the next slot is taken, overwriting the oldest once the ring is full.
void store_entry(PromptSpec* spec) {
  const char* input = spec->input;
  if (input[0] != 0 && same_string(input, spec->newest_slot)) return;
  char* target = spec->newest_slot;
  if (target[0] != 0) target = slot_after(spec, target);
  spec->newest_slot = target;
  copy_bytes(target, input, spec->max_length);
  target[spec->max_length] = 0;
  // Keeps an empty slot after the newest entry, marking where the ring begins and ends, so 6 slots
  // recall at most 5 entries.
  slot_after(spec, target)[0] = 0;
}

// Capped rather than cut to a byte: 300 columns give 255, where a plain cast would give 44.
uint8_t screen_width() {
  return display.screen_columns > 255 ? 255 : static_cast<uint8_t>(display.screen_columns);
}

void cursor_on_message_line(uint8_t column) {
  uint8_t columns = screen_width();
  // A column past the row's end goes to its last cell: 85 on an 80-column screen becomes 79.
  uint8_t at = columns > 0 && column >= columns ? static_cast<uint8_t>(columns - 1) : column;
  set_cursor(make_pos(status_row(), at));
}

// Returns 'y', 'n' or CHAR_ESC, letters in lower case whichever way they were typed; other keys
// are ignored. A resize takes the new size and asks again, since the question must be redrawn.
uint8_t ask_yes_no(const char* question, uint8_t column) {
  uint8_t answer;
  for (;;) {
    show_message(question);
    cursor_on_message_line(column);
    KeyCode key;
    do {
      key = read_key();
      answer = to_lower(key_char(key));
    } while (key != KEY_RESIZE && answer != 'y' && answer != 'n' && answer != CHAR_ESC);
    if (key != KEY_RESIZE) break;
    adopt_screen_size();
  }
  set_cursor(edit.cursor_pos);
  show_status_line();
  return answer;
}

uint16_t string_length(const char* s) {
  uint16_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Changes ASCII letters only, by clearing bit 0x20 ('a' 0x61 becomes 'A' 0x41); bytes from 0x80 up
// pass through unchanged.
uint8_t to_upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c & ~0x20) : c;
}

uint8_t to_lower(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c | 0x20) : c;
}

void upper_case_string(char* s) {
  for (; *s != 0; ++s) *s = static_cast<char>(to_upper(static_cast<uint8_t>(*s)));
}
