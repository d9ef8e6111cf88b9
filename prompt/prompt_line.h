// The one-line input editor on the message row, its recall rings, the
// yes/no question and the shared string operations.
#pragma once
#include "platform/types.h"

struct PromptSpec {
  const char* prompt_text;
  char* input;  // max_length + 1 bytes
  uint8_t field_column;
  uint8_t max_length;
  char* history_start;
  char* history_end;
  char* newest_slot;
  uint16_t slot_size;
};

extern PromptSpec write_prompt;
extern PromptSpec goto_line_prompt;
extern PromptSpec include_prompt;
extern PromptSpec old_string_prompt;
extern PromptSpec new_string_prompt;
extern PromptSpec find_prompt;
extern PromptSpec filename_prompt;
extern PromptSpec width_prompt;
extern PromptSpec new_name_prompt;
// The find prompt's text; Find writes "Forward" or "Reverse" over its ?s.
extern char find_prompt_text[];

// Gives every prompt its empty input and ring (start of a run).
void reset_prompts();
void prompt_line(PromptSpec* spec);
void store_entry(PromptSpec* spec);
// The hardware cursor on the message line at a column (the last one on a
// narrower screen), just after a question shown there.
// The answer ask_yes_no gives for Esc.
constexpr uint8_t CHAR_ESC = 0x1B;
// The columns of the message line, at most 255.
uint8_t screen_width();
void cursor_on_message_line(uint8_t column);
uint8_t ask_yes_no(const char* question, uint8_t column);
uint16_t string_length(const char* s);
uint8_t to_upper(uint8_t c);
uint8_t to_lower(uint8_t c);
void upper_case_string(char* s);
