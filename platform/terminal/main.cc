// The real program: the editor on the terminal host.
#include "platform/entry.h"
#include "platform/posix/dos_files.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty.h"

int main(int argc, char** argv) {
  terminal_keep_arguments(argc, argv);
  // A pipe read to its end at loading must not outlast an ending signal.
  dos_files_give_way_when([] { return tty_end_signal() != 0; });
  startup();
}
