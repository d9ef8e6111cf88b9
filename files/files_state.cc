// The file commands keep nothing between commands: every save opens, uses
// and closes its files within the command, and the prompts' inputs are
// reset with the prompts.
#include "files/files_state.h"

void reset_files_state() {}
