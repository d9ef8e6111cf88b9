// "Width" sets the current buffer's wrap width; "Fill" reflows the
// paragraph around the cursor to it.
#pragma once
#include "platform/types.h"

constexpr uint16_t MIN_WRAP_WIDTH = 3;
constexpr uint16_t MAX_WRAP_WIDTH = 30000;

void width_command();
void fill_command();

// Where the paragraph around the cursor begins.
Offset paragraph_start();
