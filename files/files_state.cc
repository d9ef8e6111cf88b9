// The buffer table starts empty. Beyond it the file layer keeps nothing
// between commands: every save opens, uses and closes its files within the
// command, and the prompts' inputs are reset with the prompts.
#include "files/files_state.h"

#include "files/buffers.h"
#include "text/fresh.h"

void reset_files_state() { make_fresh(buffers); }
