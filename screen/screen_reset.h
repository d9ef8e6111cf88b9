// The screen layer's records at the start of a run.
#pragma once

// The display facts, the output position, the window's drawing state and
// the status row.
void reset_screen_state();
