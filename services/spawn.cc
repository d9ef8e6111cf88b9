// "Spawn" runs the command processor named by COMSPEC, or by SHELL where
// COMSPEC is unset, as this system's users expect; every buffer stays as
// it was, and the whole screen is drawn again afterwards.
#include "services/spawn.h"

#include "platform/dos.h"
#include "screen/output.h"
#include "screen/status_line.h"
#include "screen/window.h"

namespace {

const char LOADING_TEXT[] = "Loading COMMAND.COM ....\r\nType EXIT to resume editing.\r\n\r\n";
const char UNABLE_MESSAGE[] = " Unable to load COMMAND.COM.";
const char NO_MEMORY_MESSAGE[] = " Not enough memory to load the command processor.";

const char* command_processor() {
  const char* program = dos_environment_value("COMSPEC");
  return program ? program : dos_environment_value("SHELL");
}

}  // namespace

void spawn_command() {
  clear_text_area();
  set_cursor(0);
  dos_print_string(LOADING_TEXT);
  const char* program = command_processor();
  uint16_t error = program ? dos_execute(program) : DOS_FILE_NOT_FOUND;
  request_redraw(REDRAW_WINDOW);
  show_status_line();
  if (error != DOS_OK) {
    show_message_kept(error == DOS_NOT_ENOUGH_MEMORY ? NO_MEMORY_MESSAGE : UNABLE_MESSAGE);
  }
}
