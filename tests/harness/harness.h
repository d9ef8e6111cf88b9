// Runs the editor on the virtual host: files and a script of keys in;
// screen cells, cursor, output and files out.
//
// Key scripts are readable text: plain characters stand for themselves,
// and names in angle brackets for other keys: <Enter> <Esc> <Tab> <BS>
// <Del> <Ins> <Home> <End> <PgUp> <PgDn> <Up> <Down> <Left> <Right>
// <F1>..<F10>, with modifiers C- (Ctrl), S- (Shift), M- (Alt):
// <C-Right> <S-F1> <M-F1> <M-x> <C-a>; <Alt> is a lone Alt press
// (KEY_ALT_ALONE); <Resize> a screen resize; <Paste:text> a bracketed
// paste; <lt> is '<'; <0xHHHH> any key word.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

struct RunSpec {
  std::vector<std::string> args;  // the command line after the program name
  std::vector<std::pair<std::string, std::string>> env;  // e.g. {"KOVRA", "/B"}
  std::vector<std::pair<std::string, std::string>> files;  // created before the run
  std::string keys;
  int rows = 25;
  int columns = 80;
  bool keyboard_hook = true;  // the host can report a lone Alt press
  bool colour = true;         // false: a monochrome display
  uint8_t cursor_attribute = 0x07;
  // Screen sizes taken after the nth <Resize> of the script.
  std::vector<std::pair<int, int>> resize_to;
};

struct RunResult {
  bool ended = false;  // the program ended (rather than running out of keys)
  int exit_code = -1;
  int beeps = 0;
  int rows = 0;
  int columns = 0;
  std::vector<uint8_t> cells;  // character, attribute per cell
  uint8_t cursor_row = 0;
  uint8_t cursor_col = 0;
  std::string printed;  // through dos_print_string
  std::string out;      // standard output
  std::string err;      // standard error
  std::string dir;      // the run's temporary directory (the working directory)

  uint8_t ch(int row, int col) const;
  uint8_t attr(int row, int col) const;
  // One screen row as text, trailing blanks kept.
  std::string row_text(int row) const;
  // The whole screen as a bordered grid: '|' at the right edge, and
  // '^' under the cursor on a line of its own after the cursor's row.
  std::string grid() const;
  // Files in the run's directory.
  bool exists(const std::string& name) const;
  std::string file(const std::string& name) const;
};

std::vector<KeyCode> parse_keys(const std::string& script);
RunResult run_editor(const RunSpec& spec);
