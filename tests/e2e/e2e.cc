/*
 * Runs the program under test in three ways: on a pseudo-terminal drawn by libvterm, in a pane of
 * a private tmux server, or with plain pipes. On the pseudo-terminal, pump reads the program's
 * bytes and feed passes them to libvterm, whose screen the row and cell readers query; keys and
 * answers travel back through on_output and write_all. Output is read only while a wait runs, so a
 * screen query shows the state the last wait left. The tmux side asks tmux afresh for each look at
 * the pane, and uses a second, control-mode client just to learn when to look again.
 */
#include "tests/e2e/e2e.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#ifndef KOVRA_BINARY
#error "KOVRA_BINARY names the program under test"
#endif

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0, because poll takes a negative time-out as "wait for ever". Part of a millisecond
// rounds down to 0, which the callers treat as time up.
int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The lead byte carries the length and the top bits, each following byte six more. For 0xE9: 0xC0
// | 3 gives 0xC3, then 0x80 | 0x29 gives 0xA9.
void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes UTF-8 into code points (for libvterm's key encoder).
std::vector<uint32_t> code_points(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    // The lead byte tells how many bytes follow, and the mask below strips its length bits. 0xC3
    // 0xA9 gives extra = 1 and c = 3, then 3 << 6 | 0x29 = 0xE9. The bound on i + k keeps a
    // sequence cut short at the end from reading past the text.
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

// KOVRA_E2E_BINARY runs the tests against another build of the program.
const char* kovra_binary() {
  const char* other = getenv("KOVRA_E2E_BINARY");
  // A variable set to nothing counts as not set.
  return other && other[0] ? other : KOVRA_BINARY;
}
std::string banner() { return "Kovra " KOVRA_VERSION; }

bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// ---- TempDir --------------------------------------------------------------

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/kovra-e2e-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  // path_ stays empty when no directory could be made, and the destructor then removes nothing.
  if (mkdtemp(buffer.data())) path_ = buffer.data();
}

TempDir::~TempDir() {
  if (!path_.empty()) run_command({"rm", "-rf", path_});
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  // The stream is a temporary: it is flushed and closed at the end of this statement, so a program
  // started next finds the whole file.
  std::ofstream(file(name), std::ios::binary) << bytes;
}

std::string TempDir::read(const std::string& name) const {
  // A file that does not exist reads as an empty string, which lets a test poll for a file still
  // to be written.
  std::ifstream in(file(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& name) const {
  struct stat st;
  return stat(file(name).c_str(), &st) == 0;
}

// Reads the output to its end before reaping the child. The other order could hang: a child with
// more output than the pipe holds blocks in write and never exits.
std::string run_command(const std::vector<std::string>& argv, int* status) {
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    // Input is empty and error messages are dropped, so the command neither takes the test's input
    // nor mixes into its report.
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit, not exit: the child is a copy of the test process and must not run its exit handlers
    // or flush its buffered output a second time.
    _exit(127);
  }
  // While the parent holds a write end open, the read below can never see end of file.
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  // The raw value from waitpid, to be taken apart with WIFEXITED and WEXITSTATUS.
  if (status) *status = st;
  return text;
}

// ---- PtyTerminal ----------------------------------------------------------

PtyTerminal::PtyTerminal(const PtyOptions& options)
    : rows_(options.rows), columns_(options.columns), answers_(options.answers) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  // libvterm keeps this pointer for its callbacks, so the object must stay at one address; the
  // class cannot be copied.
  vterm_output_set_callback(vt_, &PtyTerminal::on_output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);

  // The tty gets the same size as the emulator before the program starts, so its first drawing
  // already fits.
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // 126 tells a missing working directory from 127, a program that could not be run.
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
    // Cleared so that the tester's own environment does not change the outcome. options.env comes
    // later and can set any of these again, TERM too.
    unsetenv("KOVRA");
    unsetenv("NO_COLOR");
    unsetenv("TMUX");
    setenv("TERM", options.term.c_str(), 1);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kovra_binary()));
    for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Non-blocking, so that pump can read until nothing is left and write_all can wait in poll for
  // room.
  if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  // A process already reaped by wait_for_exit is left alone: its pid may belong to another process
  // by now.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

