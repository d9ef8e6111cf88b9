// The entry and the way out.
#pragma once
#include "platform/entry.h"
#include "platform/types.h"
#include "text/settings.h"

extern const char BANNER[];

[[noreturn]] void fatal_exit(const char* message);
[[noreturn]] void exit_program();
void on_terminate();

// Gives every program record its starting value; the first step of startup.
void reset_program_state();
