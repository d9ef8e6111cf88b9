/*
 * Puts three global records back to their member defaults, so nothing carries over from an earlier
 * run.
 */
#include "text/text_reset.h"

#include "text/fresh.h"
#include "text/settings.h"
#include "text/text_buffer.h"

void reset_text_state() {
  make_fresh(edit);
  make_fresh(startup_state);
  make_fresh(command_line);
}
