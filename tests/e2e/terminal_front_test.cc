// The real program meeting its terminal: a resize re-lays the screen (and
// a size too small shows a notice while keys wait), bracketed paste is
// one block of text, hang-up and termination keep the edits in NAME.save
// and give the terminal back, a stop and a continue give it back and take
// it again, and a kitty terminal's lone Alt steps the key sets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const char SET_0_BAR[] = " 1Select 2Cut 3Paste 4Find 5Del W";
const char SET_1_BAR[] = " 1Select 2Width 3Fill 4Print 5Match";
const char SET_2_BAR[] = " 1Help 2Spawn 3Buffer 4Include 5Rename";

std::string forty_lines() {
  std::string text;
  for (int n = 1; n <= 40; ++n) {
    char line[16];
    snprintf(line, sizeof line, "line %02d\r\n", n);
    text += line;
  }
  return text;
}

// ---- Resize -------------------------------------------------------------------

TEST(Resize, GrowingMovesTheStatusRowAndKeyBarToTheNewBottom) {
  TempDir dir;
  dir.write("lines.txt", forty_lines());
  PtyTerminal t(open_in(dir, {"lines.txt"}));
  ASSERT_TRUE(t.wait_for_row(24, SET_2_BAR)) << where(t);
  for (int i = 0; i < 5; ++i) t.press(VTERM_KEY_DOWN);
  ASSERT_TRUE(t.wait_until([&] { return t.cursor() == std::make_pair(5, 0); })) << where(t);

  t.resize(35, 100);
  // Window rows where the bar was; the indicators follow the width.
  ASSERT_TRUE(wait_for_screen(t, {5, 0},
                              {{0, "line 01 "},
                               {24, "line 25 "},
                               {32, "line 33 "},
                               {33, " Buffer: lines.txt" + std::string(61, ' ') + "Forward"},
                               {34, SET_2_BAR}}))
      << where(t);
  EXPECT_TRUE(t.cell(33, 99).reverse);
  // Editing goes on in the new layout.
  t.press(VTERM_KEY_PAGEDOWN);  // 32 - 5 = 27 lines
  ASSERT_TRUE(wait_for_screen(t, {32, 0}, {{0, "line 01 "}, {32, "line 33 "}})) << where(t);
}

TEST(Resize, ShrinkingKeepsTheCursorsLineOnTheScreen) {
  TempDir dir;
  dir.write("lines.txt", forty_lines());
  PtyTerminal t(open_in(dir, {"lines.txt"}));
  ASSERT_TRUE(t.wait_for_row(24, SET_2_BAR)) << where(t);
  for (int i = 0; i < 22; ++i) t.press(VTERM_KEY_DOWN);  // line 23, on the last row
  ASSERT_TRUE(t.wait_until([&] { return t.cursor() == std::make_pair(22, 0); })) << where(t);

  t.resize(24, 80);
  int row = -1;
  ASSERT_TRUE(t.wait_until([&] {
    row = t.cursor().first;
    return row >= 0 && row <= 21 &&
           screen_shows(t, {row, 0},
                        {{row, "line 23 "}, {22, " Buffer: lines.txt"}, {23, SET_2_BAR}});
  })) << where(t);
  t.type("+");
  EXPECT_TRUE(t.wait_for_row(row, "+line 23 ")) << where(t);
}

struct SmallSize {
  const char* name;
  int rows, columns;
};

// The notice, as much of it as the first row holds.
std::string notice_row(int columns) {
  std::string notice = " The screen is too small";
  notice.resize(static_cast<size_t>(columns) < notice.size() ? static_cast<size_t>(columns)
                                                             : notice.size());
  return notice;
}

class TooSmall : public ::testing::TestWithParam<SmallSize> {};

TEST_P(TooSmall, ShowsANoticeAndKeepsTheKeysForLater) {
  TempDir dir;
  dir.write("lines.txt", forty_lines());
  PtyTerminal t(open_in(dir, {"lines.txt"}));
  ASSERT_TRUE(t.wait_for_row(24, SET_2_BAR)) << where(t);
  t.resize(GetParam().rows, GetParam().columns);
  ASSERT_TRUE(t.wait_for_row(0, notice_row(GetParam().columns))) << where(t);
  EXPECT_FALSE(contains(t.screen_text(), "line 0")) << where(t);
  t.type("abc");
  t.press(VTERM_KEY_DOWN);
  t.resize(25, 80);
  ASSERT_TRUE(wait_for_screen(
      t, {1, 3},
      {{0, "abcline 01 "}, {1, "line 02 "}, {23, " Buffer: lines.txt"}, {24, SET_2_BAR}}))
      << where(t);
  EXPECT_FALSE(t.exited());
}