void PtyTerminal::write_all(const char* bytes, size_t length) {
  // A write may take just part of the bytes, so the pointer and length move on by what was taken.
  // A full tty is waited for in steps of up to 100 ms; after any other error the rest is dropped.
  while (length > 0 && master_ >= 0) {
    ssize_t n = write(master_, bytes, length);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      struct pollfd p = {master_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void PtyTerminal::on_output(const char* bytes, size_t length, void* self) {
  auto* t = static_cast<PtyTerminal*>(self);
  // Encoded keys and answers to queries both arrive here. typing_ tells them apart, so that with
  // Answers::NOTHING keys still reach the program while answers are discarded.
  if (t->typing_ || t->answers_ != Answers::NOTHING) t->write_all(bytes, length);
}

void PtyTerminal::send(const std::string& bytes) { write_all(bytes.data(), bytes.size()); }

void PtyTerminal::press(VTermKey key, VTermModifier mods) {
  // libvterm calls on_output before the key call returns, so the flag needs to hold just for that
  // call.
  typing_ = true;
  vterm_keyboard_key(vt_, key, mods);
  typing_ = false;
}

void PtyTerminal::press_function(int n, VTermModifier mods) {
  press(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), mods);
}

void PtyTerminal::type(const std::string& text, VTermModifier mods) {
  typing_ = true;
  for (uint32_t c : code_points(text)) vterm_keyboard_unichar(vt_, c, mods);
  typing_ = false;
}

// Feeds the program's output to libvterm, stopping after each kitty
// protocol request (CSI ? u, CSI > n u, CSI < n u, CSI = n ; m u) to
// answer it in order with libvterm's own answers.
void PtyTerminal::feed(const char* bytes, size_t length) {
  // The raw record keeps every byte, kitty requests included, whatever libvterm makes of them.
  output_.append(bytes, length);
  size_t start = 0;
  // States: 0 plain output, 1 after ESC, 2 after ESC [, 3 collecting parameters behind the marker.
  // ESC [ > 1 u runs through 1, 2 and 3 with marker '>' and parameters "1". The state lives in
  // members, so a request split between two reads is still found, and an ESC in the middle starts
  // a new sequence.
  for (size_t i = 0; i < length; ++i) {
    char c = bytes[i];
    switch (scan_state_) {
      case 0: scan_state_ = c == '\x1b' ? 1 : 0; break;
      case 1: scan_state_ = c == '[' ? 2 : (c == '\x1b' ? 1 : 0); break;
      case 2:
        if (c == '?' || c == '>' || c == '<' || c == '=') {
          scan_marker_ = c;
          scan_params_.clear();
          scan_state_ = 3;
        } else {
          scan_state_ = c == '\x1b' ? 1 : 0;
        }
        break;
      case 3:
        if ((c >= '0' && c <= '9') || c == ';') {
          scan_params_ += c;
        } else {
          if (c == 'u' && answers_ == Answers::KITTY) {
            // Everything up to the request goes to libvterm first, so its answers to earlier
            // queries are written before the kitty reply. Moving start keeps those bytes from
            // being fed twice.
            vterm_input_write(vt_, bytes + start, i + 1 - start);
            start = i + 1;
            kitty_sequence(scan_marker_, scan_params_);
          }
          scan_state_ = c == '\x1b' ? 1 : 0;
        }
        break;
    }
  }
  // The rest, which may end inside an unfinished sequence; libvterm keeps its own parser state
  // between calls as well.
  if (start < length) vterm_input_write(vt_, bytes + start, length - start);
}

void PtyTerminal::kitty_sequence(char marker, const std::string& params) {
  // atoi stops at the semicolon: "5;2" gives 5 here, and the 2 is read as the mode further down.
  int first = params.empty() ? 0 : atoi(params.c_str());
  if (marker == '?') {
    ++kitty_queries_;
    std::string reply = "\x1b[?" + std::to_string(kitty_flags()) + "u";
    write_all(reply.data(), reply.size());
  } else if (marker == '>') {
    kitty_stack_.push_back(first);
  } else if (marker == '<') {
    // Without a number one entry is popped. A count larger than the stack just empties it, after
    // which kitty_flags gives 0.
    for (int n = params.empty() ? 1 : first; n > 0 && !kitty_stack_.empty(); --n)
      kitty_stack_.pop_back();
  } else if (marker == '=') {
    size_t semi = params.find(';');
    int mode = semi == std::string::npos ? 1 : atoi(params.c_str() + semi + 1);
    int flags = kitty_flags();
    // Mode 2 adds the given bits, mode 3 removes them, and any other value replaces the flags.
    // With 5 in force, "1;3" leaves 5 & ~1 = 4.
    flags = mode == 2 ? (flags | first) : mode == 3 ? (flags & ~first) : first;
    // Flags set before any push need an entry to live in, since kitty_flags reads the top of the
    // stack.
    if (kitty_stack_.empty())
      kitty_stack_.push_back(flags);
    else
      kitty_stack_.back() = flags;
  }
}

// Waits once for input, then reads all there is. False does not by itself mean the end: a time-out
// and an interrupted poll give it too, so callers look at eof_ or their own deadline.
bool PtyTerminal::pump(int timeout_ms) {
  if (eof_ || master_ < 0) return false;
  struct pollfd p = {master_, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  if (ready <= 0) return false;
  char buffer[8192];
  bool got = false;
  while (true) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      feed(buffer, static_cast<size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    eof_ = true;  // EIO: the program and everything on the tty are gone
    break;
  }
  return got;
}

bool PtyTerminal::wait_until(const std::function<bool()>& condition, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // Tested before the clock, so a condition that already holds succeeds even with no time left,
    // and output that came in the last pump still counts.
    if (condition()) return true;
    int left = remaining_ms(deadline);
    if (left == 0) return false;
    if (eof_) {
      // Nothing more can arrive; the condition has had its last chance.
      return condition();
    }
    pump(left);
  }
}

bool PtyTerminal::wait_for_text(const std::string& text, int timeout_ms) {
  // Rows are joined by '\n', so a phrase that the screen breaks over two rows is not found as one
  // piece.
  return wait_until([&] { return contains(screen_text(), text); }, timeout_ms);
}

bool PtyTerminal::wait_for_row(int row, const std::string& prefix, int timeout_ms) {
  return wait_until([&] { return row_text(row).compare(0, prefix.size(), prefix) == 0; },
                    timeout_ms);
}

bool PtyTerminal::wait_for_exit(int* status, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!exited_) {
    // Asks without blocking. The pump below waits at most 50 ms, so the end is noticed soon even
    // when a silent program, or another process holding the tty, gives no end of file.
    pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      break;
    }
    int left = remaining_ms(deadline);
    // The program is still running and *status is untouched; the caller may wait again.
    if (left == 0) return false;
    // Until the program is gone its output is read as it comes.
    if (!pump(left < 50 ? left : 50) && eof_) {
      // With the tty at its end, pump returns at once and would make this a busy loop. waitpid
      // blocks here until the process ends, whatever time is left.
      waitpid(pid_, &status_, 0);
      exited_ = true;
    }
  }
  drain_after_exit(deadline);
  if (status) *status = status_;
  return true;
}

