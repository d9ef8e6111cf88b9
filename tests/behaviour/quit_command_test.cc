// "Quit" (F9 of the start set): ends at once when nothing is modified, and
// otherwise asks once, whatever the number of modified buffers.
#include <gtest/gtest.h>

#include <string>

#include "files/buffers.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

namespace {

constexpr int kStatusRow = 23;
const std::string kQuit = "<F9>";
const char kQuestion[] = " File changes will not be saved, continue quitting (Y or N)?";

std::string message(const RunResult& r) { return trimmed(r.row_text(kStatusRow)); }

// Whether the current buffer is modified, taken at the last key read
// while the run's text still exists.
bool left_modified = false;

RunResult run(const std::string& keys, bool other_modified = false) {
  RunSpec spec;
  left_modified = false;
  spec.at_key_read = [other_modified] {
    // The second buffer changed as editing it after a switch would.
    if (other_modified && buffers.slots[1].text_block != nullptr) {
      buffers.slots[1].text_block[0] = 'O';
    }
    if (virtual_host_keys_left() == 0) {
      store_edit_state();
      left_modified = buffer_modified(buffers.current_slot);
    }
  };
  spec.args = {"-b", "notes.txt", "other.txt"};
  spec.files = {{"notes.txt", "old\r\n"}, {"other.txt", "other"}};
  spec.keys = keys;
  return run_editor(spec);
}

TEST(QuitCommand, NothingModifiedEndsWithoutAQuestion) {
  RunResult r = run(kQuit);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.beeps, 0);
  r = run("x<BS>" + kQuit);
  EXPECT_TRUE(r.ended);
}

TEST(QuitCommand, AModifiedBufferAsksOnce) {
  RunResult r = run("x" + kQuit);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(message(r), kQuestion);
  EXPECT_EQ(r.cursor_row, kStatusRow);
  EXPECT_EQ(r.cursor_col, 60);
  EXPECT_EQ(r.beeps, 1);
}

TEST(QuitCommand, TheAnswers) {
  struct AnswerCase {
    const char* what;
    std::string answer;
    bool ended;
  } cases[] = {
      {"Y ends", "y", true},
      {"upper-case Y ends", "Y", true},
      {"N keeps editing", "n", false},
      {"Esc keeps editing", "<Esc>", false},
      {"other keys are ignored", "a<Enter><F9>y", true},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = run("x" + kQuit + c.answer);
    EXPECT_EQ(r.ended, c.ended);
    EXPECT_EQ(r.beeps, 1);
    // Nothing is ever written.
    EXPECT_EQ(r.file("notes.txt"), "old\r\n");
    EXPECT_FALSE(r.exists("notes.BAK"));
    EXPECT_FALSE(r.exists("notes.$$$"));
    if (!c.ended) {
      EXPECT_EQ(r.row_text(kStatusRow).rfind(" Buffer: notes.txt", 0), 0u);
      EXPECT_TRUE(left_modified);
      EXPECT_EQ(r.cursor_col, 1);  // back at the text cursor
    }
  }
}

TEST(QuitCommand, SeveralModifiedBuffersAreAskedAboutOnce) {
  RunResult r = run("x" + kQuit + "y", true);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(r.file("other.txt"), "other");
  // Only another buffer modified: still asked.
  r = run(kQuit, true);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(message(r), kQuestion);
}

TEST(QuitCommand, AfterBackupQuitEndsWithoutAQuestion) {
  RunResult r = run("x<F8>" + kQuit);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.beeps, 0);
  EXPECT_EQ(r.file("notes.txt"), "xold\r\n");
}

}  // namespace
