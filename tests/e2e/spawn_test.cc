// "Spawn" through the real program: the shell gets the terminal as the
// user had it (cooked, echo on, the editor's modes off), the editor's
// environment and directory; after it ends the editor is exactly as
// before and takes its keys raw again. Signals meanwhile (Ctrl-C, a
// resize, a stop, a hang-up) go where the user expects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

constexpr int STATUS = 23;

// The first screen: the file and the key bar.
bool first_screen(PtyTerminal& t) {
  return wait_for_screen(t, {0, 0}, {{0, "first line"}, {1, "second line"}, {24, " 1Help 2Spawn"}});
}

// Editing goes on: a typed key lands at the cursor (raw mode: at once),
// and Exit writes it.
void type_and_exit(PtyTerminal& t, const TempDir& dir, const std::string& typed, const std::string& first_row) {
  t.type(typed);
  ASSERT_TRUE(t.wait_for_row(0, first_row)) << where(t);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("notes.txt").substr(0, 2), typed.substr(0, 1) + "f");
}

// Spawn, until the stand-in shell says it runs.
bool spawn_shell(PtyTerminal& t) {
  t.press_function(2);
  return t.wait_for_text("shell-ready");
}

// The file's first two rows and the status line: the editor's screen.
bool editor_screen(PtyTerminal& t) {
  return wait_for_screen(t, {-1, 0}, {{0, "first line"}, {1, "second line"}, {STATUS, " Buffer: notes.txt"}});
}

PtyOptions with_shell(const TempDir& dir, const std::string& body, Answers answers = Answers::EMULATOR) {
  dir.write("notes.txt", "first line\r\nsecond line\r\n");
  dir.write("shell.sh", "#!/bin/sh\n" + body);
  chmod(dir.file("shell.sh").c_str(), 0755);
  PtyOptions options = open_in(dir, {"notes.txt"}, answers);
  options.env.emplace_back("SHELL", dir.file("shell.sh"));
  options.env.emplace_back("KOVRA", "/W60");
  return options;
}

// Whether stty -a lists the mode as on (its name alone, not "-name").
bool mode_on(const std::string& stty, const std::string& mode) {
  for (const char* before : {" ", "\n"})
    for (const char* after : {" ", "\n"})
      if (contains("\n" + stty, before + mode + after)) return true;
  return false;
}

TEST(Spawn, TheShellGetsACookedTerminalAndTheEditorComesBack) {
  TempDir dir;
  PtyTerminal t(with_shell(dir,
                           "stty -a > modes.txt\n"
                           "printf '[%s]' \"$KOVRA\" > kovra.txt\n"
                           "pwd > pwd.txt\n"
                           "echo shell-ready\n"
                           "read line\n"
                           "echo \"$line\" > typed.txt\n",
                           Answers::KITTY));
  ASSERT_TRUE(first_screen(t)) << where(t);
  int editor_flags = t.kitty_flags();
  t.press(VTERM_KEY_DOWN);
  t.press(VTERM_KEY_RIGHT);
  ASSERT_TRUE(wait_for_screen(t, {1, 1}, {{STATUS, " Buffer: notes.txt"}})) << where(t);
  std::string screen = t.screen_text();
  ASSERT_TRUE(spawn_shell(t)) << where(t);
  EXPECT_TRUE(starts_with(t.row_text(0), "Loading COMMAND.COM ....")) << where(t);
  EXPECT_TRUE(starts_with(t.row_text(1), "Type EXIT to resume editing.")) << where(t);
  EXPECT_EQ(t.kitty_flags(), 0) << "the keyboard flags are popped";
  // A line typed is echoed and edited by the terminal, as in any shell.
  t.type("helo");
  t.send("\x7f");
  t.type("lo\r");
  // The editor's screen exactly as it was, the cursor where it was.
  ASSERT_TRUE(wait_for_screen(t, {1, 1}, {{0, "first line"}, {STATUS, " Buffer: notes.txt"}})) << where(t);
  EXPECT_EQ(t.screen_text(), screen);
  EXPECT_TRUE(contains(t.output(), "helo")) << "the terminal echoed the typing";
  EXPECT_EQ(dir.read("typed.txt"), "hello\n");
  std::string modes = dir.read("modes.txt");
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost", "ixon"})
    EXPECT_TRUE(mode_on(modes, mode)) << mode << "\n" << modes;
  EXPECT_EQ(dir.read("kovra.txt").find_first_not_of("[ ]"), std::string::npos) << dir.read("kovra.txt");
  EXPECT_EQ(dir.read("pwd.txt"), dir.path() + "\n");
  // Raw again, with the editor's modes: a key acts at once, where it was.
  EXPECT_EQ(t.kitty_flags(), editor_flags);
  t.type("x");
  ASSERT_TRUE(t.wait_for_row(1, "sxecond line")) << where(t);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("notes.txt"), "first line\r\nsxecond line\r\n");
}

// An interactive shell takes the terminal for its own process group; the
// editor takes it back afterwards rather than stopping in the background,
// also after a shell that died without giving it back.
struct ShellEnd {
  const char* name;
  const char* command;
};

class InteractiveShell : public testing::TestWithParam<ShellEnd> {};

