// The ways out of the program.
#include "text/program_exit.h"

#include "platform/dos.h"

// KOVRA_VERSION has to be a string literal, as the compiler joins the three pieces into one
// constant.
const char BANNER[] = "Kovra " KOVRA_VERSION " - a small fast text editor";

const char LINE_BREAK[] = "\r\n";

void print_banner() {
  dos_print_string(BANNER);
  dos_print_string(LINE_BREAK);
}

[[noreturn]] void fatal_exit(const char* message) {
  dos_print_string(message);
  dos_print_string(LINE_BREAK);
  print_banner();
  dos_terminate(0);
}

[[noreturn]] void exit_program() { dos_terminate(0); }