// An end of file (EIO) read while the program was still ending can come
// before the last bytes it wrote, which would then never be read: a
// program ending on a signal writes the name of its rescue file last.
// Once it is reaped its side of the tty is closed for good, and the
// first end of file read after that comes after everything it wrote.
void PtyTerminal::drain_after_exit(Clock::time_point deadline) {
  if (master_ < 0) return;  // hung up: nothing more is read
  // Cleared because pump refuses to read once it is set.
  eof_ = false;
  while (!eof_) {
    // Taken before the pump, so that even with the time used up one last read without waiting is
    // made.
    int left = remaining_ms(deadline);
    pump(left < 50 ? left : 50);
    if (left == 0) break;
  }
  // Also set when time ran out first, so later waits do not look for more output.
  eof_ = true;
}

CellInfo PtyTerminal::cell(int row, int col) const {
  CellInfo info;
  VTermScreenCell c;
  VTermPos pos = {row, col};
  // A position outside the screen gives the default CellInfo, whose text is empty, not a blank.
  if (!vterm_screen_get_cell(screen_, pos, &c)) return info;
  info.text.clear();
  // An empty cell counts as a blank, which keeps the text of a row in step with its columns.
  if (c.chars[0] == 0) info.text = " ";
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i)
    append_utf8(info.text, c.chars[i]);
  info.reverse = c.attrs.reverse;
  info.bold = c.attrs.bold;
  info.blink = c.attrs.blink;
  // Just palette colours are reported: a direct RGB colour leaves -1, the same as the default
  // colour.
  if (!VTERM_COLOR_IS_DEFAULT_FG(&c.fg) && VTERM_COLOR_IS_INDEXED(&c.fg))
    info.fg = c.fg.indexed.idx;
  if (!VTERM_COLOR_IS_DEFAULT_BG(&c.bg) && VTERM_COLOR_IS_INDEXED(&c.bg))
    info.bg = c.bg.indexed.idx;
  return info;
}

