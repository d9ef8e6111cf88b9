// "Print" through the real program, with a stand-in for the system's
// spooler on PATH that keeps what it is given: the bytes exactly, the
// spooler's own output kept off the screen, and the failures a user meets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

constexpr int STATUS = 23;
const char NOT_READY[] = " Printer not ready or out of paper.";

// A directory bin/ in dir holding `lpr` with this body; the program's
// PATH starts there.
PtyOptions with_spooler(const TempDir& dir, const std::string& body, std::vector<std::string> args) {
  mkdir(dir.file("bin").c_str(), 0755);
  dir.write("bin/lpr", "#!/bin/sh\n" + body);
  chmod(dir.file("bin/lpr").c_str(), 0755);
  PtyOptions options = open_in(dir, std::move(args));
  // Only the stand-in: never a real spooler of the machine.
  options.env.emplace_back("PATH", dir.file("bin"));
  options.env.emplace_back("OUT", dir.file("printed"));
  return options;
}

// Steps to the key set with Print, selects from the cursor down, prints.
void print_lines(PtyTerminal& t, int lines) {
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.press_function(1, VTERM_MOD_ALT);
  t.press_function(1, VTERM_MOD_ALT);
  ASSERT_TRUE(t.wait_for_text("4Print")) << where(t);
  t.press_function(1);
  ASSERT_TRUE(t.wait_for_row(STATUS, " Selection started.")) << where(t);
  for (int i = 0; i < lines; ++i) t.press(VTERM_KEY_DOWN);
  // The selection drawn (the first row highlighted), so the status line
  // seen next is the one Print leaves.
  ASSERT_TRUE(t.wait_until([&t, lines] {
    return t.cell(0, 0).reverse && t.cursor().first == lines && starts_with(t.row_text(STATUS), " Buffer: ");
  })) << where(t);
  t.press_function(4);
}

// Print is done: the status line is back and the selection's highlight
// gone (the first row was selected).
bool printed(PtyTerminal& t) {
  return t.wait_until([&t] { return starts_with(t.row_text(STATUS), " Buffer: ") && !t.cell(0, 0).reverse; });
}

// Back to the key set with Quit, which ends the program on an unmodified
// buffer.
void quit(PtyTerminal& t) {
  t.press_function(1, VTERM_MOD_ALT);
  t.press_function(9);
  expect_exit_code_0(t);
}

// Each kind of file: a DOS file's bytes as they are, a Linux file's lines
// with LF as the file holds them; the CR that ends the job stays a CR.
struct PrintedFile {
  const char* name;
  const char* file_name;
  std::string text;
  std::string printed;
};

class PrintBytes : public testing::TestWithParam<PrintedFile> {};

TEST_P(PrintBytes, ReachTheSpoolerExactly) {
  const PrintedFile& c = GetParam();
  TempDir dir;
  dir.write(c.file_name, c.text);
  PtyTerminal t(with_spooler(dir, "/bin/cat > \"$OUT\"\necho spooler-noise\necho spooler-noise >&2\n", {c.file_name}));
  print_lines(t, 2);
  ASSERT_TRUE(printed(t)) << where(t);
  EXPECT_EQ(dir.read("printed"), c.printed);
  EXPECT_FALSE(contains(t.screen_text(), "spooler-noise")) << "the spooler's output is kept off the screen";
  quit(t);
}

INSTANTIATE_TEST_SUITE_P(Files, PrintBytes,
                         testing::Values(PrintedFile{"Dos", "dos.txt", "one\r\ntwo\r\nthree\r\n", "one\r\ntwo\r\n\r"},
                                         PrintedFile{"Linux", "notes", "alpha\nbeta\ngamma\n", "alpha\nbeta\n\r"}),
                         [](const testing::TestParamInfo<PrintedFile>& info) { return std::string(info.param.name); });

// The editor waits for the spooler, and says so meanwhile.
TEST(Print, SaysPrintingWhileTheSpoolerWorks) {
  TempDir dir;
  dir.write("dos.txt", "one\r\ntwo\r\n");
  PtyTerminal t(with_spooler(dir, "/bin/cat > \"$OUT\"\nwhile [ ! -e \"$OUT.go\" ]; do /bin/sleep 0.02; done\n", {"dos.txt"}));
  print_lines(t, 1);
  ASSERT_TRUE(t.wait_for_row(STATUS, " Printing ...")) << where(t);
  dir.write("printed.go", "");
  ASSERT_TRUE(printed(t)) << where(t);
  EXPECT_EQ(dir.read("printed"), "one\r\n\r");
  quit(t);
}

struct FailingSpooler {
  const char* name;
  const char* body;
  unsigned mode;  // of bin/lpr; 0: there is none
};

class PrintFails : public testing::TestWithParam<FailingSpooler> {};

TEST_P(PrintFails, WithThePrinterMessage) {
  TempDir dir;
  dir.write("dos.txt", "one\r\ntwo\r\n");
  PtyOptions options = with_spooler(dir, GetParam().body, {"dos.txt"});
  if (GetParam().mode == 0)
    unlink(dir.file("bin/lpr").c_str());
  else
    chmod(dir.file("bin/lpr").c_str(), GetParam().mode);
  PtyTerminal t(options);
  print_lines(t, 1);
  // Select mode ends: the highlight goes with the message.
  ASSERT_TRUE(t.wait_until([&t] { return starts_with(t.row_text(STATUS), NOT_READY) && !t.cell(0, 0).reverse; }))
      << where(t);
  // The editor goes on.
  t.type("x");
  ASSERT_TRUE(t.wait_for_row(1, "xtwo")) << where(t);
  t.press_function(1, VTERM_MOD_ALT);
  exit_and_wait(t);
  EXPECT_EQ(dir.read("dos.txt"), "one\r\nxtwo\r\n");
}

INSTANTIATE_TEST_SUITE_P(Spoolers, PrintFails,
                         testing::Values(FailingSpooler{"NoneOnPath", "", 0},
                                         FailingSpooler{"NotExecutable", "/bin/cat > /dev/null\n", 0644},
                                         FailingSpooler{"EndingWithAFailure", "/bin/cat > /dev/null\nexit 1\n", 0755}),
                         [](const testing::TestParamInfo<FailingSpooler>& info) { return std::string(info.param.name); });

// A spooler that never ends is given up after a while, and not left
// behind as a zombie.
TEST(Print, ASpoolerThatNeverEndsIsGivenUp) {
  TempDir dir;
  dir.write("dos.txt", "one\r\ntwo\r\n");
  PtyTerminal t(with_spooler(dir, "echo $$ > \"$OUT.pid\"\nexec /bin/sleep 60\n", {"dos.txt"}));
  print_lines(t, 1);
  ASSERT_TRUE(t.wait_for_row(STATUS, NOT_READY, 20000)) << where(t);
  pid_t pid = static_cast<pid_t>(std::stol(dir.read("printed.pid")));
  EXPECT_EQ(kill(pid, 0), -1) << "the spooler was reaped";
  EXPECT_EQ(errno, ESRCH);
  quit(t);
}

}  // namespace
