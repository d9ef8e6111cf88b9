// "Backup" (F8 of the start set): writes like Exit and goes on editing;
// what it wrote counts as not modified afterwards.
#include <gtest/gtest.h>

#include <string>

#include "files/buffers.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/harness.h"
#include "text/text_buffer.h"

namespace {

constexpr int kStatusRow = 23;
const std::string kBackup = "<F8>";

// Taken at the last key read, while the run's text still exists: whether
// the slot's record counts as modified, and whether it does once the
// EditState is stored into it.
struct LeftModified {
  bool record = false;
  bool stored = false;
};
LeftModified left;

RunResult run(const std::string& keys) {
  RunSpec spec;
  left = LeftModified{};
  spec.at_key_read = [] {
    if (virtual_host_keys_left() != 0) return;
    left.record = buffer_modified(0);
    store_edit_state();
    left.stored = buffer_modified(0);
  };
  spec.args = {"-b", "notes.txt"};
  spec.files = {{"notes.txt", "one\r\ntwo\r\n"}};
  spec.keys = keys;
  return run_editor(spec);
}

TEST(BackupCommand, WritesAndGoesOnEditingWithNothingModified) {
  RunResult r = run("<Down>x" + kBackup);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.beeps, 0);
  EXPECT_EQ(r.file("notes.txt"), "one\r\nxtwo\r\n");
  EXPECT_EQ(r.file("notes.BAK"), "one\r\ntwo\r\n");
  EXPECT_FALSE(left.record);
  // The EditState took the new fingerprint too, so storing it keeps it.
  EXPECT_FALSE(left.stored);
  // Cursor, window and text as they were.
  EXPECT_EQ(r.cursor_row, 1);
  EXPECT_EQ(r.cursor_col, 1);
  EXPECT_EQ(edit.cursor_offset, 6);
  EXPECT_EQ(edit.text_end, 11);
}

TEST(BackupCommand, TheNextKeyRestoresTheStatusLine) {
  RunResult r = run("x" + kBackup + "<Right>");
  EXPECT_EQ(r.row_text(kStatusRow).rfind(" Buffer: notes.txt", 0), 0u);
}

TEST(BackupCommand, EditingAfterABackupModifiesAgain) {
  RunResult r = run("x" + kBackup + "y");
  EXPECT_FALSE(r.ended);
  EXPECT_TRUE(left.stored);
  r = run("x" + kBackup + "y<F10>");
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.file("notes.txt"), "xyone\r\ntwo\r\n");
  EXPECT_EQ(r.file("notes.BAK"), "xone\r\ntwo\r\n");
}

TEST(BackupCommand, AnUnmodifiedBufferIsOffered) {
  RunResult r = run(kBackup + "<Esc>");
  EXPECT_FALSE(r.exists("notes.BAK"));
  EXPECT_EQ(r.beeps, 1);
  r = run(kBackup + "y");
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.file("notes.BAK"), "one\r\ntwo\r\n");
  EXPECT_EQ(r.file("notes.txt"), "one\r\ntwo\r\n");
}

}  // namespace
