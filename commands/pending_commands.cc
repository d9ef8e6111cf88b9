// Commands whose work comes later: each beeps, as a key without a command
// does, so the key bar can already name them.
#include "commands/pending_commands.h"

#include "input/main_loop.h"

void help_command() { no_command(); }
void buffer_command() { no_command(); }
void include_command() { no_command(); }
void rename_command() { no_command(); }
void show_command() { no_command(); }
void write_command() { no_command(); }

// Every stand-in above, and only those: a command that gets its work
// leaves both this list and this file.
static const Command PENDING_COMMANDS[] = {
    help_command, buffer_command, include_command, rename_command, show_command, write_command,
};

bool is_pending_command(Command command) {
  for (Command pending : PENDING_COMMANDS)
    if (pending == command) return true;
  return false;
}
