// The editing subsystem's program-wide records at the start of a run.
#include "commands/editing_reset.h"

#include "commands/paste_buffer.h"
#include "commands/undelete.h"
#include "text/fresh.h"

void reset_editing_state() {
  word_store.length = 0;
  eol_store.length = 0;
  line_store.length = 0;
  // The block itself is start-up's to reserve, after this.
  make_fresh(paste);
}
