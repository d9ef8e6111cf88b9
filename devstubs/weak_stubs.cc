#pragma GCC diagnostic ignored "-Wunused-parameter"
// Temporary weak definitions so that every target links while the pieces
// are built side by side. A real definition always wins. Removed once all exist.
#include <cstdlib>
#include "input/commands.h"
#include "text/text_buffer.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/window.h"
#include "screen/status_line.h"
#include "input/main_loop.h"
#include "files/buffers.h"
#include "prompt/prompt_line.h"
#include "startup/startup.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "startup/resets.h"
#include "edit/paste_buffer.h"
// new_line and undelete_line call this to reach the start of the line; with an empty body the
// cursor stays at the offset it had.
__attribute__((weak)) void cursor_home() {}
__attribute__((weak)) void cursor_up() {}
__attribute__((weak)) void page_up() {}
__attribute__((weak)) void cursor_left() {}
__attribute__((weak)) void cursor_right() {}
__attribute__((weak)) void cursor_end() {}
__attribute__((weak)) void cursor_down() {}
__attribute__((weak)) void page_down() {}
__attribute__((weak)) void word_left() {}
// delete_word measures its piece by calling this and comparing the cursor before and after. A
// cursor that stays at 40 gives from 40 and to 40, so the length is 0 and no text is taken.
__attribute__((weak)) void word_right() {}
__attribute__((weak)) void shift_text_left() {}
__attribute__((weak)) void end_of_file() {}
__attribute__((weak)) void shift_text_right() {}
__attribute__((weak)) void top_of_window() {}
__attribute__((weak)) void bottom_of_window() {}
__attribute__((weak)) void top_of_file() {}
__attribute__((weak)) void go_to_line() {}
__attribute__((weak)) void insert_char(KeyCode key) {}
__attribute__((weak)) void backspace() {}
__attribute__((weak)) void delete_char() {}
__attribute__((weak)) void toggle_insert_mode() {}
__attribute__((weak)) void delete_word() {}
__attribute__((weak)) void undelete_word() {}
__attribute__((weak)) void delete_to_eol() {}
__attribute__((weak)) void undelete_to_eol() {}
__attribute__((weak)) void delete_line() {}
__attribute__((weak)) void undelete_line() {}
__attribute__((weak)) void toggle_select() {}
__attribute__((weak)) void cut_command() {}
__attribute__((weak)) void paste_command() {}
__attribute__((weak)) void insert_pasted_text() {}
__attribute__((weak)) void change_case_command() {}
__attribute__((weak)) void match_command() {}
__attribute__((weak)) void width_command() {}
__attribute__((weak)) void fill_command() {}
__attribute__((weak)) void find_command() {}
__attribute__((weak)) void replace_command() {}
__attribute__((weak)) void direction_command() {}
__attribute__((weak)) void exit_command() {}
__attribute__((weak)) void quit_command() {}
__attribute__((weak)) void backup_command() {}
// commands/pending_commands.cc has strong definitions of this command and of the write, rename,
// buffer, show and help commands. They call no_command, so with that file linked these keys do
// what a key without a command does.
__attribute__((weak)) void include_command() {}
__attribute__((weak)) void write_command() {}
__attribute__((weak)) void rename_command() {}
__attribute__((weak)) void buffer_command() {}
__attribute__((weak)) void show_command() {}
__attribute__((weak)) void help_command() {}
__attribute__((weak)) void spawn_command() {}
__attribute__((weak)) void print_command() {}
__attribute__((weak)) void rows_command() {}
// False is the no-room answer: new_line and paste_command then leave by their failure path before
// storing a byte. True would let them write at the cursor although no gap had been opened there,
// overwriting the text that follows.
__attribute__((weak)) bool make_room(uint16_t count) { return false; }
__attribute__((weak)) void remove_text(Offset offset, uint16_t count) {}
__attribute__((weak)) Offset find_prev_cr(Offset offset) { return 0; }
__attribute__((weak)) Offset skip_line_break(Offset offset) { return 0; }
__attribute__((weak)) Offset line_start(Offset offset) { return 0; }
// delete_line moves the cursor to this result, so with the stub it works from offset 0.
__attribute__((weak)) Offset cursor_line_start() { return 0; }
__attribute__((weak)) Offset prev_line_start(Offset offset) { return 0; }
__attribute__((weak)) Found find_line_end(Offset offset) { return {0, false}; }
// When this and cursor_line_start are both stubs, delete_line gets from 0 and to 0.
// deletion_length is then 0, and take_piece empties line_store and removes nothing.
__attribute__((weak)) Found next_line(Offset offset) { return {0, false}; }
// Callers that keep the result, such as delete_word, set wanted_column to 0.
__attribute__((weak)) uint8_t cursor_column() { return 0; }
// found is false for any input, so width_command answers a nonempty entry with its invalid-width
// message and leaves wrap_width alone.
__attribute__((weak)) Found parse_number(const char* text) { return {0, false}; }
__attribute__((weak)) void setup_display() {}
__attribute__((weak)) void set_attributes(uint8_t attribute) {}
__attribute__((weak)) void adopt_screen_size() {}
__attribute__((weak)) void screen_offset(uint8_t row, uint8_t col) {}
__attribute__((weak)) void put_cell(uint8_t ch, uint8_t attr) {}
__attribute__((weak)) void put_char_normal(uint8_t ch) {}
__attribute__((weak)) void put_char_inverse(uint8_t ch) {}
__attribute__((weak)) void skip_cells(uint16_t count) {}
__attribute__((weak)) void clear_to_eol(uint8_t row, uint16_t col) {}
__attribute__((weak)) void put_string_at(uint8_t row, uint8_t col, const char* text) {}
__attribute__((weak)) void put_number(uint16_t value) {}
__attribute__((weak)) void put_input_mark(uint8_t row, uint8_t col) {}
__attribute__((weak)) void clear_text_area() {}
__attribute__((weak)) void set_cursor(ScreenPos pos) {}
// Returns at once instead of waiting for a key, and bios_read_key below does the same.
__attribute__((weak)) KeyCode read_key() { return 0; }
__attribute__((weak)) void wait_tick() {}
__attribute__((weak)) void beep() {}
__attribute__((weak)) void draw_window() {}
__attribute__((weak)) void draw_from_cursor_line() {}
__attribute__((weak)) void draw_cursor_line() {}
__attribute__((weak)) Offset draw_text_row(Offset offset, uint8_t row) { return 0; }
__attribute__((weak)) void put_text_cell(uint8_t ch, uint32_t n) {}
// The row passed in is ignored, so Cut and Paste ask place_cursor_row for row 0 wherever the
// cursor was.
__attribute__((weak)) uint8_t clamp_row(uint8_t row) { return 0; }
__attribute__((weak)) void place_cursor_row(Offset offset, uint8_t row) {}
__attribute__((weak)) void goto_offset(Offset offset) {}
__attribute__((weak)) void show_message(const char* text) {}
__attribute__((weak)) void show_status_line() {}
__attribute__((weak)) void show_mode_indicators() {}
__attribute__((weak)) void clear_message() {}
__attribute__((weak)) void set_status_name(const char* name) {}
// Returning from a [[noreturn]] function is undefined behaviour, so the body has to end the
// process; an empty one could run on into unrelated code.
__attribute__((weak)) [[noreturn]] void main_loop() { std::abort(); }
__attribute__((weak)) [[noreturn]] void main_loop_from_key_read() { std::abort(); }
// While this is the body in use, the pending commands are silent, since calling it is all they do.
__attribute__((weak)) void no_command() {}
__attribute__((weak)) void next_key_set() {}
__attribute__((weak)) void install_key_set() {}
__attribute__((weak)) void reset_key_table() {}
__attribute__((weak)) int next_slot(int k) { return 0; }
__attribute__((weak)) void store_edit_state() {}
__attribute__((weak)) void select_slot(int k) {}
__attribute__((weak)) int find_free_slot() { return 0; }
__attribute__((weak)) int find_reusable_slot() { return 0; }
__attribute__((weak)) void release_slot(int k) {}
__attribute__((weak)) bool name_matches(const char* typed, int k) { return false; }
// Gives the same {0, 0} as fingerprint_of below, so comparing the two finds no difference, which
// agrees with buffer_modified returning false.
__attribute__((weak)) Fingerprint text_fingerprint(int k) { return {0, 0}; }
__attribute__((weak)) Fingerprint fingerprint_of(const uint8_t* text, uint16_t length) { return {0, 0}; }
__attribute__((weak)) bool buffer_modified(int k) { return false; }
__attribute__((weak)) void reset_prompts() {}
// The spec is left untouched, so width_command goes on with what width_prompt.input already held;
// if that is null or empty, it only shows the status line again.
__attribute__((weak)) void prompt_line(PromptSpec* spec) {}
__attribute__((weak)) void store_entry(PromptSpec* spec) {}
__attribute__((weak)) uint8_t ask_yes_no(const char* question, uint8_t column) { return 0; }
__attribute__((weak)) uint16_t string_length(const char* s) { return 0; }
__attribute__((weak)) uint8_t to_upper(uint8_t c) { return 0; }
__attribute__((weak)) uint8_t to_lower(uint8_t c) { return 0; }
__attribute__((weak)) void upper_case_string(char* s) {}
__attribute__((weak)) [[noreturn]] void startup() { std::abort(); }
// The message is dropped: nothing is printed before the abort.
__attribute__((weak)) [[noreturn]] void fatal_exit(const char* message) { std::abort(); }
__attribute__((weak)) [[noreturn]] void exit_program() { std::abort(); }
__attribute__((weak)) void on_terminate() {}
__attribute__((weak)) uint8_t* bios_video_memory() { return nullptr; }
// Once rows_command gets past its display check, 0 rows falls in the `rows <= 25` case and it asks
// for 40. The bios_request_rows stub refuses, so the command ends with its message and the screen
// size is not taken again.
__attribute__((weak)) uint8_t bios_screen_rows() { return 0; }
__attribute__((weak)) uint8_t bios_screen_columns() { return 0; }
__attribute__((weak)) uint8_t bios_video_mode() { return 0; }
__attribute__((weak)) uint8_t bios_cursor_attribute() { return 0; }
__attribute__((weak)) void bios_set_cursor(ScreenPos pos) {}
__attribute__((weak)) KeyCode bios_read_key() { return 0; }
__attribute__((weak)) bool bios_key_waiting() { return false; }
__attribute__((weak)) uint16_t bios_tick_count() { return 0; }
__attribute__((weak)) void bios_sound_tone() {}
__attribute__((weak)) bool bios_keyboard_hook_available() { return false; }
__attribute__((weak)) void bios_install_keyboard_hook(bool on) {}
__attribute__((weak)) bool bios_request_rows(uint8_t rows) { return false; }
// *length is not written, so the null result is the caller's only sign that there is no text.
__attribute__((weak)) const uint8_t* bios_paste_text(uint32_t* length) { return nullptr; }
__attribute__((weak)) uint16_t dos_open(const char* name, uint8_t mode, int* handle) { return 0; }
// Neither area nor *done is written, so after the call they hold what the caller had put there.
// dos_write treats *done the same way, and dos_open its handle.
__attribute__((weak)) uint16_t dos_read(int handle, void* area, uint16_t count, uint16_t* done) { return 0; }
__attribute__((weak)) uint16_t dos_write(int handle, const void* area, uint16_t count, uint16_t* done) { return 0; }
__attribute__((weak)) uint16_t dos_close(int handle) { return 0; }
__attribute__((weak)) uint16_t dos_seek_end(int handle) { return 0; }
__attribute__((weak)) uint16_t dos_get_attributes(const char* name, uint8_t* attributes) { return 0; }
__attribute__((weak)) uint16_t dos_delete(const char* name) { return 0; }
__attribute__((weak)) uint8_t* dos_allocate_block() { return nullptr; }
__attribute__((weak)) void dos_free_block(uint8_t* block) {}
// Agrees with dos_argument below: a loop bounded by this count never asks for an argument and so
// never meets the null.
__attribute__((weak)) int dos_argument_count() { return 0; }
__attribute__((weak)) const char* dos_argument(int index) { return nullptr; }
__attribute__((weak)) char* dos_environment_value(const char* name) { return nullptr; }
__attribute__((weak)) void dos_print_string(const char* text) {}
__attribute__((weak)) void dos_print_stdout(const char* text) {}
__attribute__((weak)) void dos_print_stderr(const char* text) {}
// The handler is not stored, so nothing calls it later; the dos_terminate stub aborts without
// running it.
__attribute__((weak)) void dos_set_terminate_handler(void (*handler)()) {}
// return_code is lost, because std::abort ends the process abnormally instead of passing an exit
// status on.
__attribute__((weak)) [[noreturn]] void dos_terminate(int return_code) { std::abort(); }
__attribute__((weak)) uint16_t dos_create_new(const char* name, int* handle) { return 0; }
__attribute__((weak)) const char* dos_home_directory() { return nullptr; }
__attribute__((weak)) void dos_set_emergency_handler(void (*handler)()) {}
__attribute__((weak)) void reset_editing_state() {}
__attribute__((weak)) void reset_files_state() {}
// commands/select_cut_paste.cc holds the strong definition. The linker keeps a single object under
// this name, so Cut and Paste work on the same block and length. If this one is used it starts
// zeroed, and a paste_length of 0 reads as nothing to paste.
__attribute__((weak)) PasteBuffer paste;
#include "files/emergency_save.h"
// Returns normally without writing a file, and being void it gives the caller no sign of that.
__attribute__((weak)) void save_emergency_copies() {}
