// End-to-end tests: the built kovra in a pseudo-terminal, under libvterm
// (PtyTerminal) or inside a real tmux server (TmuxSession). Tests wait
// for what the screen must show, with a timeout, and never sleep.
#pragma once
#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

constexpr int DEFAULT_TIMEOUT_MS = 10000;

// The program under test (from CMake) and its banner.
const char* kovra_binary();
std::string banner();

// A temporary directory with real files, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// Who answers the program's queries to the terminal.
enum class Answers {
  EMULATOR,  // libvterm's own answers (DA1, cursor reports), as a plain terminal
  NOTHING,   // no answer at all, as a terminal that ignores every query
  KITTY,     // libvterm's answers plus the kitty keyboard protocol's
};

struct CellInfo {
  std::string text;  // the glyph as UTF-8; " " for an empty cell
  bool reverse = false;
  bool bold = false;
  bool blink = false;
  int fg = -1;  // palette index, -1 for the default colour
  int bg = -1;
};

struct PtyOptions {
  std::vector<std::string> args;  // after the program name
  std::vector<std::pair<std::string, std::string>> env;
  std::string dir;  // working directory
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  Answers answers = Answers::EMULATOR;
};

// kovra in a pseudo-terminal of the given size, drawn by libvterm.
class PtyTerminal {
 public:
  explicit PtyTerminal(const PtyOptions& options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool started() const { return pid_ > 0; }

  // Keys: raw bytes as a terminal would send them, or through libvterm's
  // own key encoding.
  void send(const std::string& bytes);
  void press(VTermKey key, VTermModifier mods = VTERM_MOD_NONE);
  void press_function(int n, VTermModifier mods = VTERM_MOD_NONE);
  void type(const std::string& text, VTermModifier mods = VTERM_MOD_NONE);

  // Waits, reading the program's output, until the condition holds or the
  // time is up; false on time-out.
  bool wait_until(const std::function<bool()>& condition, int timeout_ms = DEFAULT_TIMEOUT_MS);
  bool wait_for_text(const std::string& text, int timeout_ms = DEFAULT_TIMEOUT_MS);
  bool wait_for_row(int row, const std::string& prefix, int timeout_ms = DEFAULT_TIMEOUT_MS);
  // Waits for the program to end; its exit status as waitpid gives it.
  bool wait_for_exit(int* status, int timeout_ms = DEFAULT_TIMEOUT_MS);
  bool exited() const { return exited_; }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  std::string row_text(int row) const;  // trailing blanks kept
  std::string screen_text() const;      // rows joined by '\n'
  CellInfo cell(int row, int col) const;
  std::pair<int, int> cursor() const;                    // row, column
  const std::string& output() const { return output_; }  // every byte the program wrote
  // The kitty keyboard flags in force (Answers::KITTY), 0 when none.
  int kitty_flags() const { return kitty_stack_.empty() ? 0 : kitty_stack_.back(); }
  int kitty_queries() const { return kitty_queries_; }

 private:
  static void on_output(const char* bytes, size_t length, void* self);
  void feed(const char* bytes, size_t length);
  void kitty_sequence(char marker, const std::string& params);
  bool pump(int timeout_ms);  // reads once; false when nothing came in time
  void drain_after_exit(std::chrono::steady_clock::time_point deadline);
  void write_all(const char* bytes, size_t length);

  int rows_, columns_;
  Answers answers_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  int status_ = 0;
  bool eof_ = false;
  bool typing_ = false;  // libvterm's output is a key, not an answer
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  // Recognising kitty protocol requests in the output stream.
  int scan_state_ = 0;
  char scan_marker_ = 0;
  std::string scan_params_;
  std::vector<int> kitty_stack_;
  int kitty_queries_ = 0;

 public:
  pid_t pid() const { return pid_; }
  // Gives the pseudo-terminal a new size, as a user resizing the window:
  // the program gets SIGWINCH, and libvterm lays its screen out afresh.
  void resize(int rows, int columns);
  // Closes the terminal's side of the pseudo-terminal, as when the user
  // closes the terminal window: the program gets SIGHUP and end of file.
  // What it wrote afterwards is not seen.
  void hang_up();
};

struct TmuxOptions {
  std::string command;  // run by sh in the pane
  std::string dir;
  std::string term = "tmux-256color";  // the pane's TERM (default-terminal)
  int rows = 25;
  int columns = 80;
};

// A private tmux server (its own socket) with one pane of the given size.
class TmuxSession {
 public:
  static bool available();
  explicit TmuxSession(const TmuxOptions& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // Keys by tmux's names (F1, M-F1, C-Left, Home, Enter, ...), each
  // through tmux's own key encoder for the pane's TERM.
  void send_keys(const std::vector<std::string>& keys);
  void send_text(const std::string& text);  // literally
  std::string capture();                    // the pane's text
  std::vector<std::string> capture_rows();
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& condition,
                  int timeout_ms = DEFAULT_TIMEOUT_MS);
  bool wait_for_text(const std::string& text, int timeout_ms = DEFAULT_TIMEOUT_MS);
  bool pane_dead();
  std::pair<int, int> cursor();  // row, column
  // A tmux format (#{history_size}, ...) expanded for the pane.
  std::string display(const std::string& format);

 private:
  std::string tmux(const std::vector<std::string>& args, int* status = nullptr);
  std::string socket_;
  std::string conf_;
  bool started_ = false;
  pid_t server_pid_ = -1;
  pid_t control_pid_ = -1;
  int control_in_ = -1, control_out_ = -1;
};

// A tmux pane whose shell runs the commands before, then kovra on
// notes.txt, then writes kovra's exit code to status.txt and stays.
TmuxOptions notes_in_pane(const TempDir& dir, const std::string& before);
// Waits until status.txt says kovra ended with return code 0.
bool ended_with_code_0(TmuxSession& tmux, const TempDir& dir);

// Runs a command with the arguments; its standard output.
std::string run_command(const std::vector<std::string>& argv, int* status = nullptr);
bool contains(const std::string& haystack, const std::string& needle);

// The program run with its standard output and error on pipes and its
// input from /dev/null, as a shell script would run `kovra --help`.
struct CommandOutput {
  int status = -1;  // as waitpid gives it
  std::string out, err;
};
CommandOutput run_kovra(const std::vector<std::string>& args, const std::string& dir);

// A file's permission bits.
unsigned file_mode(const std::string& path);

// What a screen must show at once: the cursor (row -1: anywhere) and the
// start of some rows. Waiting for all of it together, not for the cursor
// alone, keeps a test from looking at a screen half drawn.
struct RowStart {
  int row;
  std::string text;
};
bool screen_shows(const PtyTerminal& t, std::pair<int, int> cursor,
                  const std::vector<RowStart>& rows);
bool wait_for_screen(PtyTerminal& t, std::pair<int, int> cursor, const std::vector<RowStart>& rows,
                     int timeout_ms = DEFAULT_TIMEOUT_MS);
// The program run in dir with these arguments.
PtyOptions open_in(const TempDir& dir, std::vector<std::string> args,
                   Answers answers = Answers::EMULATOR);
// Waits for the program to end, and expects it to end with code 0.
void expect_exit_code_0(PtyTerminal& t);
// F10 (Exit in the set shown first, which writes a modified buffer without
// a question), then the end with code 0.
void exit_and_wait(PtyTerminal& t);

// The screen and the cursor, for a failure message.
std::string screen_and_cursor(const PtyTerminal& t);
// The screen and cursor, for a failing assertion's message.
inline std::string where(const PtyTerminal& t) { return screen_and_cursor(t); }
inline bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace e2e
