// Include and Write as a new user meets them, in tmux with real files: a
// file pulled into the middle of a text, one selection written to a new
// file and another appended to it, and every file on disk exactly as asked.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

TEST(IncludeWrite, IncludeAFileThenWriteAndAppendSelections) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("notes.txt", "one\ntwo\nthree\n");
  dir.write("part.txt", "inserted A\ninserted B\n");
  TmuxSession tmux(notes_in_pane(dir, ""));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("10Exit")) << tmux.capture();

  // Include part.txt before "two": its LF lines arrive as lines.
  tmux.send_keys({"Down", "F4"});
  ASSERT_TRUE(tmux.wait_for_text(" File to include:")) << tmux.capture();
  tmux.send_text("part.txt");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_until([](const std::vector<std::string>& rows) {
    return rows.size() > 4 && rows[1].rfind("inserted A", 0) == 0 &&
           rows[2].rfind("inserted B", 0) == 0 && rows[3].rfind("two", 0) == 0;
  })) << tmux.capture();

  // Select "two" and its line end, write it to out.txt.
  tmux.send_keys({"M-F1", "F1"});
  ASSERT_TRUE(tmux.wait_for_text(" Selection started.")) << tmux.capture();
  tmux.send_keys({"Down", "M-F1", "M-F1", "F7"});
  ASSERT_TRUE(tmux.wait_for_text(" Write to what file:")) << tmux.capture();
  tmux.send_text("out.txt");
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>&) {
    return dir.read("out.txt") == "two\n";
  })) << tmux.capture();

  // A new selection, "three", appended to the same file.
  tmux.send_keys({"M-F1", "F1", "F1"});
  ASSERT_TRUE(tmux.wait_for_text(" Selection started.")) << tmux.capture();
  tmux.send_keys({"Down", "M-F1", "M-F1", "F7"});
  ASSERT_TRUE(tmux.wait_for_text(" Write to what file: out.txt")) << tmux.capture();
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for_text("Append, Overwrite, or Cancel (A, O, or C)?")) << tmux.capture();
  tmux.send_text("a");
  ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>&) {
    return dir.read("out.txt") == "two\nthree\n";
  })) << tmux.capture();

  tmux.send_keys({"F10"});
  ASSERT_TRUE(ended_with_code_0(tmux, dir)) << tmux.capture();
  EXPECT_EQ(dir.read("notes.txt"), "one\ninserted A\ninserted B\ntwo\nthree\n");
  EXPECT_EQ(dir.read("part.txt"), "inserted A\ninserted B\n");
  EXPECT_EQ(dir.read("out.txt"), "two\nthree\n");
  EXPECT_FALSE(dir.exists("out.$$$"));
  EXPECT_FALSE(dir.exists("notes.$$$"));
}

// A disk that fills up, made for real with a file-size limit of 1,024
// bytes: neither Append nor Overwrite changes the file, and the editor
// stays.
TEST(IncludeWrite, AFullDiskLeavesTheFileAsItWas) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string old_text = std::string(1000, 'o');
  dir.write("notes.txt", std::string(1100, 'n') + "\n");
  dir.write("out.txt", old_text);
  TmuxSession tmux(notes_in_pane(dir, "ulimit -f 1; "));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("10Exit")) << tmux.capture();
  tmux.send_keys({"M-F1", "F1", "Down", "M-F1", "M-F1", "F7"});
  ASSERT_TRUE(tmux.wait_for_text(" Write to what file:")) << tmux.capture();
  tmux.send_text("out.txt");
  tmux.send_keys({"Enter"});
  for (const char* answer : {"a", "o"}) {
    ASSERT_TRUE(tmux.wait_for_text("Append, Overwrite, or Cancel (A, O, or C)?"))
        << tmux.capture();
    tmux.send_text(answer);
    ASSERT_TRUE(tmux.wait_for_text(" An error ocurred while writing the file.")) << tmux.capture();
    EXPECT_EQ(dir.read("out.txt"), old_text) << answer;
    EXPECT_FALSE(dir.exists("out.$$$"));
    tmux.send_keys({"F7", "Enter"});
  }
  EXPECT_FALSE(tmux.pane_dead());
  EXPECT_FALSE(dir.exists("status.txt"));  // still editing
}

}  // namespace
