// "Buffer", "Show" and "Rename": opening and switching buffers, the table
// of all buffers, and a buffer's new name.
#pragma once

void buffer_command();
void show_command();
void rename_command();
