// The entry and the way out.
#pragma once
#include "platform/entry.h"
#include "platform/types.h"

struct StartupState {
  uint8_t direct_keyboard = 1;
  uint16_t start_line = 0;
  uint8_t make_backups = 0;
  uint8_t write_eof_mark = 0;
  uint8_t dos_line_ends = 0;  // /D: new files end their lines with CR LF
};
extern StartupState startup_state;

extern const char BANNER[];

[[noreturn]] void fatal_exit(const char* message);
[[noreturn]] void exit_program();
void on_terminate();

// Gives every program record its starting value; the first step of startup.
void reset_program_state();
