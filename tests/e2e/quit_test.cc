// F9 "Quit" on an unmodified buffer: the program ends with return code 0,
// the text rows stay, the banner stands at the start of the status row,
// the key-bar row is blank and the terminal's modes are as before.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

TEST(Quit, LeavesTheTextRowsAndTheBanner) {
  TempDir dir;
  dir.write("notes.txt", "first line\r\nsecond line\r\n");
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"notes.txt"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("9Quit")) << t.screen_text();
  t.press_function(9);
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << t.screen_text();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(t.row_text(0).substr(0, 10), "first line");
  EXPECT_EQ(t.row_text(1).substr(0, 11), "second line");
  EXPECT_EQ(t.row_text(23).substr(0, banner().size()), banner()) << t.screen_text();
  EXPECT_EQ(t.row_text(24), std::string(80, ' ')) << t.screen_text();
  for (int col = 0; col < 80; ++col) EXPECT_FALSE(t.cell(24, col).reverse) << col;
  // Nothing the editor switched on stays on.
  EXPECT_EQ(t.kitty_flags(), 0);
}

// /C colours the editor's screen; what is written after it is given back
// (the banner, the rows below the text) comes in the terminal's colours.
TEST(Quit, TheBannerIsInTheTerminalsOwnColours) {
  TempDir dir;
  dir.write("notes.txt", "first line\r\n");
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"/C14,1", "notes.txt"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("9Quit")) << t.screen_text();
  EXPECT_NE(t.cell(0, 0).bg, -1) << "the text is in the editor's colours";
  t.press_function(9);
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << t.screen_text();
  EXPECT_EQ(t.row_text(23).substr(0, banner().size()), banner()) << t.screen_text();
  for (int row : {23, 24}) {
    for (int col = 0; col < 80; ++col) {
      CellInfo cell = t.cell(row, col);
      EXPECT_EQ(cell.fg, -1) << row << " " << col;
      EXPECT_EQ(cell.bg, -1) << row << " " << col;
      EXPECT_FALSE(cell.reverse) << row << " " << col;
    }
  }
}

TEST(Quit, KittyFlagsArePoppedOnTheWayOut) {
  TempDir dir;
  dir.write("notes.txt", "text\r\n");
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"notes.txt"};
  options.answers = Answers::KITTY;
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("9Quit")) << t.screen_text();
  t.send("\x1b[57376u");  // F13 in the kitty protocol: nothing; F9 follows
  t.send("\x1b[20~");
  int status = -1;
  ASSERT_TRUE(t.wait_for_exit(&status)) << t.screen_text();
  EXPECT_EQ(t.kitty_flags(), 0);
}

class QuitInTmux : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitInTmux, TerminalModesAreAsBefore) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("notes.txt", "first line\r\nsecond line\r\n");
  TmuxOptions options;
  options.dir = dir.path();
  options.term = GetParam();
  // Nothing may print after the editor, so its last screen stays put.
  options.command = std::string("stty -a > before.txt; '") + kovra_binary() +
                    "' notes.txt; echo $? > status.txt;"
                    " stty -a > after.tmp; mv after.tmp after.txt; exec sleep 600";
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("9Quit")) << tmux.capture();
  ASSERT_TRUE(tmux.wait_for_text("first line")) << tmux.capture();
  tmux.send_keys({"F9"});
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>&) {
    return dir.exists("after.txt");
  })) << tmux.capture();
  std::vector<std::string> rows = tmux.capture_rows();
  ASSERT_GE(rows.size(), 24u) << tmux.capture();
  EXPECT_EQ(rows[0].substr(0, 10), "first line");
  EXPECT_EQ(rows[1].substr(0, 11), "second line");
  EXPECT_EQ(rows[23].substr(0, banner().size()), banner()) << tmux.capture();
  EXPECT_TRUE(rows.size() < 25 || rows[24].find_first_not_of(' ') == std::string::npos)
      << tmux.capture();
  EXPECT_EQ(dir.read("status.txt"), "0\n");
  EXPECT_EQ(dir.read("after.txt"), dir.read("before.txt"));
  EXPECT_FALSE(dir.read("before.txt").empty());
}

INSTANTIATE_TEST_SUITE_P(Terms, QuitInTmux, ::testing::Values("screen", "tmux-256color"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
