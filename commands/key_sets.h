// The three function-key sets, and filling the main loop's key table
// with the commands.
#pragma once
#include "input/main_loop.h"
#include "platform/types.h"

constexpr int KEY_SET_COUNT = 3;

struct FunctionKeySet {
  Command handlers[10];
  const char* labels[10];  // key number followed by the command's name
  uint8_t key_bar_width;
};
extern const FunctionKeySet function_key_sets[KEY_SET_COUNT];

// Every key's command, and the current set's on F1 to F10.
void reset_key_table();
// The current set's commands on F1 to F10 and its labels on the key bar.
void install_key_set();
// Alt: the next set.
void next_key_set();
