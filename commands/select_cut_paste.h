// The selection, Cut and Paste, and the paste buffer they share with every
// buffer. The paste buffer itself is in commands/paste_buffer.h.
#pragma once
#include "platform/types.h"
#include "screen/window.h"

// Shared with Include, which refuses a file that does not fit the same way.
extern const char TOO_LARGE_MESSAGE[];

// After text was removed in select mode the anchor, and the range the main
// loop last took from it, may lie past the end of the text: pull them back
// to text_end. Every command that removes text calls this; with select
// mode off it changes nothing.
void keep_selection_in_text();
// A change to the text in select mode moves text under a highlight that
// may reach other rows than the cursor's, so the whole window is redrawn.
void redraw_selection_after_edit();

void toggle_select();  // "Select"
void cut_command();
void paste_command();