TEST_P(InteractiveShell, RunsCommandsAndComesBack) {
  TempDir dir;
  dir.write("notes.txt", "first line\r\nsecond line\r\n");
  PtyOptions options = open_in(dir, {"notes.txt"});
  options.env.emplace_back("SHELL", "/bin/sh");
  options.env.emplace_back("PS1", "spawned$ ");
  options.env.emplace_back("ENV", "");
  PtyTerminal t(options);
  ASSERT_TRUE(first_screen(t)) << where(t);
  t.press_function(2);
  ASSERT_TRUE(t.wait_for_text("spawned$ ")) << where(t);
  t.type("ls; cd /; stty -a > \"$OLDPWD/modes.txt\"\r");
  ASSERT_TRUE(t.wait_for_text("notes.txt")) << where(t);
  t.type(std::string(GetParam().command) + "\r");
  ASSERT_TRUE(editor_screen(t)) << where(t);
  EXPECT_TRUE(mode_on(dir.read("modes.txt"), "icanon"));
  EXPECT_TRUE(mode_on(dir.read("modes.txt"), "echo"));
  // Still the editor's own directory: the file it writes is the one it read.
  type_and_exit(t, dir, "x", "xfirst line");
}

INSTANTIATE_TEST_SUITE_P(Spawn, InteractiveShell,
                         testing::Values(ShellEnd{"Exit", "exit"}, ShellEnd{"Killed", "kill -KILL $$"}),
                         [](const testing::TestParamInfo<ShellEnd>& info) { return std::string(info.param.name); });

// Ctrl-C in the shell ends what runs there, not the editor.
TEST(Spawn, CtrlCInTheShellLeavesTheEditorRunning) {
  TempDir dir;
  PtyTerminal t(with_shell(dir, "echo shell-ready\nexec /bin/sleep 60\n"));
  ASSERT_TRUE(first_screen(t)) << where(t);
  ASSERT_TRUE(spawn_shell(t)) << where(t);
  t.send("\x03");
  ASSERT_TRUE(editor_screen(t)) << where(t);
  // Ctrl-\ is a key again (the character 1Ch), not a quit.
  type_and_exit(t, dir, "\x1c", "\u221Ffirst line");
}

TEST(Spawn, AMissingCommandProcessorIsReported) {
  TempDir dir;
  PtyOptions options = with_shell(dir, "");
  options.env.emplace_back("COMSPEC", dir.file("no-such-shell"));
  PtyTerminal t(options);
  ASSERT_TRUE(first_screen(t)) << where(t);
  t.press_function(2);
  ASSERT_TRUE(wait_for_screen(t, {-1, 0}, {{0, "first line"}, {1, "second line"}, {STATUS, " Unable to load COMMAND.COM."}}))
      << where(t);
  type_and_exit(t, dir, "x", "xfirst line");
}

// A resize while the shell runs reaches the shell, and the editor lays
// itself out at the new size when it comes back.
TEST(Spawn, TheEditorTakesTheSizeTheTerminalHasAfterwards) {
  TempDir dir;
  PtyTerminal t(with_shell(dir, "echo shell-ready\nread line\nstty size > size.txt\n"));
  ASSERT_TRUE(first_screen(t)) << where(t);
  ASSERT_TRUE(spawn_shell(t)) << where(t);
  t.resize(30, 100);
  t.type("\r");
  ASSERT_TRUE(wait_for_screen(t, {-1, 0}, {{0, "first line"}, {28, " Buffer: notes.txt"}, {29, " 1Help 2Spawn"}}))
      << where(t);
  EXPECT_EQ(dir.read("size.txt"), "30 100\n");
  type_and_exit(t, dir, "x", "xfirst line");
}

// A hang-up while the shell runs still keeps the edits.
TEST(Spawn, AHangUpMeanwhileKeepsTheEdits) {
  TempDir dir;
  PtyTerminal t(with_shell(dir, "echo shell-ready\nexec /bin/sleep 60\n"));
  ASSERT_TRUE(first_screen(t)) << where(t);
  t.type("new ");
  ASSERT_TRUE(t.wait_for_row(0, "new first line")) << where(t);
  ASSERT_TRUE(spawn_shell(t)) << where(t);
  t.hang_up();
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status));
  EXPECT_EQ(dir.read("notes.txt.save"), "new first line\r\nsecond line\r\n");
  EXPECT_EQ(dir.read("notes.txt"), "first line\r\nsecond line\r\n");
}

// The state letter of a process (R, S, T, ...), from /proc.
char process_state(pid_t pid) {
  std::string stat = run_command({"cat", "/proc/" + std::to_string(pid) + "/stat"});
  size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// A shell that is stopped stops the editor with it, as one job; continued,
// both go on, and the editor comes back when the shell ends.
TEST(Spawn, AStoppedShellStopsTheEditorWithIt) {
  TempDir dir;
  PtyTerminal t(with_shell(dir, "echo shell-ready\nkill -STOP $$\necho continued > continued.txt\n"));
  ASSERT_TRUE(first_screen(t)) << where(t);
  ASSERT_TRUE(spawn_shell(t)) << where(t);
  ASSERT_TRUE(t.wait_until([&t] { return process_state(t.pid()) == 'T'; })) << "the editor stops";
  kill(t.pid(), SIGCONT);
  ASSERT_TRUE(editor_screen(t)) << where(t);
  EXPECT_EQ(dir.read("continued.txt"), "continued\n");
  type_and_exit(t, dir, "x", "xfirst line");
}

}  // namespace
