// The main loop, the key table and the three function-key sets.
#pragma once
#include "platform/types.h"

constexpr uint8_t REDRAW_WINDOW = 1;
constexpr uint8_t REDRAW_LINE = 4;
constexpr int KEY_TABLE_SIZE = 74;  // scan codes 3Bh to 84h
constexpr int KEY_SET_COUNT = 3;

using Command = void (*)();

struct FunctionKeySet {
  Command handlers[10];
  const char* labels[10];  // key number followed by the command's name
  uint8_t key_bar_width;
};

struct KeyDispatch {
  Command key_table[KEY_TABLE_SIZE] = {};
  uint16_t current_key_set = 2;
  uint8_t redraw_request = 0;
  uint8_t previous_cursor_row = 0;
};
extern KeyDispatch key_dispatch;
extern const FunctionKeySet function_key_sets[KEY_SET_COUNT];

// Shorthand for commands.
inline void request_redraw(uint8_t what) { key_dispatch.redraw_request = what; }
inline void add_redraw(uint8_t what) { key_dispatch.redraw_request |= what; }

[[noreturn]] void main_loop();
// Start-up enters the loop at its key read: the first screen is complete.
[[noreturn]] void main_loop_from_key_read();
void no_command();
// A stand-in for a command whose work comes later: it beeps, as no_command.
bool is_pending_command(Command command);
void next_key_set();
void install_key_set();
void reset_key_table();
