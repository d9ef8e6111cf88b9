// Loading the first file: the size limit, missing files and directories,
// named pipes, and files full of escape sequences that must reach the
// terminal only as glyphs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

// Runs the editor on one prepared file per test and checks what reaches the screen, the raw output
// stream and the exit status. Most tests share a path: fill a temporary directory, start the
// editor there in a pseudo-terminal through open_file, wait for text that shows the screen is
// drawn, then look. Refused files go through expect_refused_with, which expects the editor to end
// by itself. The pipe cases at the end run under tmux instead, because a shell has to make the
// pipe.
PtyOptions open_file(const TempDir& dir, const std::string& name) {
  PtyOptions options;
  options.dir = dir.path();
  options.args = {name};
  return options;
}

// Lines of text, CR LF ended, exactly `size` bytes long.
std::string text_of_size(size_t size) {
  std::string text;
  for (int line = 1; text.size() < size; ++line) {
    text += "line " + std::to_string(line) + " of a large file";
    text += "\r\n";
  }
  text.resize(size, 'x');
  return text;
}

// A refusal is a normal exit with code 0, so only the message tells it from a successful run. A
// failed ASSERT here leaves just this helper, not the calling test, so call it last.
void expect_refused_with(PtyTerminal& t, const std::string& message) {
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << t.screen_text();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(contains(t.screen_text(), message)) << t.screen_text();
  EXPECT_TRUE(contains(t.screen_text(), banner())) << t.screen_text();
}

TEST(Loading, EscapeSequencesInAFileShowAsGlyphs) {
  TempDir dir;
  // The literal is split after \x9b because a hex escape takes every hex digit that follows, and
  // the A would become part of it.
  dir.write("escapes.txt",
            "\x1b[2J\x1b]0;pwned\x07\x1bP1$r\x1b\\X\r\n"
            "\x1b[31mred\x1b[0m\x9b"
            "A\r\n");
  PtyTerminal t(open_file(dir, "escapes.txt"));
  ASSERT_TRUE(t.wait_for_text("pwned")) << t.screen_text();
  ASSERT_TRUE(t.wait_for_text("9Quit")) << t.screen_text();
  const std::string row0 = "\u2190[2J\u2190]0;pwned\u2022\u2190P1$r\u2190\\X";
  const std::string row1 = "\u2190[31mred\u2190[0m\u00a2A";
  EXPECT_EQ(t.row_text(0).substr(0, row0.size()), row0);
  // The glyphs fill columns 0 to 21. A blank at 22 shows that the CR LF ended the row without
  // being drawn.
  EXPECT_EQ(t.cell(0, 22).text, " ");
  EXPECT_EQ(t.row_text(1).substr(0, row1.size()), row1);
  EXPECT_EQ(t.cell(1, 14).text, " ");
  // Had ESC[31m been obeyed, "red" in columns 5 to 7 would have a foreground colour of its own.
  for (int col = 0; col < 20; ++col) EXPECT_EQ(t.cell(1, col).fg, -1) << col;
  // The file's bytes never reached the terminal as controls.
  EXPECT_FALSE(contains(t.output(), "\x1b]0;pwned"));
  EXPECT_FALSE(contains(t.output(), "\x1bP1$r"));
  EXPECT_FALSE(contains(t.output(), "\x1b[31mred"));
  // Byte 9B alone is the 8-bit form of CSI. The cent sign shown for it travels as C2 A2 in UTF-8,
  // so the raw byte has no reason to appear.
  EXPECT_FALSE(contains(t.output(), "\x9b"));
}

TEST(Loading, AFileNameMadeOfEscapesShowsAsGlyphs) {
  TempDir dir;
  const std::string name = "\x1b[2J\x1b]0;t\x07n.txt";
  dir.write(name, "text\r\n");
  PtyTerminal t(open_file(dir, name));
  ASSERT_TRUE(t.wait_for_text("9Quit")) << t.screen_text();
  // The start message holds the status row until a key is pressed; Right brings up the buffer name
  // without editing the text.
  t.press(VTERM_KEY_RIGHT);
  ASSERT_TRUE(t.wait_for_row(23, " Buffer: \u2190[2J\u2190]0;t\u2022n.txt")) << t.screen_text();
  EXPECT_EQ(t.row_text(0).substr(0, 4), "text");
  EXPECT_FALSE(contains(t.output(), "\x1b]0;t"));
}

TEST(Loading, TheLargestFileLoads) {
  TempDir dir;
  dir.write("big.txt", text_of_size(65533));
  PtyTerminal t(open_file(dir, "big.txt"));
  ASSERT_TRUE(t.wait_for_row(0, "line 1 of a large file")) << t.screen_text();
  EXPECT_TRUE(t.wait_for_row(22, "line 23 of a large file")) << t.screen_text();
  EXPECT_TRUE(t.wait_for_text("9Quit"));
  EXPECT_FALSE(t.exited());
}

