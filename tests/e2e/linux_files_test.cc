// The editor as a new user on Linux meets it, through the real program in
// a pseudo-terminal: LF files read as lines and written back with LF, a
// shell script typed with it runs, DOS files stay byte for byte, a file
// changed by another program is not silently written over, a resize keeps
// the message, and quick pastes each arrive once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

constexpr int STATUS = 23;
const char CHANGED[] = " File was changed on disk since it was read, save anyway (Y or N)?";

TEST(LinuxFiles, AnLfFileShowsOneLinePerRowAndKeepsLf) {
  TempDir dir;
  const std::string services =
      "# Network services\n"
      "ftp\t\t21/tcp\n"
      "ssh\t\t22/tcp\t\t\t\t# SSH Remote Login Protocol\n"
      "\n"
      "http\t\t80/tcp\t\twww\n";
  dir.write("services", services);
  PtyTerminal t(open_in(dir, {"services"}));
  ASSERT_TRUE(wait_for_screen(t, {0, 0},
                              {{0, "# Network services "},
                               {1, "ftp             21/tcp "},
                               {2, "ssh             22/tcp                          # SSH"},
                               {3, "    "},
                               {4, "http            80/tcp          www "},
                               {5, "[End of file]"}}))
      << where(t);
  EXPECT_FALSE(contains(t.screen_text(), "\u25D9")) << "no LF shown as a picture";
  // An edit and a new line, then Exit: LF everywhere.
  t.press(VTERM_KEY_DOWN);
  t.press(VTERM_KEY_END);
  t.type("\r# file transfer");
  ASSERT_TRUE(t.wait_for_row(2, "# file transfer")) << where(t);
  exit_and_wait(t);
  std::string edited = services;
  edited.insert(edited.find("ssh"), "# file transfer\n");
  EXPECT_EQ(dir.read("services"), edited);
}

TEST(LinuxFiles, AShellScriptTypedWithTheEditorRuns) {
  TempDir dir;
  PtyTerminal t(open_in(dir, {"hello.sh"}));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  t.type("#!/bin/sh\recho hello\recho world\r");
  ASSERT_TRUE(t.wait_for_row(2, "echo world")) << where(t);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("hello.sh"), "#!/bin/sh\necho hello\necho world\n");
  int status = -1;
  EXPECT_EQ(run_command({"sh", dir.file("hello.sh")}, &status), "hello\nworld\n");
  EXPECT_EQ(status, 0);
  ASSERT_EQ(chmod(dir.file("hello.sh").c_str(), 0755), 0);
  EXPECT_EQ(run_command({dir.file("hello.sh")}, &status), "hello\nworld\n") << "no bad interpreter";
}

TEST(LinuxFiles, WithDANewFileGetsCrLf) {
  TempDir dir;
  PtyTerminal t(open_in(dir, {"/D", "dos.txt"}));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  t.type("one\rtwo");
  ASSERT_TRUE(t.wait_for_row(1, "two")) << where(t);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("dos.txt"), "one\r\ntwo");
}

// A file with any CR in it is written back exactly as it came, edited or not.
TEST(LinuxFiles, DosAndMixedFilesComeBackByteForByte) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"dos.txt", "one\r\ntwo\r\n\x1A"},
      {"mixed.txt", "one\r\ntwo\nthree\rfour\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(c.name, c.text);
    PtyTerminal t(open_in(dir, {c.name}));
    ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
    t.type("x");
    ASSERT_TRUE(t.wait_for_row(0, "xone")) << where(t);
    t.press(VTERM_KEY_BACKSPACE);
    ASSERT_TRUE(t.wait_for_row(0, "one ")) << where(t);
    t.press_function(10);  // not modified: save anyway
    ASSERT_TRUE(t.wait_for_text("save anyway")) << where(t);
    t.type("y");
    int status = -1;
    ASSERT_TRUE(t.wait_for_exit(&status)) << where(t);
    std::string expected = c.text;
    if (expected.back() == '\x1A') expected.pop_back();  // the end mark is no text
    EXPECT_EQ(dir.read(c.name), expected);
  }
}

