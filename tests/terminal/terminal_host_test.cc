// The terminal host in a pseudo-terminal: a child process runs the host's
// BIOS and DOS routines on the pty's slave side; the test plays the
// terminal on the master side (libvterm for the screen, answers to the
// start-up queries) and reads what the child reports on a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/key_codes.h"

namespace {

using Clock = std::chrono::steady_clock;

int report_fd = -1;  // in the child: where reports go

void report(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  line[n++] = '\n';
  ssize_t ignored = write(report_fd, line, static_cast<size_t>(n));
  (void)ignored;
}

// Draws a recognisable screen into video memory.
void draw_text(int row, const char* text, uint8_t attr = 0x07) {
  uint8_t* video = bios_video_memory();
  int columns = bios_screen_columns();
  for (int c = 0; text[c] && c < columns; ++c) {
    video[2 * (row * columns + c)] = static_cast<uint8_t>(text[c]);
    video[2 * (row * columns + c) + 1] = attr;
  }
}

struct TerminalConfig {
  int rows = 25;
  int columns = 80;
  const char* term = "xterm-256color";
  bool answers = true;    // answers the start-up queries at all
  bool kitty = false;     // answers the kitty keyboard query
  bool synchronized = false;
  bool resizable = false;  // follows CSI 8 ; rows ; cols t
  int cursor_row = 3;      // where the user's cursor stands (1-based)
  bool stdout_is_pty = true;
  const char* no_colour = nullptr;  // NO_COLOR's value, if set
  const char* position_reply = nullptr;  // said to the cursor position query instead
};

// The terminal side of the pty and the child running the host.
class PtyTerminal {
 public:
  PtyTerminal(const TerminalConfig& config, const std::function<void()>& body) : config_(config) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_name_ = ptsname(master_);
    struct winsize ws = {};
    ws.ws_row = static_cast<unsigned short>(config.rows);
    ws.ws_col = static_cast<unsigned short>(config.columns);
    ioctl(master_, TIOCSWINSZ, &ws);
    int slave = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    tcgetattr(slave, &initial_);
    int reports[2], errors[2];
    if (pipe(reports) != 0 || pipe(errors) != 0) std::abort();
    vt_ = vterm_new(config.rows, config.columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    feed_emulator("\x1b[" + std::to_string(config.cursor_row) + ";1H");
    // The child ends through exit(), which writes out whatever the test's
    // own output had buffered: into the pseudo-terminal, onto the screen.
    std::cout.flush();
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, STDIN_FILENO);
      if (config.stdout_is_pty) dup2(slave, STDOUT_FILENO);
      else dup2(errors[1], STDOUT_FILENO);
      dup2(errors[1], STDERR_FILENO);
      close(slave);
      close(master_);
      close(reports[0]);
      close(errors[0]);
      report_fd = reports[1];
      setenv("TERM", config.term, 1);
      if (config.no_colour)
        setenv("NO_COLOR", config.no_colour, 1);
      else
        unsetenv("NO_COLOR");
      unsetenv("KOVRA_ESC_TIMEOUT_MS");
      body();
      report("end");
      _exit(0);
    }
    slave_ = slave;  // kept to look at the terminal's modes
    close(reports[1]);
    close(errors[1]);
    reports_ = reports[0];
    errors_ = errors[0];
    fcntl(reports_, F_SETFL, O_NONBLOCK);
    fcntl(errors_, F_SETFL, O_NONBLOCK);
  }

  ~PtyTerminal() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    close(slave_);
    close(reports_);
    close(errors_);
    vterm_free(vt_);
  }
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  void type(const std::string& bytes) {
    ssize_t ignored = write(master_, bytes.data(), bytes.size());
    (void)ignored;
  }

  // Runs the terminal until the child reports a line starting with
  // `prefix` (returned whole), or gives up after a few seconds.
  std::string await(const std::string& prefix, int seconds = 5) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      size_t end;
      while ((end = lines_.find('\n')) != std::string::npos) {
        std::string line = lines_.substr(0, end);
        lines_.erase(0, end + 1);
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
      }
      pump(20);
    }
    return "(nothing)";
  }

  // Runs the terminal until the row shows the text (returns what it shows).
  std::string await_row(int row, const std::string& text, int seconds = 5) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline && row_text(row) != text) pump(20);
    return row_text(row);
  }

  // Runs the terminal for a while.
  void run_for(int ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) pump(10);
  }

  // Waits for the child to end; its wait status.
  int finish() {
    auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = -1;
    while (Clock::now() < deadline) {
      pump(10);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        pump(10);
        return status;
      }
    }
    return -1;
  }

  void resize(int rows, int columns) {
    struct winsize ws = {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    vterm_set_size(vt_, rows, columns);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  // What another program would leave on the screen.
  void scribble(const std::string& bytes) { feed_emulator(bytes); }

  // Runs the terminal until the editor's raw mode is in force again.
  bool await_raw(int seconds = 5) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline && !raw_now()) pump(20);
    return raw_now();
  }

  // The terminal stops reading what the child writes.
  void stall() { stalled_ = true; }

  void hang_up() {
    close(master_);
    master_ = -1;
  }

  std::string row_text(int row) {
    int rows, columns;
    vterm_get_size(vt_, &rows, &columns);
    std::string s;
    for (int c = 0; c < columns; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
      uint32_t ch = cell.chars[0];
      s += ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '#';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  bool modes_as_before() {
    struct termios now;
    tcgetattr(slave_, &now);
    return now.c_iflag == initial_.c_iflag && now.c_oflag == initial_.c_oflag &&
           now.c_lflag == initial_.c_lflag && now.c_cflag == initial_.c_cflag &&
           std::memcmp(now.c_cc, initial_.c_cc, sizeof now.c_cc) == 0;
  }
  bool raw_now() {
    struct termios now;
    tcgetattr(slave_, &now);
    return (now.c_lflag & (ICANON | ECHO | ISIG)) == 0;
  }

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  std::string errors() {
    pump(0);
    return errors_text_;
  }
  int lines_pushed = 0;

 private:
  void feed_emulator(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  void answer(const std::string& bytes) {
    if (!config_.answers) return;
    type(bytes);
  }

  // What a terminal would say to the queries in what it was sent.
  void answer_queries(size_t from) {
    std::string& out = output_;
    for (size_t i = from; i < out.size(); ++i) {
      if (out[i] != '\x1b') continue;
      auto at = [&](const char* seq) { return out.compare(i, std::strlen(seq), seq) == 0; };
      if (at("\x1b[6n")) {
        answer(config_.position_reply ? config_.position_reply
                                       : "\x1b[" + std::to_string(config_.cursor_row) + ";1R");
      } else if (at("\x1b[?u")) {
        if (config_.kitty) answer("\x1b[?0u");
      } else if (at("\x1b[?2026$p")) {
        answer(config_.synchronized ? "\x1b[?2026;2$y" : "\x1b[?2026;0$y");
      } else if (at("\x1b[c")) {
        answer("\x1b[?62;22c");
      } else if (at("\x1b[8;")) {
        int rows = 0, columns = 0;
        if (std::sscanf(out.c_str() + i, "\x1b[8;%d;%dt", &rows, &columns) == 2 && config_.resizable)
          resize(rows, columns);
      }
    }
  }

  void pump(int timeout_ms) {
    struct pollfd fds[3] = {{stalled_ ? -1 : master_, POLLIN, 0}, {reports_, POLLIN, 0}, {errors_, POLLIN, 0}};
    if (poll(fds, 3, timeout_ms) <= 0) return;
    char buffer[65536];
    if (master_ >= 0 && (fds[0].revents & POLLIN)) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        size_t from = output_.size() > 16 ? output_.size() - 16 : 0;
        output_.append(buffer, static_cast<size_t>(n));
        feed_emulator(std::string(buffer, static_cast<size_t>(n)));
        answer_queries(from > scanned_ ? from : scanned_);
        scanned_ = output_.size();
      }
    }
    ssize_t n;
    while ((n = read(reports_, buffer, sizeof buffer)) > 0) lines_.append(buffer, static_cast<size_t>(n));
    while ((n = read(errors_, buffer, sizeof buffer)) > 0) errors_text_.append(buffer, static_cast<size_t>(n));
  }

  TerminalConfig config_;
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  struct termios initial_ = {};
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool stalled_ = false;
  int reports_ = -1;
  int errors_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  size_t scanned_ = 0;
  std::string lines_;
  std::string errors_text_;
};

