// The real program: the editor on the terminal host.
#include "platform/entry.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
  terminal_keep_arguments(argc, argv);
  startup();
}
