// The Help viewer: the help pages over the whole screen until a key
// other than PgUp or PgDn.
#pragma once
#include "platform/types.h"

struct HelpState {
  // The page shown last, 0 to HELP_PAGES - 1; the next Help opens there.
  uint8_t help_page = 0;
};
extern HelpState help;

// "Help".
void help_command();
