// What the switches and the command line settled at start-up: plain
// records that every layer may read. Start-up fills them in; nothing here
// depends on anything above the platform's types.
#pragma once
#include "platform/types.h"

struct StartupState {
  uint8_t direct_keyboard = 1;
  uint16_t start_line = 0;
  uint8_t make_backups = 0;
  uint8_t write_eof_mark = 0;
  uint8_t dos_line_ends = 0;  // /D: new files end their lines with CR LF
};
extern StartupState startup_state;

constexpr int MAX_FILE_NAMES = 8;

struct CommandLine {
  const char* names[MAX_FILE_NAMES] = {};  // the file names, in order
  int name_count = 0;
};
extern CommandLine command_line;
