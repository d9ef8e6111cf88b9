// "Line": the cursor to the start of a line given by its number.
#include "commands/go_to_line.h"

#include "commands/commands.h"
#include "prompt/prompt_line.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

const char LINE_NOT_FOUND[] = " Can't find that line number.";

// Start of line k (counted from 1); text_end when the text has fewer lines.
Offset start_of_line(uint16_t k) {
  Offset p = 0;
  for (uint16_t i = 1; i < k; ++i) {
    const Found next = next_line(p);
    p = next.offset;
    if (!next.found) break;
  }
  return p;
}

}  // namespace

void go_to_line() {
  prompt_line(&goto_line_prompt);
  const char* answer = goto_line_prompt.input;
  if (answer == nullptr || answer[0] == '\0') {
    show_status_line();
    return;
  }
  const Found number = parse_number(answer);
  if (!number.found) {
    show_message_kept(LINE_NOT_FOUND);
    return;
  }
  if (number.offset == 0) {
    show_status_line();
    return;
  }
  goto_offset(start_of_line(number.offset));
  show_status_line();
}
