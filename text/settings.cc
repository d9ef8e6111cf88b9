/*
 * Defines the two start-up records, which hold their header defaults until they are filled in.
 */
#include "text/settings.h"

StartupState startup_state;
CommandLine command_line;
