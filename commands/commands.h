// Every command handler the key table and the function-key sets reach.
// Handlers take no arguments and return nothing.
#pragma once
#include "platform/types.h"

// Cursor movement.
void cursor_home();
void cursor_up();
void page_up();
void cursor_left();
void cursor_right();
void cursor_end();
void cursor_down();
void page_down();
void word_left();
void word_right();
void shift_text_left();
void end_of_file();
void shift_text_right();
void top_of_window();
void bottom_of_window();
void top_of_file();
void go_to_line();  // "Line"

// Typing, delete and undelete, select, cut and paste.
void insert_char(KeyCode key);
void backspace();
void delete_char();
void toggle_insert_mode();
void delete_word();
void undelete_word();
void delete_to_eol();
void undelete_to_eol();
void delete_line();
void undelete_line();
void toggle_select();  // "Select"
void cut_command();
void paste_command();
// A bracketed paste from the terminal, inserted as one block.
void insert_pasted_text();

// Changing case, matching, width and fill.
void change_case_command();
void match_command();
void width_command();
void fill_command();

// Search.
void find_command();
void replace_command();
void direction_command();

// Files and buffers.
void exit_command();
void quit_command();
void backup_command();
void include_command();
void write_command();
void rename_command();
void buffer_command();
void show_command();

// Services and the screen.
void help_command();
void spawn_command();
void print_command();
void rows_command();
