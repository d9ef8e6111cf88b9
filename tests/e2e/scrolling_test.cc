// Scrolling the text window in a real terminal program: tmux keeps in
// its history the lines a scroll takes off the top of the screen, and
// none of the editor's rows may end up there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

std::string numbered_lines(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += "Line " + std::to_string(n) + " of the long file\r\n";
  return text;
}

int history_size(TmuxSession& tmux) { return std::atoi(tmux.display("#{history_size}").c_str()); }

TEST(ScrollingInTmux, DownPastTheBottomLeavesTheHistoryAlone) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("long.txt", numbered_lines(300));
  TmuxOptions options;
  options.dir = dir.path();
  options.command = std::string("'") + kovra_binary() + "' long.txt";
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return rows.size() >= 25 && starts_with(rows[0], "Line 1 ") && contains(rows[24], "10Exit");
  })) << tmux.capture();
  int before = history_size(tmux);
  // To the window's last row (23 text rows), then 100 lines past it, one
  // drawn scroll at a time.
  for (int down = 1; down <= 122; ++down) {
    tmux.send_keys({"Down"});
    if (down < 22) continue;
    std::string bottom = "Line " + std::to_string(down + 1) + " ";
    ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>& rows) {
      return rows.size() > 22 && starts_with(rows[22], bottom) && tmux.cursor().first == 22;
    })) << down << "\n" << tmux.capture();
  }
  EXPECT_TRUE(starts_with(tmux.capture_rows()[0], "Line 101 ")) << tmux.capture();
  EXPECT_LE(history_size(tmux), before);
}

}  // namespace
