// The main loop and the key table it dispatches through. The loop knows
// no command: the key sets fill the table and the handlers in.
#pragma once
#include "platform/types.h"

constexpr int KEY_TABLE_SIZE = 74;  // scan codes 3Bh to 84h

using Command = void (*)();
using CharCommand = void (*)(KeyCode key);

struct KeyDispatch {
  Command key_table[KEY_TABLE_SIZE] = {};
  // The keys that carry a character, Backspace among them, and a paste
  // from the terminal; an empty entry beeps.
  CharCommand typed = nullptr;
  Command backspace = nullptr;
  Command paste = nullptr;
  uint16_t current_key_set = 2;  // the function-key set the table holds
  uint8_t previous_cursor_row = 0;
};
extern KeyDispatch key_dispatch;

[[noreturn]] void main_loop();
// Start-up enters the loop at its key read: the first screen is complete.
[[noreturn]] void main_loop_from_key_read();
void no_command();
// The key table and the loop's own state, empty, at the start of a run.
void reset_input_state();
