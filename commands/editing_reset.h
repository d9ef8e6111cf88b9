// The editing subsystem's program-wide records at the start of a run.
#pragma once

// Empties the undelete stores and the paste buffer (its block is kept).
void reset_editing_state();
