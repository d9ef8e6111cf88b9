// Commands whose work comes later: each beeps, as a key without a command
// does, so the key bar can already name them.
#pragma once
#include "input/main_loop.h"

// Whether a handler is still one of these stand-ins.
bool is_pending_command(Command command);

void help_command();
void buffer_command();
void include_command();
void rename_command();
void show_command();
void write_command();
