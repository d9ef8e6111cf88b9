// The entry and the way out.
#pragma once
#include "platform/entry.h"
#include "platform/types.h"
#include "text/program_exit.h"
#include "text/settings.h"

void on_terminate();

// Gives every program record its starting value; the first step of startup.
void reset_program_state();
