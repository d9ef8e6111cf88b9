// The status/message row and the key bar.
#pragma once
#include "platform/bios.h"
#include "platform/types.h"

constexpr int STATUS_NAME_LENGTH = 32;
constexpr int KEY_BAR_LABELS = 10;  // F1 to F10

struct StatusState {
  char status_name[STATUS_NAME_LENGTH + 1] = {};
  uint8_t message_shown = 1;
  // The last message shown, so that a redraw after a resize can keep it;
  // empty once the idle status row is back.
  char message_text[MAX_SCREEN_COLUMNS + 1] = {};
  // The key bar: the current set's ten labels (each the key number, then
  // the command's name) and the columns they take. The key sets fill
  // these in; without labels the bar is blank.
  const char* const* key_labels = nullptr;
  uint8_t key_bar_width = 0;
};
extern StatusState status;

void show_message(const char* text);
// A message that stays until the next key (message_shown set).
void show_message_kept(const char* text);
void show_status_line();
void show_mode_indicators();
void clear_message();
// Copies the first 32 characters of a name into status_name.
void set_status_name(const char* name);
