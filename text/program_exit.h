// The ways out of the program, which any layer may take: the banner the
// program leaves behind, and ending the run with or without a message.
#pragma once

extern const char BANNER[];
extern const char LINE_BREAK[];

// The banner and a line break, through DOS.
void print_banner();
// The message, then the banner; ends the run.
[[noreturn]] void fatal_exit(const char* message);
// Ends the run; the terminate handler leaves the screen for the shell.
[[noreturn]] void exit_program();
