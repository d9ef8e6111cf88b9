// The switches, from the KOVRA variable and then the command line; the
// records they fill are in text/settings.h.
#pragma once
#include "platform/types.h"
#include "text/settings.h"

extern const char USAGE[];

// Sorts the arguments into switches and names and acts on --help,
// --version and usage errors; runs before anything touches the screen.
void scan_command_line();
// The keyboard check, then the switches of KOVRA and of the command line.
void read_options();
// Applies every switch in a string, blanking each one out of it.
void parse_switches(char* text);
// Reads the number of /L, /W or /C at *position, blanking it and moving
// *position past it; no digits give 0.
uint16_t parse_switch_number(char** position);

// Whether a command-line argument is made wholly of switches (as /B/C7,1
// or -b-o), or is +N (the same as /L N).
bool is_switch_argument(const char* argument);
bool is_line_argument(const char* argument);
