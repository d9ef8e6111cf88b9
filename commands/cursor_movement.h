// The two small steps and the column rule that the cursor commands are
// built on; typing and line breaks reuse them.
#pragma once
#include "platform/types.h"

// One byte right within the line; wanted_column follows.
void step_right();
// One byte left within the view; wanted_column follows.
void step_left();
// After a vertical move: the cursor's row becomes `row` and the cursor
// walks along its line towards wanted_column.
void keep_column(uint8_t row);
