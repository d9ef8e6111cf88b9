// The cursor commands, and the two small steps and the column rule they
// are built on, which typing and line breaks reuse.
#pragma once
#include "platform/types.h"

// One byte right within the line; wanted_column follows.
void step_right();
// One byte left within the view; wanted_column follows.
void step_left();
// After a vertical move: the cursor's row becomes `row` and the cursor
// walks along its line towards wanted_column.
void keep_column(uint8_t row);

// The cursor commands.
void cursor_home();
void cursor_up();
void page_up();
void cursor_left();
void cursor_right();
void cursor_end();
void cursor_down();
void page_down();
void word_left();
void word_right();
void shift_text_left();
void end_of_file();
void shift_text_right();
void top_of_window();
void bottom_of_window();
void top_of_file();
