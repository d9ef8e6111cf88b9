// "Exit", "Quit" and "Backup", and the walk over the buffers that Exit
// and Backup share.
#pragma once
#include "platform/types.h"

// Offers every buffer for saving, starting with the current one, and
// writes those the user wants. Fails when a save failed (its message is
// shown) or the user answered Esc (no message).
Result save_all_buffers();

void exit_command();
void quit_command();
void backup_command();