// At 1 x 1 the notice is one blank: there the point is to survive and
// keep the keys.
const SmallSize SMALL_SIZES[] = {
    {"FewerRows", 20, 80},
    {"FewerColumns", 25, 60},
    {"Tiny", 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmall, ::testing::ValuesIn(SMALL_SIZES),
                         [](const auto& info) { return std::string(info.param.name); });

// A question on the status row survives a resize, and its answer typed
// while the screen is too small is taken once it is large again.
TEST(Resize, AQuestionStaysAndItsAnswerWaits) {
  TempDir dir;
  dir.write("notes.txt", "old text\r\n");
  PtyTerminal t(open_in(dir, {"-b", "notes.txt"}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.press_function(10);
  const std::string question = " File has NOT been modified, save anyway (Y or N)?";
  ASSERT_TRUE(wait_for_screen(t, {23, 50}, {{23, question}})) << where(t);
  t.resize(30, 80);
  ASSERT_TRUE(wait_for_screen(t, {28, 50}, {{0, "old text"}, {28, question}})) << where(t);
  t.resize(20, 80);
  ASSERT_TRUE(t.wait_for_row(0, notice_row(80))) << where(t);
  t.type("y");
  t.resize(25, 80);
  expect_exit_code_0(t);
  EXPECT_EQ(dir.read("notes.txt"), "old text\r\n");
  EXPECT_EQ(dir.read("notes.BAK"), "old text\r\n");  // Y: written
}

// "Rows" (F10 of set 1) asks the terminal for 40, 50 and again 25 rows.
// Here the test is the terminal: it follows each request it sees, or,
// once, does not.
TEST(Rows, ATerminalThatFollowsGetsEachSizeInTurn) {
  TempDir dir;
  dir.write("lines.txt", forty_lines());
  PtyTerminal t(open_in(dir, {"lines.txt"}));
  ASSERT_TRUE(t.wait_for_row(24, SET_2_BAR)) << where(t);
  t.press_function(1, VTERM_MOD_ALT);
  t.press_function(1, VTERM_MOD_ALT);
  ASSERT_TRUE(t.wait_for_row(24, SET_1_BAR)) << where(t);
  const int sizes[] = {40, 50, 25};
  for (int rows : sizes) {
    size_t seen = t.output().size();
    const std::string request = "\x1b[8;" + std::to_string(rows) + ";80t";
    t.press_function(10);
    ASSERT_TRUE(t.wait_until([&] { return t.output().find(request, seen) != std::string::npos; }))
        << "no request for " << rows << " rows";
    t.resize(rows, 80);
    // The last text row shows its line, or the 40 lines end above it.
    RowStart last = rows - 3 < 40 ? RowStart{rows - 3, "line " + std::to_string(rows - 2) + " "}
                                  : RowStart{40, "[End of file]"};
    ASSERT_TRUE(wait_for_screen(
        t, {0, 0},
        {{0, "line 01 "}, last, {rows - 2, " Buffer: lines.txt"}, {rows - 1, SET_1_BAR}}))
        << rows << " rows\n"
        << where(t);
  }
  // A terminal that does not follow: the message, and the size stays.
  t.press_function(10);
  ASSERT_TRUE(t.wait_for_row(23, " You must have an EGA or VGA to use this function.")) << where(t);
  EXPECT_TRUE(starts_with(t.row_text(24), SET_1_BAR)) << where(t);
  EXPECT_TRUE(starts_with(t.row_text(22), "line 23 ")) << where(t);
}

// ---- Bracketed paste ------------------------------------------------------------

// Three lines past the wrap width (two past the window's edge), ended in
// the three ways, with a Unicode letter CP437 has (e acute, 82h), one it
// lacks (the euro sign) and an F10 sequence that is only text.
TEST(Paste, InsertsOneUnwrappedBlockWithCrLf) {
  TempDir dir;
  dir.write("paste.txt", "END\r\n");
  PtyTerminal t(open_in(dir, {"/W20", "paste.txt"}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  std::string one, two, three;
  for (int i = 0; i < 12; ++i) {
    one += "alpha " + std::to_string(i) + " ";
    two += "caf\u00e9 " + std::to_string(i) + " ";
    three += "w" + std::to_string(i) + " ";
  }
  t.send("\x1b[200~" + one + "\r" + two + " \u20ac\n" + three + "\x1b[21~\r\n" + "\x1b[201~");
  t.type("X");
  // As after Paste, the cursor's line stands on row 2 at least.
  ASSERT_TRUE(wait_for_screen(
      t, {2, 1}, {{0, "caf\u00e9 0 caf\u00e9 1 "}, {1, three + "\u2190[21~ "}, {2, "XEND "}}))
      << where(t);
  t.press(VTERM_KEY_PAGEUP, VTERM_MOD_CTRL);
  ASSERT_TRUE(wait_for_screen(t, {0, 0}, {{0, one.substr(0, 60)}, {1, "caf\u00e9 0 caf\u00e9 1 "}}))
      << where(t);
  t.press_function(10);
  expect_exit_code_0(t);
  std::string two_cp437;
  for (int i = 0; i < 12; ++i) two_cp437 += "caf\x82 " + std::to_string(i) + " ";
  EXPECT_EQ(dir.read("paste.txt"),
            one + "\r\n" + two_cp437 + " ?\r\n" + three + "\x1b[21~\r\nXEND\r\n");
}

TEST(Paste, WhatDoesNotFitChangesNothing) {
  TempDir dir;
  std::string big(65000, 'x');
  dir.write("big.txt", big);
  PtyTerminal t(open_in(dir, {"big.txt"}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.send("\x1b[200~" + std::string(600, 'p') + "\x1b[201~");
  ASSERT_TRUE(wait_for_screen(
      t, {0, 0}, {{0, "xxxxxxxx"}, {23, " The file is too large to insert this text."}}))
      << where(t);
  t.press_function(9);  // unmodified: Quit ends at once
  expect_exit_code_0(t);
  EXPECT_EQ(dir.read("big.txt"), big);
}

// ---- Hang-up and termination ------------------------------------------------------

struct EndSignalCase {
  const char* name;
  int sig;
  bool save_exists;  // notes.txt.save is there already
};

class EndSignal : public ::testing::TestWithParam<EndSignalCase> {};

TEST_P(EndSignal, WritesTheEditsBesideTheFileAndLeavesItAlone) {
  const EndSignalCase& c = GetParam();
  TempDir dir;
  dir.write("notes.txt", "old text\r\n");
  if (c.save_exists) dir.write("notes.txt.save", "an earlier rescue\r\n");
  PtyTerminal t(open_in(dir, {"notes.txt"}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.type("new ");
  ASSERT_TRUE(t.wait_for_row(0, "new old text")) << where(t);
  kill(t.pid(), c.sig);
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << where(t);
  const std::string rescue = c.save_exists ? "notes.txt.save.1" : "notes.txt.save";
  EXPECT_EQ(dir.read(rescue), "new old text\r\n");
  EXPECT_EQ(file_mode(dir.file(rescue)), 0600u);
  EXPECT_EQ(dir.read("notes.txt"), "old text\r\n");
  if (c.save_exists) {
    EXPECT_EQ(dir.read("notes.txt.save"), "an earlier rescue\r\n");
    EXPECT_FALSE(dir.exists("notes.txt.save.2"));
  }
  EXPECT_TRUE(contains(t.output(), rescue)) << t.output();
  EXPECT_EQ(t.kitty_flags(), 0);
}

TEST(EndSignals, AnUnmodifiedBufferLeavesNoRescueFile) {
  TempDir dir;
  dir.write("notes.txt", "old text\r\n");
  PtyTerminal t(open_in(dir, {"notes.txt"}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  kill(t.pid(), SIGHUP);
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << where(t);
  EXPECT_FALSE(dir.exists("notes.txt.save"));
  EXPECT_EQ(dir.read("notes.txt"), "old text\r\n");
}

const EndSignalCase END_SIGNALS[] = {
    {"Hangup", SIGHUP, false},
    {"Terminate", SIGTERM, false},
    {"HangupWithASaveThere", SIGHUP, true},
    {"TerminateWithASaveThere", SIGTERM, true},
    {"UserSignal", SIGUSR1, false},
};

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, ::testing::ValuesIn(END_SIGNALS),
                         [](const auto& info) { return std::string(info.param.name); });

// The terminal window closed: the same rescue as for a hang-up signal.
TEST(EndSignals, ClosingTheTerminalKeepsTheEdits) {
  TempDir dir;
  dir.write("notes.txt", "old text\r\n");
  PtyTerminal t(open_in(dir, {"notes.txt"}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.type("new ");
  ASSERT_TRUE(t.wait_for_row(0, "new old text")) << where(t);
  t.hang_up();
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status));
  EXPECT_EQ(dir.read("notes.txt.save"), "new old text\r\n");
  EXPECT_EQ(dir.read("notes.txt"), "old text\r\n");
}

// A signal while the editor waits for an answer to a question.
TEST(EndSignals, DuringTheQuitQuestionTheEditsAreKept) {
  TempDir dir;
  dir.write("notes.txt", "old text\r\n");
  PtyTerminal t(open_in(dir, {"notes.txt"}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.type("new ");
  ASSERT_TRUE(t.wait_for_row(0, "new old text")) << where(t);
  t.press_function(9);
  ASSERT_TRUE(t.wait_for_row(23, " File changes will not be saved, continue quitting (Y or N)?"))
      << where(t);
  kill(t.pid(), SIGTERM);
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << where(t);
  EXPECT_EQ(dir.read("notes.txt.save"), "new old text\r\n");
  EXPECT_EQ(dir.read("notes.txt"), "old text\r\n");
}

// In a real terminal (tmux): the modes after the signal are those before.
// The editor's pid is written by the shell that then becomes it.
std::string pane_command(const std::string& before, const std::string& after) {
  return before + " sh -c 'echo $$ > kovra.pid; exec \"$0\" notes.txt' '" + kovra_binary() +
         "' 2> err.txt; " + after;
}

pid_t pid_in(const TempDir& dir) {
  std::string text = dir.read("kovra.pid");
  return text.empty() ? -1 : static_cast<pid_t>(atoi(text.c_str()));
}

class EndSignalInTmux : public ::testing::TestWithParam<int> {};

TEST_P(EndSignalInTmux, GivesTheTerminalBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("notes.txt", "first line\r\n");
  TmuxOptions options;
  options.dir = dir.path();
  options.command = pane_command("stty -a > before.txt;",
                                 "stty -a > after.tmp; mv after.tmp after.txt; exec sleep 600");
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("10Exit")) << tmux.capture();
  tmux.send_text("new ");
  ASSERT_TRUE(tmux.wait_for_text("new first line")) << tmux.capture();
  pid_t pid = pid_in(dir);
  ASSERT_GT(pid, 0);
  kill(pid, GetParam());
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>&) {
    return dir.exists("after.txt");
  })) << tmux.capture();
  EXPECT_EQ(dir.read("notes.txt.save"), "new first line\r\n");
  EXPECT_EQ(dir.read("notes.txt"), "first line\r\n");
  EXPECT_TRUE(contains(dir.read("err.txt"), "notes.txt.save")) << dir.read("err.txt");
  EXPECT_FALSE(dir.read("before.txt").empty());
  EXPECT_EQ(dir.read("after.txt"), dir.read("before.txt"));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalInTmux, ::testing::Values(SIGHUP, SIGTERM),
                         [](const auto& info) {
                           return std::string(info.param == SIGHUP ? "Hangup" : "Terminate");
                         });

// ---- Stop and continue ----------------------------------------------------------

// The shell's job control: a stopped editor hands the terminal back to
// the shell (which records the modes and clears the screen), and `fg`
// continues it, whereupon it takes raw mode again and redraws it all.
TEST(StopAndContinue, GivesTheTerminalBackAndRedraws) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("notes.txt", "first line\r\nsecond line\r\n");
  TmuxOptions options;
  options.dir = dir.path();
  // The shell goes on to `fg` once the test writes a line to go.fifo.
  ASSERT_EQ(run_command({"mkfifo", dir.file("go.fifo")}), "");
  options.command =
      pane_command("stty -a > before.txt; set -m;",
                   "stty -a > stopped.txt; printf '\\033[2J\\033[HSTOPPED\\n'; read go < go.fifo;"
                   " fg > /dev/null; stty -a > after.tmp; mv after.tmp after.txt; exec sleep 600");
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("10Exit")) << tmux.capture();
  ASSERT_TRUE(tmux.wait_for_text("second line")) << tmux.capture();
  pid_t pid = pid_in(dir);
  ASSERT_GT(pid, 0);
  kill(pid, SIGTSTP);
  ASSERT_TRUE(tmux.wait_for_text("STOPPED")) << tmux.capture();
  EXPECT_FALSE(dir.read("before.txt").empty());
  EXPECT_EQ(dir.read("stopped.txt"), dir.read("before.txt"));
  // The shell opens the fifo for reading just after it printed.
  int fifo = -1;
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>&) {
    fifo = open(dir.file("go.fifo").c_str(), O_WRONLY | O_NONBLOCK);
    return fifo >= 0;
  })) << tmux.capture();
  EXPECT_EQ(write(fifo, "go\n", 3), 3);
  close(fifo);
  // Continued: the screen the shell cleared is drawn again.
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>& rows) {
    return rows.size() >= 25 && starts_with(rows[0], "first line") &&
           starts_with(rows[1], "second line") && starts_with(rows[24], SET_2_BAR);
  })) << tmux.capture();
  EXPECT_FALSE(contains(tmux.capture(), "STOPPED")) << tmux.capture();
  // Keys reach the editor again.
  tmux.send_keys({"Right"});
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>&) {
    return tmux.cursor() == std::make_pair(0, 1);
  })) << tmux.capture();
  tmux.send_keys({"F9"});
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>&) {
    return dir.exists("after.txt");
  })) << tmux.capture();
  EXPECT_EQ(dir.read("after.txt"), dir.read("before.txt"));
  EXPECT_EQ(dir.read("notes.txt"), "first line\r\nsecond line\r\n");
}

