// Help in a real terminal: F1 shows the first page, PgUp and PgDn page
// round, the CP437 marks and arrows come out as their Unicode glyphs, and
// Esc gives the text, the status row and the key bar back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const char MESSAGE[] = " Press PgUp or PgDn for more help.  Press any other key to resume editing.";

bool starts(const std::vector<std::string>& rows, size_t row, const std::string& prefix) {
  return rows.size() > row && rows[row].compare(0, prefix.size(), prefix) == 0;
}

TEST(HelpInTmux, PageThroughAndBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("notes.txt", "first line\nsecond line\n");
  TmuxOptions options;
  options.dir = dir.path();
  options.command = std::string("'") + kovra_binary() + "' notes.txt";
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("9Quit")) << tmux.capture();
  const std::vector<std::string> editing = tmux.capture_rows();

  tmux.send_keys({"F1"});
  ASSERT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return starts(rows, 1, "   Page 1") && starts(rows, 24, banner());
  })) << tmux.capture();
  std::vector<std::string> rows = tmux.capture_rows();
  EXPECT_NE(rows[1].find("\u00ab\u00ab "), std::string::npos) << rows[1];
  EXPECT_NE(rows[1].find(" \u00bb\u00bb"), std::string::npos) << rows[1];
  EXPECT_EQ(rows[23].substr(0, sizeof MESSAGE - 1), MESSAGE);
  EXPECT_EQ(tmux.cursor(), std::make_pair(23, 74));

  tmux.send_keys({"NPage"});
  ASSERT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return starts(rows, 1, "   Page 2              \u00ab\u00ab CURSOR MOVEMENT KEYS \u00bb\u00bb");
  })) << tmux.capture();
  rows = tmux.capture_rows();
  EXPECT_EQ(rows[5], "     \u2191 \u2193 \u2190 \u2192     Move cursor up, down, left and right.");
  EXPECT_EQ(rows[10],
            "     Ctrl \u2190      Move cursor to the first letter of the previous word.");
  EXPECT_EQ(rows[12], "     Ctrl \u2191      Move cursor to the top of the screen.");

  // Round the other way: PgUp from page 2 to 1, then to 9.
  tmux.send_keys({"PPage", "PPage"});
  ASSERT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return starts(rows, 1, "   Page 9                 \u00ab\u00ab COMMAND SYNTAX \u00bb\u00bb");
  })) << tmux.capture();
  EXPECT_EQ(tmux.capture_rows()[20], "                        SET KOVRA=/B/C7,1");

  tmux.send_keys({"Escape"});
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>& now) {
    return starts(now, 0, "first line") && starts(now, 24, " 1Help");
  })) << tmux.capture();
  rows = tmux.capture_rows();
  for (size_t row = 0; row < editing.size() && row < rows.size(); ++row) {
    if (row == 23) continue;  // the start message was there before
    EXPECT_EQ(rows[row], editing[row]) << row;
  }
  EXPECT_TRUE(starts(rows, 23, " Buffer: notes.txt")) << rows[23];
  EXPECT_EQ(tmux.cursor(), std::make_pair(0, 0));

  // The page is kept: Help opens on page 9 again.
  tmux.send_keys({"F1"});
  EXPECT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return starts(rows, 1, "   Page 9");
  })) << tmux.capture();
  tmux.send_keys({"Escape"});
  EXPECT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return starts(rows, 0, "first line") && starts(rows, 24, " 1Help");
  })) << tmux.capture();
  EXPECT_EQ(dir.read("notes.txt"), "first line\nsecond line\n");
}

}  // namespace
