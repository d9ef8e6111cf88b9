// What the file layer keeps between commands, at the start of a run: the
// buffer table, empty.
#pragma once

void reset_files_state();