// The child's usual start: bring the terminal up and report what it found.
void start_and_report() {
  report("mode %02X hook %d rows %d columns %d", bios_video_mode(), bios_keyboard_hook_available(),
         bios_screen_rows(), bios_screen_columns());
}

// Reads keys and reports each until Esc.
void echo_keys() {
  for (;;) {
    KeyCode key = bios_read_key();
    report("key %04X rows %d columns %d", key, bios_screen_rows(), bios_screen_columns());
    if (key == KEY_PASTE) {
      PastedText pasted = bios_paste_text();
      const uint8_t* text = pasted.text;
      uint32_t length = pasted.length;
      std::string shown;
      for (uint32_t i = 0; i < length; ++i) {
        char b[8];
        std::snprintf(b, sizeof b, text[i] >= 0x20 && text[i] < 0x7F ? "%c" : "<%02X>", text[i]);
        shown += b;
      }
      report("paste %s", shown.c_str());
    }
    if (key == KEY_ESC) return;
  }
}

TEST(TerminalHost, FindsWhatTheTerminalCanDo) {
  struct Case {
    const char* name;
    TerminalConfig config;
    const char* reply;
  } cases[] = {
      {"xterm", {}, "mode 03 hook 0 rows 25 columns 80"},
      {"kitty", [] { TerminalConfig c; c.kitty = true; return c; }(), "mode 03 hook 1 rows 25 columns 80"},
      {"silent", [] { TerminalConfig c; c.answers = false; return c; }(), "mode 03 hook 0 rows 25 columns 80"},
      {"large", [] { TerminalConfig c; c.rows = 300; c.columns = 300; return c; }(),
       "mode 03 hook 0 rows 255 columns 255"},
      {"vt100 has no colours", [] { TerminalConfig c; c.term = "vt100"; return c; }(),
       "mode 07 hook 0 rows 25 columns 80"},
      {"NO_COLOR", [] { TerminalConfig c; c.no_colour = "1"; return c; }(), "mode 07 hook 0 rows 25 columns 80"},
      {"NO_COLOR empty", [] { TerminalConfig c; c.no_colour = ""; return c; }(), "mode 03 hook 0 rows 25 columns 80"},
  };
  for (const Case& k : cases) {
    PtyTerminal t(k.config, [] {
      start_and_report();
      dos_terminate(0);
    });
    EXPECT_EQ(t.await("mode"), k.reply) << k.name;
    int status = t.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << k.name;
    EXPECT_TRUE(t.modes_as_before()) << k.name;
  }
}

