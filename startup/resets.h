// Each subsystem's routine that gives its program records their starting
// values; start-up calls them all, so a run always starts afresh.
#pragma once

void reset_prompts();          // prompt/: inputs, recall rings
void reset_editing_state();    // edit/: undelete stores, paste length (not the block)
void reset_files_state();      // files/: anything the file commands keep
