// The entry and the way out.
#pragma once
#include "platform/entry.h"
#include "platform/types.h"
#include "text/program_exit.h"
#include "text/settings.h"

// What start-up carries from one of its steps to a later one.
struct StartupRun {
  // The start message, or the message of a further file that could not be
  // opened, which takes its place.
  const char* first_message = nullptr;
};
extern StartupRun startup_run;

void on_terminate();

// Gives every program record its starting value; the first step of startup.
void reset_program_state();
