// Text pasted into the terminal: one block at the cursor, like Include,
// with no word wrap. The Cut/Paste buffer is not involved.
#include "commands/bracketed_paste.h"

#include <cstring>

#include "commands/commands.h"
#include "commands/select_cut_paste.h"
#include "platform/bios.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/text_buffer.h"

void insert_pasted_text() {
  PastedText pasted = bios_paste_text();
  uint32_t length = pasted.length;
  if (length == 0 && !pasted.too_long) return;
  // A paste the host could not keep whole would never fit the text anyway.
  if (pasted.too_long || length > static_cast<uint32_t>(MAX_TEXT - edit.text_end) ||
      !make_room(static_cast<uint16_t>(length))) {
    show_message_kept(TOO_LARGE_MESSAGE);
    return;
  }
  std::memcpy(text() + edit.cursor_offset, pasted.text, length);
  Offset after = static_cast<Offset>(edit.cursor_offset + length);
  place_cursor_row(after, clamp_row(cursor_row()));
  request_redraw(REDRAW_WINDOW);
}