TEST(TerminalHost, UnsupportedDisplayLeavesTheTerminalAlone) {
  struct Case {
    const char* name;
    TerminalConfig config;
  } cases[] = {
      {"dumb", [] { TerminalConfig c; c.term = "dumb"; return c; }()},
      {"too narrow", [] { TerminalConfig c; c.columns = 79; return c; }()},
      {"too short", [] { TerminalConfig c; c.rows = 23; return c; }()},
      {"output not a terminal", [] { TerminalConfig c; c.stdout_is_pty = false; return c; }()},
  };
  for (const Case& k : cases) {
    PtyTerminal t(k.config, [] {
      report("mode %02X", bios_video_mode());
      report("raw %d", 0);
    });
    EXPECT_EQ(t.await("mode"), "mode FF") << k.name;
    t.finish();
    EXPECT_EQ(t.output(), "") << k.name;
    EXPECT_TRUE(t.modes_as_before()) << k.name;
  }
}

TEST(TerminalHost, KeysArriveAsBiosKeyWordsWithNoneLost) {
  PtyTerminal t({}, [] {
    start_and_report();
    // Let many keys pile up unread: more than the 15 the queue holds.
    usleep(300 * 1000);
    echo_keys();
    dos_terminate(0);
  });
  t.await("mode");
  std::string keys;
  for (int i = 0; i < 40; ++i) keys += static_cast<char>('a' + i % 26);
  t.type(keys + "\x1b[A\r\x1b");
  for (int i = 0; i < 40; ++i) {
    char want[8];
    std::snprintf(want, sizeof want, "%02X", 'a' + i % 26);
    std::string got = t.await("key");
    ASSERT_EQ(got.substr(6, 2), want) << i << ": " << got;  // the character, in order
  }
  EXPECT_EQ(t.await("key"), "key 4800 rows 25 columns 80");  // Up
  EXPECT_EQ(t.await("key"), "key 1C0D rows 25 columns 80");  // Enter
  EXPECT_EQ(t.await("key"), "key 011B rows 25 columns 80");  // a lone Esc, after its timeout
  t.finish();
  EXPECT_TRUE(t.modes_as_before());
}

