// Several files at once, as a new user works with them in a real terminal
// program: open two, switch by the first letter of a name, open a third,
// look at the table, rename one and Exit. Every file on disk holds what
// was asked and nothing else is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const int STATUS = 23;

std::set<std::string> files_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    if (!starts_with(name, ".tmux")) names.insert(name);  // the session's own
  }
  return names;
}

// A row of the buffer table: the name, then the cursor's line, the lines,
// the bytes and the wrap width, each ending under its heading, and "Yes".
std::string table_row(const std::string& name, int line, int lines, int bytes) {
  std::string row(80, ' ');
  row.replace(0, name.size(), name);
  auto number = [&row](size_t last, int value) {
    std::string digits = std::to_string(value);
    row.replace(last + 1 - digits.size(), digits.size(), digits);
  };
  number(39, line);
  number(47, lines);
  number(60, bytes);
  number(68, 80);
  row.replace(77, 3, "Yes");
  return row;
}

bool row_starts(const std::vector<std::string>& rows, int row, const std::string& text) {
  return static_cast<int>(rows.size()) > row && starts_with(rows[static_cast<size_t>(row)], text);
}

TEST(Buffers, OpenSwitchShowRenameAndExit) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("a.txt", "alpha\n");
  dir.write("b.txt", "beta\r\n");
  dir.write("c.txt", "gamma\n");
  dir.write("other.txt", "left alone\n");
  TmuxOptions options;
  options.dir = dir.path();
  options.command =
      std::string("'") + kovra_binary() + "' a.txt b.txt; echo $? > status.txt; exec sleep 600";
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("10Exit")) << tmux.capture();
  ASSERT_TRUE(tmux.wait_for_text("alpha")) << tmux.capture();
  tmux.send_text("A-");

  // Buffer, then the first letter of b.txt.
  tmux.send_keys({"F3"});
  ASSERT_TRUE(tmux.wait_for_text(" Enter Filename: a.txt")) << tmux.capture();
  tmux.send_keys({"Down"});
  tmux.send_text("b");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return row_starts(rows, 0, "beta") && row_starts(rows, STATUS, " Buffer: b.txt");
  })) << tmux.capture();
  tmux.send_text("B-");

  // A third file by its whole name.
  tmux.send_keys({"F3", "Down"});
  tmux.send_text("c.txt");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return row_starts(rows, 0, "gamma") && row_starts(rows, STATUS, " Buffer: c.txt");
  })) << tmux.capture();
  tmux.send_text("C-");
  ASSERT_TRUE(tmux.wait_for_text("C-gamma")) << tmux.capture();

  // The table: every buffer changed, the cursor after the message.
  tmux.send_keys({"F6"});
  ASSERT_TRUE(tmux.wait_for_text(" Press any key to resume editing.")) << tmux.capture();
  std::vector<std::string> table = tmux.capture_rows();
  ASSERT_GT(table.size(), 10u);
  EXPECT_TRUE(contains(table[2], "INFORMATION ABOUT FILE BUFFERS")) << tmux.capture();
  EXPECT_EQ(table[8], table_row("a.txt", 1, 2, 9));
  EXPECT_EQ(table[9], table_row("b.txt", 1, 2, 8));
  EXPECT_EQ(table[10], table_row("c.txt", 1, 2, 9));
  EXPECT_EQ(tmux.cursor(), std::make_pair(STATUS, 33));
  tmux.send_text("z");  // used up by the table
  ASSERT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return row_starts(rows, 0, "C-gamma") && row_starts(rows, STATUS, " Buffer: c.txt");
  })) << tmux.capture();

  // Rename: the shared field is emptied, then the new name typed.
  tmux.send_keys({"F5", "Home"});
  for (int i = 0; i < 60; ++i) tmux.send_keys({"DC"});
  tmux.send_text("renamed.txt");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text(" Buffer: renamed.txt")) << tmux.capture();

  // Exit writes the current buffer and asks about the other two.
  tmux.send_keys({"F10"});
  ASSERT_TRUE(tmux.wait_for_text("Write buffer  a.txt (Y or N)?")) << tmux.capture();
  tmux.send_text("y");
  ASSERT_TRUE(tmux.wait_for_text("Write buffer  b.txt (Y or N)?")) << tmux.capture();
  tmux.send_text("y");
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>&) {
    return dir.exists("status.txt");
  })) << tmux.capture();
  EXPECT_EQ(dir.read("status.txt"), "0\n");
  EXPECT_EQ(dir.read("a.txt"), "A-alpha\n");
  EXPECT_EQ(dir.read("b.txt"), "B-beta\r\n");
  EXPECT_EQ(dir.read("c.txt"), "gamma\n");
  EXPECT_EQ(dir.read("renamed.txt"), "C-gamma\n");
  EXPECT_EQ(dir.read("other.txt"), "left alone\n");
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"a.txt", "b.txt", "c.txt", "other.txt",
                                                   "renamed.txt", "status.txt"}));
}

}  // namespace
