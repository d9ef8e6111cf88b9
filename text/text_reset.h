// The text layer's records at the start of a run.
#pragma once

// The EditState, the switches' settings and the command line's names.
void reset_text_state();