// Keys typed together are waiting behind the first (so the window's
// redraw waits for them); once all are read none is; a key typed a while
// after the last read is seen waiting without a read.
TEST(TerminalHost, KeysTypedTogetherAreWaitingAndALaterOneIsSeen) {
  PtyTerminal t({}, [] {
    start_and_report();
    report("ready");
    bios_read_key();
    report("together %d", bios_key_waiting());
    bios_read_key();
    bios_read_key();
    report("drained %d", bios_key_waiting());
    usleep(200 * 1000);
    report("later %d", bios_key_waiting());
    report("key %04X", bios_read_key());
    dos_terminate(0);
  });
  t.await("ready");
  t.type("abc");
  EXPECT_EQ(t.await("together"), "together 1");
  EXPECT_EQ(t.await("drained"), "drained 0");
  t.type("d");
  EXPECT_EQ(t.await("later"), "later 1");
  EXPECT_EQ(t.await("key"), "key 2064");
  t.finish();
}

TEST(TerminalHost, LoneAltIsDroppedWhenTheQueueIsFullButNoRealKey) {
  TerminalConfig config;
  config.kitty = true;
  PtyTerminal t(config, [] {
    start_and_report();
    bios_install_keyboard_hook(true);
    report("hooked");
    usleep(300 * 1000);  // the keys pile up unread
    echo_keys();
    dos_terminate(0);
  });
  t.await("hooked");
  std::string keys;
  for (int i = 0; i < 15; ++i) keys += "\x1b[97;;97u";  // a, as the protocol reports it
  keys += "\x1b[57443u\x1b[57443;1:3u";                // Alt pressed and let go
  keys += "\x1b[98;;98u\x1b[27u";                      // b, Esc
  t.type(keys);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(t.await("key").substr(0, 8), "key 1E61") << i;
  EXPECT_EQ(t.await("key").substr(0, 8), "key 3062");
  EXPECT_EQ(t.await("key").substr(0, 8), "key 011B");
  t.finish();
  // With room in the queue the same press is a key.
  PtyTerminal u(config, [] {
    start_and_report();
    bios_install_keyboard_hook(true);
    report("hooked");
    echo_keys();
    dos_terminate(0);
  });
  u.await("hooked");
  u.type("\x1b[57443u\x1b[57443;1:3u\x1b[27u");
  EXPECT_EQ(u.await("key").substr(0, 8), "key 4600");
  EXPECT_EQ(u.await("key").substr(0, 8), "key 011B");
  u.finish();
}

// The kitty keyboard flags the host pushed, or -1.
int pushed_kitty_flags(const std::string& output) {
  size_t at = output.find("\x1b[>");
  int flags = -1;
  if (at == std::string::npos || std::sscanf(output.c_str() + at, "\x1b[>%du", &flags) != 1) return -1;
  return flags;
}