// One piece of text per cell, so byte offsets equal columns as long as the row is plain ASCII;
// other glyphs take several bytes.
std::string PtyTerminal::row_text(int row) const {
  std::string text;
  for (int col = 0; col < columns_; ++col) text += cell(row, col).text;
  return text;
}

std::string PtyTerminal::screen_text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    if (row) text += '\n';
    text += row_text(row);
  }
  return text;
}

std::pair<int, int> PtyTerminal::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

// ---- TmuxSession ----------------------------------------------------------

bool TmuxSession::available() {
  int status = 0;
  // When there is no tmux to run, the child ends with 127 and the answer is false.
  run_command({"tmux", "-V"}, &status);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) {
  // Socket and configuration go with every command, which keeps the tests away from the user's own
  // tmux server and settings.
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", conf_};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv, status);
}

TmuxSession::TmuxSession(const TmuxOptions& options) {
  static int sessions = 0;
  // The pid separates test processes running side by side, the counter the sessions within one
  // process.
  socket_ = "kovra-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
  conf_ = options.dir + "/.tmux-" + socket_ + ".conf";
  // Defaults but for what a test needs: the pane as tall as the window
  // and kept after its program ends. (window-size manual would be the
  // plain way to fix the size, but tmux 3.3a's server dies on it.)
  std::ofstream(conf_) << "set -g default-terminal " << options.term << "\n"
                       << "set -g status off\n"
                       << "set -g remain-on-exit on\n";
  // When the tests run inside tmux, this variable points at that outer session. It is removed from
  // the test process itself, so all tmux commands started later go without it.
  unsetenv("TMUX");
  int status = 0;
  // Detached, with no terminal to take a size from, so the size is given here.
  tmux({"new-session", "-d", "-s", "e2e", "-x", std::to_string(options.columns), "-y",
        std::to_string(options.rows), "-c", options.dir, "sh", "-c", options.command},
       &status);
  started_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!started_) return;
  // Kept for the destructor, which may have to end a server that no longer answers commands.
  server_pid_ = atoi(tmux({"display-message", "-p", "#{pid}"}).c_str());

  // A control-mode client tells when the pane writes, so waiting needs no
  // polling of the screen.
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  control_pid_ = fork();
  if (control_pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    // ignore-size keeps this client from having a say in the window's size, which would otherwise
    // change what the program draws.
    execlp("tmux", "tmux", "-L", socket_.c_str(), "-f", conf_.c_str(), "-C", "attach-session", "-t",
           "e2e", "-f", "ignore-size", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  control_in_ = in[1];
  control_out_ = out[0];
  // wait_until empties this pipe by reading until nothing is left, which must not block.
  fcntl(control_out_, F_SETFL, fcntl(control_out_, F_GETFL) | O_NONBLOCK);
}

TmuxSession::~TmuxSession() {
  // The control client first: tmux 3.3a's server waits for it to go, and
  // it does not go by itself once its stdin closes.
  if (control_in_ >= 0) close(control_in_);
  if (control_pid_ > 0) {
    kill(control_pid_, SIGKILL);
    int status;
    while (waitpid(control_pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (control_out_ >= 0) close(control_out_);
  if (started_) {
    // The pane's programs go first, by SIGKILL: killing the server hangs
    // them up, and an editor with a changed buffer would then write its
    // rescue file into a directory that is being removed.
    std::string pid_text = display("#{pane_pid}");
    pid_t pane = static_cast<pid_t>(std::atoi(pid_text.c_str()));
    // Text that is no number gives 0, and kill(-0) would signal the tests' own process group; with
    // 1, kill(-1) would signal every process it may.
    if (pane > 1) {
      // The negative pid reaches the whole process group, the shell together with the program it
      // runs.
      kill(-pane, SIGKILL);
      kill(pane, SIGKILL);
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      // Signal 0 just asks whether the process still exists. SIGKILL takes effect a little later,
      // so this looks every millisecond, for two seconds at most.
      while (kill(pane, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
      }
    }
    tmux({"kill-server"});
  }
  // A server that still lingers is ours alone (a private socket): end it.
  if (server_pid_ > 0 && kill(server_pid_, 0) == 0) kill(server_pid_, SIGKILL);
  unlink(conf_.c_str());
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "e2e"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

void TmuxSession::send_text(const std::string& text) {
  // With -l nothing is looked up as a key name: "Enter" types five letters, where send_keys would
  // press the key.
  tmux({"send-keys", "-t", "e2e", "-l", text});
}

std::string TmuxSession::capture() { return tmux({"capture-pane", "-p", "-t", "e2e"}); }

std::vector<std::string> TmuxSession::capture_rows() {
  std::vector<std::string> rows;
  std::stringstream s(capture());
  std::string line;
  while (std::getline(s, line)) rows.push_back(line);
  return rows;
}

bool TmuxSession::wait_until(const std::function<bool(const std::vector<std::string>&)>& condition,
                             int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // Each look runs a tmux command, so the condition sees one capture as a whole, never rows from
    // two moments.
    if (condition(capture_rows())) return true;
    int left = remaining_ms(deadline);
    if (left == 0) return false;
    // Wake on the pane's next output; look again at least every 250 ms in
    // case tmux told of the output before it had drawn it.
    struct pollfd p = {control_out_, POLLIN, 0};
    if (poll(&p, 1, left < 250 ? left : 250) > 0) {
      char buffer[4096];
      // What the client reports is thrown away; its arrival is the signal. Left unread, it would
      // make the next poll return at once.
      while (read(control_out_, buffer, sizeof buffer) > 0) {
      }
    }
  }
}

bool TmuxSession::wait_for_text(const std::string& text, int timeout_ms) {
  return wait_until(
      [&](const std::vector<std::string>& rows) {
        // Row by row, so text that continues on the next row does not match.
        for (const std::string& row : rows)
          if (contains(row, text)) return true;
        return false;
      },
      timeout_ms);
}

std::string TmuxSession::display(const std::string& format) {
  return tmux({"display-message", "-p", "-t", "e2e", format});
}

// tmux ends its answer with a line break, so just the first character is compared.
bool TmuxSession::pane_dead() { return display("#{pane_dead}").substr(0, 1) == "1"; }

std::pair<int, int> TmuxSession::cursor() {
  std::string text = display("#{cursor_y} #{cursor_x}");
  int row = -1, col = -1;
  // An answer without two numbers gives a position no cursor can have.
  if (sscanf(text.c_str(), "%d %d", &row, &col) != 2) return {-1, -1};
  return {row, col};
}

// ---- Helpers added for the editing, saving, options and terminal tests ----

void PtyTerminal::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator changes size before the program hears of it, so the redraw that follows SIGWINCH
  // meets a screen of the new size.
  vterm_set_size(vt_, rows, columns);
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::hang_up() {
  if (master_ >= 0) close(master_);
  // The negative descriptor makes pump, write_all, resize and the destructor leave the closed tty
  // alone.
  master_ = -1;
  eof_ = true;  // wait_for_exit then waits for the process alone
}

// Both pipes are watched together. Reading one to its end first could hang, with the program
// blocked on the other once that is full.
CommandOutput run_kovra(const std::vector<std::string>& args, const std::string& dir) {
  CommandOutput result;
  int out[2], err[2];
  if (pipe(out) != 0) return result;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    // status is still -1 here, so a run that never started does not pass for one that ended with
    // code 0.
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    unsetenv("KOVRA");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kovra_binary()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  int open_pipes = 2;
  // One deadline for the whole run, not for each read, so a program that keeps writing is stopped
  // too.
  auto deadline = Clock::now() + std::chrono::milliseconds(DEFAULT_TIMEOUT_MS);
  while (open_pipes > 0) {
    int left = remaining_ms(deadline);
    if (left == 0) break;
    if (poll(fds, 2, left) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a closed pipe may report a hang-up alone, and
      // the read returning 0 is what ends it.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can be waited for alone.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (const struct pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  if (open_pipes > 0) kill(pid, SIGKILL);  // it hung: the test fails on its output
  while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

unsigned file_mode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  // The mask drops the file type and keeps the permissions with set-id and sticky bits: 0100644
  // becomes 0644. A file that cannot be looked up gives 0, the same as one with no permissions.
  return static_cast<unsigned>(st.st_mode & 07777);
}

bool screen_shows(const PtyTerminal& t, std::pair<int, int> cursor,
                  const std::vector<RowStart>& rows) {
  // A negative row skips the cursor check; otherwise row and column must both match.
  if (cursor.first >= 0 && t.cursor() != cursor) return false;
  for (const RowStart& r : rows)
    if (t.row_text(r.row).compare(0, r.text.size(), r.text) != 0) return false;
  return true;
}

bool wait_for_screen(PtyTerminal& t, std::pair<int, int> cursor, const std::vector<RowStart>& rows,
                     int timeout_ms) {
  // Cursor and rows are compared between reads, so they belong to the same state of the screen.
  return t.wait_until([&] { return screen_shows(t, cursor, rows); }, timeout_ms);
}

std::string screen_and_cursor(const PtyTerminal& t) {
  return t.screen_text() + "\ncursor " + std::to_string(t.cursor().first) + "," +
         std::to_string(t.cursor().second);
}

PtyOptions open_in(const TempDir& dir, std::vector<std::string> args, Answers answers) {
  PtyOptions options;
  options.dir = dir.path();
  options.args = std::move(args);
  options.answers = answers;
  return options;
}

void expect_exit_code_0(PtyTerminal& t) {
  int status = -1;
  // A failed ASSERT returns from this function alone: the calling test goes on to its next
  // statement.
  ASSERT_TRUE(t.wait_for_exit(&status)) << where(t);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

void exit_and_wait(PtyTerminal& t) {
  t.press_function(10);
  expect_exit_code_0(t);
}

TmuxOptions notes_in_pane(const TempDir& dir, const std::string& before) {
  TmuxOptions options;
  options.dir = dir.path();
  // The text before is put directly in front of the quoted program, so it must bring its own
  // separator, such as "cd sub; ". The final sleep keeps the pane's process alive with the last
  // screen still to be read.
  options.command = before + "'" + kovra_binary() +
                    "' notes.txt; echo $? > status.txt; exec sleep 600";
  return options;
}

bool ended_with_code_0(TmuxSession& tmux, const TempDir& dir) {
  // The rows are ignored: the wait loop serves to read the file again. Writing status.txt draws
  // nothing in the pane, so it is the look every 250 ms that notices it.
  return tmux.wait_until(
      [&](const std::vector<std::string>&) { return dir.read("status.txt") == "0\n"; });
}

}  // namespace e2e
