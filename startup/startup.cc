// The entry and the way out: program state made fresh, the two 64 KB
// blocks, the first screen; and what is left on the terminal at the end.
#include "startup/startup.h"

#include "commands/editing_reset.h"
#include "commands/key_sets.h"
#include "commands/paste_buffer.h"
#include "files/buffers.h"
#include "files/emergency_save.h"
#include "files/files_state.h"
#include "files/load_file.h"
#include "input/main_loop.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "prompt/prompt_line.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/screen_reset.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "services/help.h"
#include "startup/options.h"
#include "text/fresh.h"
#include "text/program_exit.h"
#include "text/text_buffer.h"
#include "text/text_reset.h"

static const char MSG_MEMORY[] = " Memory allocation error.";
static const char MSG_START_HOOKED[] = " Press Alt key for other editing functions.";
static const char MSG_START_COMPATIBLE[] = " Press Alt-F1 for other editing functions.";

StartupRun startup_run;

// The 64 KB blocks of an earlier run in the same process are not given
// back here: the host that ran it frees every block it handed out when the
// run ends, so freeing them again would free them twice.
// Each layer resets its own records, from the bottom up; then the links
// handed down are set again.
void reset_program_state() {
  reset_text_state();
  reset_screen_state();
  reset_prompts();
  reset_files_state();
  reset_input_state();
  reset_editing_state();
  reset_key_table();
  make_fresh(help);
  make_fresh(startup_run);
  display.keep_others_within = keep_other_buffers_within;
}

// The attribute that shows in the terminal's own colours, whatever /C set.
static constexpr uint8_t TERMINAL_COLOURS = 0x07;

static void blank_row_for_terminal(uint8_t row) {
  screen_offset(row, 0);
  for (uint16_t c = 0; c < display.screen_columns; ++c) put_cell(' ', TERMINAL_COLOURS);
}

// Leaves the last screen of text above the banner, the keyboard as it
// was found, and the cursor on the blank row below for the shell. The two
// rows given back, and the banner on them, are in the terminal's colours.
void on_terminate() {
  bios_install_keyboard_hook(false);
  blank_row_for_terminal(status_row());
  set_cursor(make_pos(status_row(), 0));
  blank_row_for_terminal(key_bar_row());
  print_banner();
}

static void take_memory() {
  edit.text_block = dos_allocate_block();
  paste.block = dos_allocate_block();
  if (edit.text_block == nullptr || paste.block == nullptr) fatal_exit(MSG_MEMORY);
}

[[noreturn]] static void fail_on_file(const char* message) {
  if (message == MSG_INVALID_NAME) dos_print_string(LINE_BREAK);
  fatal_exit(message);
}

static bool already_open(const char* name) {
  for (const FileBuffer& slot : buffers.slots) {
    if (slot.text_block == nullptr) continue;
    int i = 0;
    while (name[i] != '\0' && name[i] == slot.file_name[i]) ++i;
    if (name[i] == slot.file_name[i]) return true;
  }
  return false;
}

// Further names open as the Buffer command opens a new buffer; one that
// cannot be loaded is given up and its message replaces the start message.
// A name already open is not opened twice, so two buffers never save over
// each other's file.
static void open_further_files() {
  static char name[FILE_NAME_SIZE];
  for (int i = 1; i < command_line.name_count; ++i) {
    if (!file_name_fits(command_line.names[i])) {
      startup_run.first_message = MSG_INVALID_NAME;
      continue;
    }
    copy_file_name(name, command_line.names[i]);
    if (name[0] == '\0' || already_open(name)) continue;
    Result opened = open_new_buffer(name);
    if (!opened.ok) {
      startup_run.first_message = opened.message;
      continue;
    }
    if (load_notice() != nullptr) startup_run.first_message = load_notice();
    store_edit_state();
    select_slot(0);
  }
}

static void install_hooks() {
  dos_set_terminate_handler(on_terminate);
  bios_install_keyboard_hook(startup_state.direct_keyboard == 1);
  dos_set_emergency_handler(save_emergency_copies);
}

// The cursor on the /L line: the window shows the file from its top while
// the line fits on the first screen, else the line stands on row 12.
static void place_start_line() {
  uint16_t line = startup_state.start_line;
  if (line <= 1) return;
  Offset offset = 0;
  for (uint16_t i = 1; i < line; ++i) {
    Found next = next_line(offset);
    if (!next.found) {
      offset = edit.text_end;
      break;
    }
    offset = next.offset;
  }
  edit.cursor_offset = offset;
  uint8_t row = line - 1u <= display.last_text_row ? static_cast<uint8_t>(line - 1) : 12;
  place_cursor_row(offset, row);
}

static void show_first_screen() {
  set_cursor(edit.cursor_pos);
  draw_window();
  show_status_line();
  if (startup_run.first_message == nullptr) {
    startup_run.first_message =
        startup_state.direct_keyboard == 1 ? MSG_START_HOOKED : MSG_START_COMPATIBLE;
  }
  show_message(startup_run.first_message);
  status.message_shown = 1;
}

[[noreturn]] void startup() {
  reset_program_state();
  take_memory();
  // --help, --version and usage errors must leave the terminal untouched,
  // so the arguments are sorted before the display is set up.
  scan_command_line();
  Result shown = setup_display();
  if (!shown.ok) fatal_exit(shown.message);
  read_options();
  Result named = initial_file_name();
  if (!named.ok) fail_on_file(named.message);
  install_key_set();
  Result loaded = load_file();
  if (!loaded.ok) fail_on_file(loaded.message);
  startup_run.first_message = load_notice();
  open_further_files();
  install_hooks();
  place_start_line();
  show_first_screen();
  main_loop_from_key_read();
}