// Every key as an escape code (8, which also reports a press of Alt
// alone) with its text (16), and no event types (2): a key released after
// the flags are popped would otherwise send its release to the shell.
constexpr int KITTY_FLAGS_WANTED = 1 | 8 | 16;

TEST(TerminalHost, ScreenIsDrawnAndTheWayOutLeavesTextAndModes) {
  TerminalConfig config;
  config.kitty = true;
  config.synchronized = true;
  PtyTerminal t(config, [] {
    start_and_report();
    bios_install_keyboard_hook(true);
    draw_text(0, "first text row");
    draw_text(23, " Buffer: notes.txt", 0x70);
    bios_set_cursor(make_pos(0, 5));
    report("ready");
    echo_keys();
    // What the editor's way out does: blank the bottom rows, banner there.
    draw_text(23, "                  ");
    bios_set_cursor(make_pos(23, 0));
    bios_install_keyboard_hook(false);
    dos_print_string("Banner line\r\n");
    dos_terminate(0);
  });
  t.await("ready");
  EXPECT_EQ(t.await_row(0, "first text row"), "first text row");
  EXPECT_EQ(t.await_row(23, " Buffer: notes.txt"), " Buffer: notes.txt");
  EXPECT_TRUE(t.raw_now());
  EXPECT_EQ(pushed_kitty_flags(t.output()), KITTY_FLAGS_WANTED);
  t.type("\x1b[27u");  // Esc in the kitty protocol
  int status = t.finish();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(t.row_text(0), "first text row");  // the text rows stay
  EXPECT_EQ(t.row_text(23), "Banner line");
  const std::string& out = t.output();
  EXPECT_NE(out.find("\x1b[<u"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?2004l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?1036r"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos);  // no alternate screen
  EXPECT_TRUE(t.modes_as_before());
}

TEST(TerminalHost, TheUsersLinesGoToTheScrollbackOnlyWhenTheEditorDraws) {
  // A start-up failure prints where the user's cursor is, as a command would.
  PtyTerminal t({}, [] {
    start_and_report();
    dos_print_string(" This file is too large to edit.\r\n");
    dos_terminate(0);
  });
  t.finish();
  EXPECT_EQ(t.row_text(2), " This file is too large to edit.");
  EXPECT_TRUE(t.modes_as_before());
}

TEST(TerminalHost, BracketedPasteBecomesOneBlockOfCp437) {
  PtyTerminal t({}, [] {
    start_and_report();
    echo_keys();
    dos_terminate(0);
  });
  t.await("mode");
  t.type("\x1b[200~one\ntwo\r\nthree\rfour \xc3\xa9 \xe2\x82\xac\x1b[201~x\x1b");
  EXPECT_EQ(t.await("key"), "key FF00 rows 25 columns 80");
  EXPECT_EQ(t.await("paste"), "paste one<0D><0A>two<0D><0A>three<0D><0A>four <82> ?");
  EXPECT_EQ(t.await("key").substr(0, 10), "key 2D78 r");  // the x after the paste is a key
  t.finish();
}

// A paste longer than the host keeps: the host hands on what it kept and
// says the rest is lost; every byte it reports is readable. The next
// paste is whole again.
TEST(TerminalHost, APasteLongerThanTheHostKeepsReportsWhatItKept) {
  PtyTerminal t({}, [] {
    start_and_report();
    for (int i = 0; i < 2; ++i) {
      KeyCode key = bios_read_key();
      PastedText pasted = bios_paste_text();
      unsigned sum = 0;
      for (uint32_t at = 0; at < pasted.length; ++at) sum += pasted.text[at];
      report("key %04X length %u too long %d sum %u", key, pasted.length, pasted.too_long, sum);
    }
    dos_terminate(0);
  });
  t.await("mode");
  std::string digits(300000, '1');
  t.type("\x1b[200~" + digits + "\x1b[201~");
  char want[64];
  std::snprintf(want, sizeof want, "key FF00 length %u too long 1 sum %u", MAX_PASTE_LENGTH,
                MAX_PASTE_LENGTH * '1');
  EXPECT_EQ(t.await("key", 20), want);
  t.type("\x1b[200~22\x1b[201~");
  EXPECT_EQ(t.await("key"), "key FF00 length 2 too long 0 sum 100");
  EXPECT_EQ(WIFEXITED(t.finish()), true);
}

// Sequences longer than the host's input holds are dropped to their end,
// over as many reads as they take: none of them arrives as keys.
TEST(TerminalHost, OverLongSequencesAreDroppedToTheirEnd) {
  // The keys up to Esc, told in one report, so that however many came the
  // child keeps reading.
  PtyTerminal t({}, [] {
    start_and_report();
    std::string keys;
    int count = 0;
    for (KeyCode key = 0; key != KEY_ESC;) {
      key = bios_read_key();
      char word[8];
      std::snprintf(word, sizeof word, " %04X", key);
      if (++count <= 8) keys += word;
    }
    report("keys %d%s", count, keys.c_str());
    dos_terminate(0);
  });
  t.await("mode");
  std::string csi = "\x1b[";
  while (csi.size() < 5000) csi += "1;";
  t.type("x" + csi + "u");
  t.type("\x1b]52;c;" + std::string(3000, 'Q') + "\x07y");
  // One that goes on and on, in many reads, until BEL ends it.
  t.type("\x1b]0;");
  for (int i = 0; i < 10; ++i) {
    t.type(std::string(5000, 'A'));
    t.run_for(20);
  }
  t.type("\x07z\x1b");
  EXPECT_EQ(t.await("keys"), "keys 4 2D78 1579 2C7A 011B");
  t.finish();
}

// Keys and two pastes in one read, as a terminal sends a quick second
// paste or a paste during type-ahead: each text arrives once, in order.
TEST(TerminalHost, TwoPastesAfterKeysArriveEachOnceInOrder) {
  PtyTerminal t({}, [] {
    start_and_report();
    echo_keys();
    dos_terminate(0);
  });
  t.await("mode");
  t.type("ab\x1b[200~first\x1b[201~\x1b[200~second\x1b[201~c\x1b");
  EXPECT_EQ(t.await("key").substr(0, 8), "key 1E61");
  EXPECT_EQ(t.await("key").substr(0, 8), "key 3062");
  EXPECT_EQ(t.await("key").substr(0, 8), "key FF00");
  EXPECT_EQ(t.await("paste"), "paste first");
  EXPECT_EQ(t.await("key").substr(0, 8), "key FF00");
  EXPECT_EQ(t.await("paste"), "paste second");
  EXPECT_EQ(t.await("key").substr(0, 8), "key 2E63");
  t.finish();
}

TEST(TerminalHost, ResizeIsDeliveredInOrderAndASmallScreenHoldsTheKeys) {
  PtyTerminal t({}, [] {
    start_and_report();
    draw_text(0, "text");
    echo_keys();
    dos_terminate(0);
  });
  t.await("mode");
  t.type("a");
  EXPECT_EQ(t.await("key"), "key 1E61 rows 25 columns 80");
  t.resize(30, 100);
  EXPECT_EQ(t.await("key"), "key FF01 rows 30 columns 100");
  t.run_for(50);
  t.resize(20, 60);
  EXPECT_EQ(t.await_row(0, " The screen is too small: Kovra needs at least 80 x 24."),
            " The screen is too small: Kovra needs at least 80 x 24.");
  t.type("b");
  t.run_for(100);
  t.resize(1, 1);  // survived, the keys still held
  t.type("c");
  t.run_for(100);
  t.resize(40, 120);
  EXPECT_EQ(t.await("key"), "key FF01 rows 40 columns 120");
  EXPECT_EQ(t.await("key"), "key 3062 rows 40 columns 120");
  EXPECT_EQ(t.await("key"), "key 2E63 rows 40 columns 120");
  t.type("\x1b");
  t.finish();
  EXPECT_TRUE(t.modes_as_before());
}

TEST(TerminalHost, RowsFollowsATerminalThatResizesAndFailsOnOneThatDoesNot) {
  for (bool resizable : {true, false}) {
    TerminalConfig config;
    config.resizable = resizable;
    PtyTerminal t(config, [] {
      start_and_report();
      bool ok = bios_request_rows(40);
      report("rows %d %d", ok, bios_screen_rows());
      dos_terminate(0);
    });
    EXPECT_EQ(t.await("rows"), resizable ? "rows 1 40" : "rows 0 25");
    t.finish();
  }
}

// The tick count is read without waiting, and a wait for the next tick
// lasts that tick and no more: a beep (two waits) costs two ticks.
TEST(TerminalHost, TheTickCountIsReadWithoutWaitingAndAWaitTakesOneTick) {
  PtyTerminal t({}, [] {
    start_and_report();
    int alike = 0, next = 0;
    for (int i = 0; i < 20; ++i) {
      uint16_t first = bios_tick_count();
      if (bios_tick_count() == first) ++alike;
    }
    for (int i = 0; i < 20; ++i) {
      uint16_t first = bios_wait_tick();
      if (bios_wait_tick() == static_cast<uint16_t>(first + 1)) ++next;
    }
    report("alike %d next %d", alike >= 15, next >= 15);
    dos_terminate(0);
  });
  EXPECT_EQ(t.await("alike"), "alike 1 next 1");
  t.finish();
}

// A signal that came just before the wait (a resize) leaves a byte in
// the wake pipe: the wait takes it and sleeps rather than spins.
TEST(TerminalHost, TheTickWaitSleepsAfterASignal) {
  PtyTerminal t({}, [] {
    start_and_report();
    struct timespec before, after;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    for (int i = 0; i < 10; ++i) {
      raise(SIGWINCH);
      bios_wait_tick();
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    long long used_ms = (after.tv_sec - before.tv_sec) * 1000LL + (after.tv_nsec - before.tv_nsec) / 1000000;
    // Ten ticks are 550 ms: spinning through them uses most of that.
    report("spun %d", used_ms >= 100);
    dos_terminate(0);
  });
  EXPECT_EQ(t.await("spun"), "spun 0");
  t.finish();
}

// A handler may come between a failing call and the editor's look at
// errno: it leaves errno as it was, even when its own write fails (the
// wake pipe full).
TEST(TerminalHost, SignalHandlersKeepErrno) {
  for (int sig : {SIGWINCH, SIGTSTP, SIGUSR1}) {
    PtyTerminal t({}, [sig] {
      start_and_report();
      for (int i = 0; i < 70000; ++i) raise(SIGWINCH);
      errno = EDOM;
      raise(sig);
      report("errno %s", errno == EDOM ? "kept" : std::strerror(errno));
      _exit(0);
    });
    EXPECT_EQ(t.await("errno"), "errno kept") << sig;
  }
}

// A cursor position reply with a number too large for any screen is still
// one reply: no key comes of it, and the row counts as beyond the screen
// (all of the user's lines go to the scrollback).
TEST(TerminalHost, AHugeNumberInThePositionReplyIsTakenWhole) {
  const std::string nines(40, '9');
  const std::string replies[] = {"\x1b[4294967298;1R", "\x1b[" + nines + ";" + nines + "R"};
  for (const std::string& reply : replies) {
    TerminalConfig config;
    config.position_reply = reply.c_str();
    PtyTerminal t(config, [] {
      start_and_report();
      draw_text(0, "text");
      echo_keys();
      dos_terminate(0);
    });
    t.await("mode");
    EXPECT_EQ(t.await_row(0, "text"), "text") << reply;
    t.type("\x1b");
    EXPECT_EQ(t.await("key"), "key 011B rows 25 columns 80") << reply;
    t.finish();
    const std::string to_last_row = "\x1b[r\x1b[m\x1b[25H";
    size_t from = t.output().find(to_last_row);
    ASSERT_NE(from, std::string::npos) << reply;
    from += to_last_row.size();
    size_t feeds = t.output().find_first_not_of('\n', from) - from;
    EXPECT_EQ(feeds, 25u) << reply;
  }
}

// A terminal that stops reading while the editor writes: an ending signal
// still rescues, the way out does not hang on the restore, and the
// program ends.
TEST(TerminalHost, AnEndingSignalWithTheTerminalStalledStillSavesAndEnds) {
  for (int sig : {SIGTERM, SIGHUP}) {
    PtyTerminal t({}, [] {
      start_and_report();
      dos_set_emergency_handler([] { dos_print_stderr("saved notes.txt.save\n"); });
      report("ready");
      for (int i = 0;; ++i) {
        for (int r = 0; r < 25; ++r) draw_text(r, (std::to_string(i) + std::string(70, 'a' + i % 26)).c_str());
        bios_key_waiting();  // the screen brought up to date
      }
    });
    t.await("ready");
    t.stall();
    t.run_for(300);
    kill(t.pid(), sig);
    int status = t.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " status " << status;
    EXPECT_EQ(t.errors(), "saved notes.txt.save\n") << sig;
    EXPECT_TRUE(t.modes_as_before()) << sig;
  }
}

// Hang-up, termination and crashes: the editor's rescue runs, what it
// reports reaches standard error after the terminal is back as it was.
TEST(TerminalHost, EndingSignalsSaveRestoreAndReport) {
  struct Case {
    const char* name;
    int signal;  // 0: the terminal hangs up
    int dies_by;
  } cases[] = {{"SIGTERM", SIGTERM, SIGTERM},
               {"SIGHUP", SIGHUP, SIGHUP},
               {"SIGINT", SIGINT, SIGINT},
               {"SIGUSR1", SIGUSR1, SIGUSR1},
               {"SIGALRM", SIGALRM, SIGALRM},
               {"SIGXCPU", SIGXCPU, SIGXCPU},
               {"hang-up", 0, SIGHUP},
               {"SIGSEGV", SIGSEGV, SIGSEGV},
               {"SIGABRT", SIGABRT, SIGABRT}};
  for (const Case& k : cases) {
    PtyTerminal t({}, [] {
      start_and_report();
      dos_set_emergency_handler([] { dos_print_stderr("saved notes.txt.save\n"); });
      draw_text(0, "text");
      report("ready");
      for (;;) bios_read_key();
    });
    t.await("ready");
    t.await_row(0, "text");  // in the key wait, the screen drawn
    EXPECT_TRUE(t.raw_now()) << k.name;
    if (k.signal)
      kill(t.pid(), k.signal);
    else
      t.hang_up();
    int status = t.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == k.dies_by) << k.name << " status " << status;
    EXPECT_EQ(t.errors(), "saved notes.txt.save\n") << k.name;
    if (k.signal) {
      EXPECT_TRUE(t.modes_as_before()) << k.name;
    }
  }
}

// Ctrl-Z's signal, or either of the terminal's own stops sent from outside.
TEST(TerminalHost, StopGivesTheTerminalBackAndContinueTakesItAgain) {
 for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
  SCOPED_TRACE(sig);
  PtyTerminal t({}, [] {
    start_and_report();
    draw_text(0, "text");
    echo_keys();
    dos_terminate(0);
  });
  t.await("mode");
  t.await_row(0, "text");
  kill(t.pid(), sig);
  int status = 0;
  auto deadline = Clock::now() + std::chrono::seconds(5);
  bool stopped = false;
  while (Clock::now() < deadline && !stopped) {
    t.run_for(10);
    stopped = waitpid(t.pid(), &status, WNOHANG | WUNTRACED) == t.pid() && WIFSTOPPED(status);
  }
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(t.modes_as_before());
  t.scribble("\x1b[H\x1b[2J$ jobs\r\n[1]+ Stopped\r\n");
  kill(t.pid(), SIGCONT);
  EXPECT_TRUE(t.await_raw());
  EXPECT_EQ(t.await_row(0, "text"), "text");  // drawn again
  t.type("\x1b");
  EXPECT_EQ(t.await("key"), "key 011B rows 25 columns 80");
  t.finish();
  EXPECT_TRUE(t.modes_as_before());
 }
}

}  // namespace
