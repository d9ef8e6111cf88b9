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
//
// Also: <gt> is '>'; <Space>; a newline or CR in a script is <Enter>, a tab
// <Tab>; <C-Up> and <C-Down> are, like <Alt>, reported only while the
// keyboard hook is installed (dropped otherwise), whereas <M-1> and <M-2>
// always give 7800h and 7900h; <HangUp> hangs the terminal up there (the
// emergency handler runs, then the terminate handler). In <Paste:text>
// the text runs to the first '>', with <lt> and <gt> standing for < and >;
// it is UTF-8, as a terminal pastes it, and reaches the editor as the
// terminal host hands a paste on (CP437, '?' for a character the set
// lacks, line ends as CR LF, at most MAX_PASTE_LENGTH bytes kept). An
// unknown name fails the test.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/faults.h"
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

  // A screen below 80 x 24 still counts as usable: no "too small" notice,
  // no keys held back.
  bool any_size = false;
  bool type_ahead = true;     // false: no key ever counts as waiting (a slow typist)
  bool rows_refused = false;  // the display refuses "Rows"
  // Faults armed once the files are written: point and nth call.
  std::vector<std::pair<FaultPoint, int>> faults;
  // Called on the run thread each time the editor reads a key, before the
  // key is taken, and once more when the keys have run out.
  std::function<void()> at_key_read;
  // Called on the run thread when the editor aborts, with its message.
  std::function<void(const char* message)> at_abort;
  // The printer: its status when a job opens, the bytes it takes before
  // it times out (-1: all), whether the job fails as it ends.
  uint8_t printer_status = 0x80;
  int printer_takes = -1;
  bool printer_job_fails = false;
  // The command processor: what starting it gives (0: it runs and ends),
  // and what happens while it runs (on the run thread).
  uint16_t program_error = 0;
  std::function<void()> while_program_runs;
};

struct RunResult {
  bool ended = false;  // the program ended (rather than running out of keys)
  int exit_code = -1;
  int beeps = 0;
  int ticks_waited = 0;  // timer ticks the editor waited for
  int rows = 0;
  int columns = 0;
  std::vector<uint8_t> cells;  // character, attribute per cell
  uint8_t cursor_row = 0;
  uint8_t cursor_col = 0;
  std::string printed;  // through dos_print_string
  std::string out;      // standard output
  std::string err;      // standard error
  std::string dir;      // the run's temporary directory (the working directory)
  bool hung_up = false;  // ended by <HangUp>; exit_code then stays -1
  bool keyboard_hook_installed = false;
  int keys_left = 0;     // script keys never read
  int handles_open = 0;  // files the editor opened and did not close
  int blocks_held = 0;   // 64 KB blocks not given back
  std::vector<std::pair<std::string, std::string>> env;  // as the run left it
  std::string printer_bytes;  // every byte the printer took
  int print_jobs = 0;
  int print_jobs_open = 0;    // opened and never closed
  std::vector<std::string> programs_run;  // what Spawn ran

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
// The run's home (HOME) is its own directory unless env names one. The
// editor's records (edit, buffers, ...) and its text blocks stay as the
// run left them until the next run starts.
RunResult run_editor(const RunSpec& spec);
