// What the file commands keep between commands, at the start of a run.
#pragma once

void reset_files_state();