TEST(Loading, OneByteMoreIsRefused) {
  TempDir dir;
  dir.write("big.txt", text_of_size(65534));
  PtyTerminal t(open_file(dir, "big.txt"));
  expect_refused_with(t, " This file is too large to edit.  Maximum file size is 65535 bytes.");
}

TEST(Loading, AMissingFileGivesAnEmptyBuffer) {
  TempDir dir;
  PtyTerminal t(open_file(dir, "new.txt"));
  ASSERT_TRUE(t.wait_for_text("9Quit")) << t.screen_text();
  t.press(VTERM_KEY_RIGHT);
  ASSERT_TRUE(t.wait_for_row(23, " Buffer: new.txt")) << t.screen_text();
  EXPECT_FALSE(t.exited());
  // Opening a missing name must not create the file.
  EXPECT_FALSE(dir.exists("new.txt"));
  EXPECT_EQ(t.cursor(), std::make_pair(0, 0));
}

TEST(Loading, AMissingDirectoryIsAnInvalidName) {
  TempDir dir;
  PtyTerminal t(open_file(dir, "no-such-dir/new.txt"));
  expect_refused_with(t, " The filename given was invalid.");
}

// What the process waits in, as the kernel names it ("" when unknown).
std::string waiting_in(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string what;
  std::getline(in, what);
  return what;
}

// A pipe whose writer never writes nor closes holds the editor in its read
// before the first screen: a termination still ends it, as that signal.
TEST(Loading, AnEndingSignalEndsTheWaitForAPipe) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("p").c_str(), 0600), 0);
  // Opening a FIFO for both reading and writing does not block on Linux. It also keeps a write end
  // open, so the editor's read sees neither data nor end of file.
  int writer = open(dir.file("p").c_str(), O_RDWR | O_CLOEXEC);  // a writer that stays silent
  ASSERT_GE(writer, 0);
  PtyTerminal t(open_file(dir, "p"));
  // The signal must arrive while the editor is blocked in the read, so poll until the kernel
  // reports that. The predicate that is always false makes each wait a plain pause.
  for (int tries = 0; tries < 500 && waiting_in(t.pid()).find("pipe_read") == std::string::npos; ++tries) {
    t.wait_until([] { return false; }, 10);
  }
  ASSERT_NE(waiting_in(t.pid()).find("pipe_read"), std::string::npos) << waiting_in(t.pid());
  kill(t.pid(), SIGTERM);
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << "still waiting in " << waiting_in(t.pid());
  // Death by the signal itself is required; an exit code such as 143 would not pass.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // Closing the write end any earlier would give the editor an end of file and let it go on.
  close(writer);
}

// row0 and row1 are prefixes of the first two screen rows; an empty one matches any row.
struct PipeCase {
  const char* name;
  std::string command;  // run by sh in the pane; $PROGRAM is the editor
  std::string row0, row1;
};

class PipeInTmux : public ::testing::TestWithParam<PipeCase> {};

TEST_P(PipeInTmux, ShowsTheFirstScreenWithWhatThePipeGave) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxOptions options;
  options.dir = dir.path();
  // PROGRAM is set but not exported, so a case that starts another shell has to export it first.
  options.command = "PROGRAM='" + std::string(kovra_binary()) + "'; " + GetParam().command;
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("10Exit")) << tmux.capture();
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>& rows) {
    // The size check comes first because a capture may hold fewer than two rows.
    return rows.size() > 1 && starts_with(rows[0], GetParam().row0) &&
           starts_with(rows[1], GetParam().row1);
  })) << tmux.capture();
  EXPECT_FALSE(tmux.pane_dead());
}

// With no writer at all the editor must still reach its first screen, unlike the silent writer
// above. The bash commands stand in single quotes so that the inner shell expands $PROGRAM and
// makes the pipe.
INSTANTIATE_TEST_SUITE_P(
    Cases, PipeInTmux,
    ::testing::Values(
        PipeCase{"NamedPipeWithoutWriter", "mkfifo p; exec \"$PROGRAM\" p", "", ""},
        PipeCase{"ProcessSubstitution",
                 "export PROGRAM; exec bash -c "
                 "'exec \"$PROGRAM\" <(printf \"one\\r\\ntwo\\r\\n\")'",
                 "one", "two"},
        // A listing is a Linux text: one name per row.
        PipeCase{"ProcessSubstitutionOfLs",
                 "touch alpha beta; export PROGRAM; exec bash -c 'exec \"$PROGRAM\" <(ls)'",
                 "alpha", "beta"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
