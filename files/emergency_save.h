// Securing every modified buffer when the program is made to end without
// Exit: hang-up, termination, a crash.
#pragma once

// Installed as the emergency handler by start-up.
void save_emergency_copies();
