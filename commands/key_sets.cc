// The three function-key sets and the fixed part of the key table.
#include "commands/key_sets.h"

#include "commands/commands.h"
#include "input/main_loop.h"
#include "platform/key_codes.h"
#include "screen/status_line.h"

// Fills the dispatch table that turns scan codes into commands. Entries 0 to 9 hold the function
// keys of the current set and are rewritten at each change of set, while the later entries come
// from a fixed list and are written by the full reset. Handler and label match by position, so
// both lists of a set must change together. A set's last number is its label characters plus one
// per label: 66 + 10 = 76 for the first, so a new label text alters it.
const FunctionKeySet function_key_sets[KEY_SET_COUNT] = {
    {{toggle_select, cut_command, paste_command, find_command, delete_word, undelete_word,
      delete_to_eol, undelete_to_eol, delete_line, undelete_line},
     {"1Select", "2Cut", "3Paste", "4Find", "5Del W", "6Udel W", "7Del Eol", "8Udel Eol",
      "9Del L", "10Udel L"},
     76},
    {{toggle_select, width_command, fill_command, print_command, match_command,
      change_case_command, go_to_line, replace_command, direction_command, rows_command},
     {"1Select", "2Width", "3Fill", "4Print", "5Match", "6Chg Case", "7Line", "8Replace",
      "9Direction", "10Rows"},
     78},
    {{help_command, spawn_command, buffer_command, include_command, rename_command,
      show_command, write_command, backup_command, quit_command, exit_command},
     {"1Help", "2Spawn", "3Buffer", "4Include", "5Rename", "6Show", "7Write", "8Backup",
      "9Quit", "10Exit"},
     72},
};

struct FixedKey {
  uint8_t scan;
  Command command;
};

// Scan codes 45h to 84h that have a command; the rest beep.
static const FixedKey FIXED_KEYS[] = {
    {0x46, next_key_set},       // Alt by itself
    {SCAN_HOME, cursor_home},   {SCAN_UP, cursor_up},
    {SCAN_PGUP, page_up},       {SCAN_LEFT, cursor_left},
    {SCAN_RIGHT, cursor_right}, {SCAN_END, cursor_end},
    {SCAN_DOWN, cursor_down},   {SCAN_PGDN, page_down},
    {SCAN_INS, toggle_insert_mode}, {SCAN_DEL, delete_char},
    {0x68, next_key_set}, {0x69, next_key_set}, {0x6A, next_key_set},  // Alt-F1..Alt-F10
    {0x6B, next_key_set}, {0x6C, next_key_set}, {0x6D, next_key_set},
    {0x6E, next_key_set}, {0x6F, next_key_set}, {0x70, next_key_set},
    {0x71, next_key_set},
    {0x73, word_left},          // Ctrl-Left
    {0x74, word_right},         // Ctrl-Right
    {0x75, shift_text_left},    // Ctrl-End
    {0x76, end_of_file},        // Ctrl-PgDn
    {0x77, shift_text_right},   // Ctrl-Home
    {0x78, top_of_window},      // Ctrl-Up (and Alt-1)
    {0x79, bottom_of_window},   // Ctrl-Down (and Alt-2)
    {0x84, top_of_file},        // Ctrl-PgUp
};

// The order matters: the fill with no_command would wipe out anything entered before it. The
// current set number is kept, not returned to 0.
void reset_key_table() {
  key_dispatch.typed = insert_char;
  key_dispatch.backspace = backspace;
  key_dispatch.paste = insert_pasted_text;
  for (Command& entry : key_dispatch.key_table) entry = no_command;
  // The table starts at F1 (3Bh), so 46h lands in entry 11, just past the ten function keys.
  for (const FixedKey& key : FIXED_KEYS) key_dispatch.key_table[key.scan - SCAN_F1] = key.command;
  install_key_set();
}

void install_key_set() {
  // The remainder keeps the index inside the array whatever number is stored.
  const FunctionKeySet& set = function_key_sets[key_dispatch.current_key_set % KEY_SET_COUNT];
  for (int k = 0; k < 10; ++k) key_dispatch.key_table[k] = set.handlers[k];
  status.key_labels = set.labels;
  status.key_bar_width = set.key_bar_width;
}

void next_key_set() {
  // Steps 0, 1, 2 and back to 0; a number already past the end also goes to 0.
  key_dispatch.current_key_set =
      key_dispatch.current_key_set + 1 >= KEY_SET_COUNT ? 0 : key_dispatch.current_key_set + 1;
  install_key_set();
  // Comes after the install, which puts the new labels and width into status.
  show_status_line();
}
