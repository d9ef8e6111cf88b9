// "Include" and "Write": a file read in at the cursor, the selection
// written out to a file.
#pragma once

void include_command();
void write_command();
