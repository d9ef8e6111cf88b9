/*
 * Runs make_fresh over the screen layer's four global records, leaving the text state alone.
 */
#include "screen/screen_reset.h"

#include "screen/display.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/fresh.h"

void reset_screen_state() {
  make_fresh(display);
  make_fresh(output);
  make_fresh(window_draw);
  make_fresh(status);
}