TEST(LinuxFiles, AFileChangedOnDiskIsNotWrittenOverWithoutAQuestion) {
  TempDir dir;
  dir.write("notes.txt", "mine\n");
  PtyTerminal t(open_in(dir, {"notes.txt"}));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  t.type("x");
  ASSERT_TRUE(t.wait_for_row(0, "xmine")) << where(t);
  dir.write("notes.txt", "another program's text\n");
  t.press_function(10);
  ASSERT_TRUE(t.wait_for_row(STATUS, CHANGED)) << where(t);
  EXPECT_EQ(t.cursor(), std::make_pair(STATUS, 66));
  t.type("n");
  ASSERT_TRUE(t.wait_for_row(STATUS, " Buffer: notes.txt")) << where(t);
  EXPECT_FALSE(t.exited());
  EXPECT_EQ(dir.read("notes.txt"), "another program's text\n");
  t.press_function(10);
  ASSERT_TRUE(t.wait_for_row(STATUS, CHANGED)) << where(t);
  t.type("y");
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << where(t);
  EXPECT_EQ(dir.read("notes.txt"), "xmine\n");
}

TEST(LinuxFiles, AResizeKeepsTheMessageUntilTheNextKey) {
  TempDir dir;
  dir.write("notes.txt", "text\n");
  PtyTerminal t(open_in(dir, {"notes.txt"}));
  ASSERT_TRUE(t.wait_for_row(STATUS, " Press Alt-F1 for other editing functions.")) << where(t);
  t.resize(30, 100);
  ASSERT_TRUE(t.wait_for_row(29, " 1Help")) << where(t);
  EXPECT_TRUE(t.wait_for_row(28, " Press Alt-F1 for other editing functions.")) << where(t);
  t.press(VTERM_KEY_RIGHT);
  EXPECT_TRUE(t.wait_for_row(28, " Buffer: notes.txt")) << where(t);
}

// Two pastes right after typed keys, in one burst: each text once, in order.
TEST(LinuxFiles, TwoQuickPastesBothArriveOnce) {
  TempDir dir;
  dir.write("notes.txt", "\n");
  PtyTerminal t(open_in(dir, {"notes.txt"}));
  ASSERT_TRUE(t.wait_for_text("Press Alt-F1")) << where(t);
  t.send("ab\x1b[200~first \x1b[201~\x1b[200~second\x1b[201~c");
  ASSERT_TRUE(t.wait_for_row(0, "abfirst secondc ")) << where(t);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("notes.txt"), "abfirst secondc\n");
}

// A name made to set the terminal's title: the rescue report after a
// hang-up names it escaped, so the title stays as it was.
TEST(LinuxFiles, ANameNeverSpeaksToTheTerminal) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string name = "n\x1b]2;owned\x07.txt";
  dir.write(name, "old\n");
  TmuxOptions options;
  options.dir = dir.path();
  options.command = std::string("sh -c 'echo $$ > kovra.pid; exec \"$0\" \"$1\"' '") + kovra_binary() +
                    "' \"$(printf 'n\\033]2;owned\\007.txt')\"; echo $? > status.txt; exec sleep 600";
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("10Exit")) << tmux.capture();
  const std::string title = tmux.display("#{pane_title}");
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("xold")) << tmux.capture();
  pid_t pid = static_cast<pid_t>(std::atoi(dir.read("kovra.pid").c_str()));
  ASSERT_GT(pid, 0);
  kill(pid, SIGHUP);
  ASSERT_TRUE(tmux.wait_for_text("unsaved edits written to")) << tmux.capture();
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>&) { return dir.exists("status.txt"); }));
  EXPECT_EQ(dir.read(name + ".save"), "xold\n");
  EXPECT_TRUE(contains(tmux.capture(), "n\\033]2;owned\\007.txt")) << tmux.capture();
  EXPECT_EQ(tmux.display("#{pane_title}"), title);
  EXPECT_NE(tmux.display("#{pane_title}").find("owned"), 0u);
}

}  // namespace
