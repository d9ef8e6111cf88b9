// Commands whose work comes later: each beeps, as a key without a command
// does, so the key bar can already name them.
#include "commands/pending_commands.h"

#include "input/main_loop.h"

void print_command() { no_command(); }
void spawn_command() { no_command(); }

// Every stand-in above, and only those: a command that gets its work
// leaves both this list and this file.
static const Command PENDING_COMMANDS[] = {
    print_command, spawn_command,
};

bool is_pending_command(Command command) {
  for (Command pending : PENDING_COMMANDS)
    if (pending == command) return true;
  return false;
}