// ---- Direct keyboard mode ---------------------------------------------------------

const char LEFT_ALT_PRESS[] = "\x1b[57443u";
const char LEFT_ALT_REPEAT[] = "\x1b[57443;3:2u";
const char LEFT_ALT_RELEASE[] = "\x1b[57443;3:3u";

TEST(KittyAlt, APressOrRepeatStepsTheSetAndAReleaseDoesNot) {
  TempDir dir;
  dir.write("notes.txt", "some text\r\n");
  PtyTerminal t(open_in(dir, {"notes.txt"}, Answers::KITTY));
  ASSERT_TRUE(t.wait_for_row(23, " Press Alt key for other editing functions.")) << where(t);
  ASSERT_TRUE(t.wait_for_row(24, SET_2_BAR)) << where(t);
  // A release alone, then Right: the set stays and the key after it is taken.
  t.send(LEFT_ALT_RELEASE);
  t.send("\x1b[C");
  ASSERT_TRUE(t.wait_until([&] { return t.cursor() == std::make_pair(0, 1); })) << where(t);
  EXPECT_TRUE(starts_with(t.row_text(24), SET_2_BAR)) << where(t);
  t.send(std::string(LEFT_ALT_PRESS) + LEFT_ALT_RELEASE);
  ASSERT_TRUE(t.wait_for_row(24, SET_0_BAR)) << where(t);
  t.send(LEFT_ALT_PRESS);
  ASSERT_TRUE(t.wait_for_row(24, SET_1_BAR)) << where(t);
  t.send(std::string(LEFT_ALT_REPEAT) + LEFT_ALT_RELEASE);  // held: the repeat steps again
  ASSERT_TRUE(t.wait_for_row(24, SET_2_BAR)) << where(t);
  // F10 of set 2 is still Exit.
  t.press_function(10);
  ASSERT_TRUE(t.wait_for_row(23, " File has NOT been modified, save anyway (Y or N)?")) << where(t);
  t.send("\x1b[110u\x1b[110;1:3u");  // n, pressed and released
  expect_exit_code_0(t);
  EXPECT_EQ(t.kitty_flags(), 0);
}

TEST(KittyAlt, SlashKKeepsCompatibilityMode) {
  TempDir dir;
  dir.write("notes.txt", "some text\r\n");
  PtyTerminal t(open_in(dir, {"/K", "notes.txt"}, Answers::KITTY));
  ASSERT_TRUE(t.wait_for_row(23, " Press Alt-F1 for other editing functions.")) << where(t);
  EXPECT_EQ(t.kitty_flags(), 0);  // the protocol is never switched on
  // Even if Alt alone arrived as a kitty key, it is no key here.
  t.send(std::string(LEFT_ALT_PRESS) + LEFT_ALT_RELEASE);
  t.send("\x1b[C");
  ASSERT_TRUE(t.wait_until([&] { return t.cursor() == std::make_pair(0, 1); })) << where(t);
  EXPECT_TRUE(starts_with(t.row_text(24), SET_2_BAR)) << where(t);
  t.press_function(1, VTERM_MOD_ALT);
  ASSERT_TRUE(t.wait_for_row(24, SET_0_BAR)) << where(t);
  EXPECT_EQ(t.kitty_flags(), 0);
}

}  // namespace
