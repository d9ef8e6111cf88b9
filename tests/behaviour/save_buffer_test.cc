// Saving a buffer through "Exit" (F10 of the start set): what reaches the
// disk, the names beside it, and every failure with its message, its one
// beep, the disk as it is left and the buffer still modified.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/buffers.h"
#include "platform/posix/faults.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/text_buffer.h"

namespace {

constexpr int kStatusRow = 23;
const std::string kExit = "<F10>";
// These texts are compared whole with the message row, so the leading space and the spelling have
// to stay exactly as the editor shows them.
const char kReadOnly[] = " File is marked read only, Use Rename or Quit.";
const char kWriteError[] = " An error ocurred while writing the file.";
const char kDiskFull[] = " Unable to write modified file.  The disk is full.";
const char kBackupError[] = " Disk error while writing backup file.";
const char kRenameError[] = " An error ocurred while renaming the scratch file.";

std::string path_in(const RunResult& r, const std::string& name) { return r.dir + "/" + name; }

// The leading blank survives the trimming, which is why the expected texts start with one.
std::string message(const RunResult& r) { return trimmed(r.row_text(kStatusRow)); }

// The buffer as the run left it, taken at the last key read, while the
// run's text blocks still exist.
struct LeftInMemory {
  bool modified = false;
  std::string text;
};
// Shared by all tests here, so a run has to reset it first or it would still show the buffer of an
// earlier run. It keeps its defaults when no key read finds the keys used up.
LeftInMemory left;

// Stores the live edit state before asking about the slot, so that the answer covers the last keys
// typed. The text is copied by length, not up to a zero byte.
void take_what_is_left() {
  store_edit_state();
  left.modified = buffer_modified(buffers.current_slot);
  left.text.assign(reinterpret_cast<const char*>(edit.text_block), edit.text_end);
}

// One save scenario, where a test changes only the fields it is about. Left alone, it types "new "
// in front of "old\r\n" and exits, which should put "new old\r\n" on disk.
struct Save {
  std::vector<std::string> args{"notes.txt"};
  std::vector<std::pair<std::string, std::string>> files{{"notes.txt", "old\r\n"}};
  std::vector<std::pair<std::string, std::string>> env;
  std::string keys = "new " + kExit;
  // Faults armed just before the key read with this many keys left.
  std::vector<std::pair<FaultPoint, int>> faults;
  // With one key left, the read about to happen is the one that takes the final Exit. Loading the
  // file and typing are over by then, so a fault's count starts with the save's own calls.
  int arm_when_left = 1;
};

// Turns a Save into a harness run. The hook called at key reads does two jobs: it arms the faults
// at the chosen moment, and once no keys are left it records the buffer for expect_failed_save.
RunResult run(const Save& s) {
  RunSpec spec;
  spec.args = s.args;
  spec.files = s.files;
  spec.env = s.env;
  spec.keys = s.keys;
  bool armed = false;
  left = LeftInMemory{};
  spec.at_key_read = [&] {
    // The flag keeps the faults from being armed again if the hook runs twice with the same number
    // of keys left.
    if (!armed && virtual_host_keys_left() == s.arm_when_left) {
      armed = true;
      for (const auto& [point, nth] : s.faults) inject_fault(point, nth);
    }
    // Reaching this means the editor asked for another key after the last Exit, so it is still
    // running.
    if (virtual_host_keys_left() == 0) take_what_is_left();
  };
  return run_editor(spec);
}

// Looks at the name itself without following a symbolic link, and gives 0 when nothing is there.
mode_t mode_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(SaveBuffer, ExitWithBackupWritesTheTextByteForByteAndKeepsTheOldOne) {
  Save s;
  s.args = {"-b", "notes.txt"};
  s.files = {{"notes.txt", "first line\r\nsecond\r\n"}};
  s.keys = "new<Enter>" + kExit;
  RunResult r = run(s);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.file("notes.txt"), "new\r\nfirst line\r\nsecond\r\n");
  EXPECT_EQ(r.file("notes.BAK"), "first line\r\nsecond\r\n");
  EXPECT_FALSE(r.exists("notes.$$$"));
  EXPECT_FALSE(r.exists("notes.BAK.$$$"));
  EXPECT_EQ(r.beeps, 0);
}

TEST(SaveBuffer, WithoutBackupOnlyTheFileItselfIsLeft) {
  RunResult r = run(Save{});
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.file("notes.txt"), "new old\r\n");
  EXPECT_FALSE(r.exists("notes.BAK"));
  EXPECT_FALSE(r.exists("notes.$$$"));
}

TEST(SaveBuffer, ABackupReplacesAnOlderOne) {
  Save s;
  s.args = {"-b", "notes.txt"};
  s.files = {{"notes.txt", "old\r\n"}, {"notes.BAK", "older\r\n"}};
  RunResult r = run(s);
  EXPECT_EQ(r.file("notes.BAK"), "old\r\n");
  EXPECT_EQ(r.file("notes.txt"), "new old\r\n");
}

TEST(SaveBuffer, ANewFileIsCreatedWithoutABackup) {
  for (const char* backup : {"", "-b"}) {
    SCOPED_TRACE(backup);
    Save s;
    s.args = {"fresh.txt"};
    if (backup[0] != 0) s.args.insert(s.args.begin(), backup);
    s.files = {};
    s.keys = "hello" + kExit;
    RunResult r = run(s);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.file("fresh.txt"), "hello");
    EXPECT_FALSE(r.exists("fresh.BAK"));
    EXPECT_FALSE(r.exists("fresh.$$$"));
    // An ordinary new file: readable as the umask allows, not owner-only.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old one goes straight back. With a mask of
    // 022 the file should have 0666 & ~022 = 0644.
    umask(mask);
    EXPECT_EQ(mode_of(path_in(r, "fresh.txt")) & 0777, 0666 & ~mask);
  }
}

TEST(SaveBuffer, TheEofMarkFollowsANonEmptyTextUnderE) {
  struct MarkCase {
    const char* what;
    std::string old_text;
    std::string keys;
    std::string want;
  } cases[] = {
      {"ten bytes become eleven", "123456789", "0", "0123456789\x1a"},
      {"an empty text stays empty", "x", "<Del>", ""},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what);
    Save s;
    s.args = {"-e", "notes.txt"};
    s.files = {{"notes.txt", c.old_text}};
    s.keys = c.keys + kExit;
    RunResult r = run(s);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.file("notes.txt"), c.want);
  }
}

TEST(SaveBuffer, AFullBufferGetsNoEofMark) {
  Save s;
  s.args = {"-e", "big.txt"};
  s.files = {{"big.txt", std::string(65533, 'a')}};
  // The keys go to the end of the text first, so "bc" is appended: 65533 + 2 = 65535 bytes. A last
  // byte of 'c' then shows that no mark followed.
  s.keys = "<C-PgDn><End>bc" + kExit;
  RunResult r = run(s);
  EXPECT_TRUE(r.ended);
  std::string saved = r.file("big.txt");
  EXPECT_EQ(saved.size(), 65535u);
  EXPECT_EQ(saved.back(), 'c');
}

// The extension starts at the first dot of the file part, so "report.tar.gz" gives "report.BAK". A
// leading dot does not start one, and dots in the directory are left alone.
TEST(SaveBuffer, TheBackupNameComesFromTheFilePart) {
  struct NameCase {
    const char* name;
    const char* backup;
  } cases[] = {
      {"A.B", "A.BAK"},
      {"README", "README.BAK"},
      {"README.", "README.BAK"},
      {".profile", ".profile.BAK"},
      {"report.tar.gz", "report.BAK"},
      {"sub.d/notes.txt", "sub.d/notes.BAK"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Save s;
    s.args = {"-b", c.name};
    s.files = {{c.name, "old"}};
    RunResult r = run(s);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.file(c.name), "new old");
    EXPECT_EQ(r.file(c.backup), "old");
  }
}

// Swapping the extension for ".$$$" gives the file's own name here. Clearing that name for a
// scratch file would destroy the old text before the new one is written.
TEST(SaveBuffer, ANameEndingInTheScratchExtensionIsNotEmptiedFirst) {
  for (const char* name : {"NAME.$$$", "x.$$$"}) {
    SCOPED_TRACE(name);
    Save s;
    s.args = {"-b", name};
    s.files = {{name, "old"}};
    RunResult r = run(s);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.file(name), "new old");
    EXPECT_FALSE(r.exists(std::string(name) + ".$$$"));
  }
}

// The derived backup name is the file's own name, so there is no second place for the old text and
// only the new text remains.
TEST(SaveBuffer, ABufferNamedLikeABackupSavesWithoutOne) {
  Save s;
  s.args = {"-b", "notes.BAK"};
  s.files = {{"notes.BAK", "old"}};
  RunResult r = run(s);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.file("notes.BAK"), "new old");
  EXPECT_FALSE(r.exists("notes.$$$"));
}

// One failing save: the message, one beep, still editing, the text in
// memory as typed and still modified.
void expect_failed_save(const RunResult& r, const char* text) {
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(message(r), text);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_TRUE(left.modified);
  // Holds only for runs that keep the default keys and an old text of "old\r\n".
  EXPECT_EQ(left.text, "new old\r\n");
  EXPECT_EQ(r.handles_open, 0);
}

struct FailureCase {
  const char* what;
  bool backup;
  // The number says which call at that point fails, counted from the arming: {FAULT_RENAME, 2}
  // lets the first rename through and fails the second.
  std::vector<std::pair<FaultPoint, int>> faults;
  const char* message;
  bool backup_made;  // notes.BAK holds the old text afterwards
};

// Under -b the first rename puts the backup in place and the second moves the scratch file over
// notes.txt; without -b the first is already the scratch file's. So only a failure at the second
// finds the backup replaced.
TEST(SaveFailure, EachStepReportsItsMessageAndLeavesTheOldFileWhole) {
  const FailureCase cases[] = {
      {"creating the scratch file", false, {{FAULT_OPEN, 1}}, kWriteError, false},
      {"a failing write", false, {{FAULT_WRITE_ERROR, 1}}, kWriteError, false},
      {"a short write", false, {{FAULT_WRITE_SHORT, 1}}, kDiskFull, false},
      {"the flush", false, {{FAULT_FSYNC, 1}}, kWriteError, false},
      {"the close", false, {{FAULT_CLOSE, 1}}, kWriteError, false},
      {"keeping the backup", true, {{FAULT_RENAME, 1}}, kBackupError, false},
      {"renaming the scratch file", false, {{FAULT_RENAME, 1}}, kRenameError, false},
      {"renaming the scratch file after the backup", true, {{FAULT_RENAME, 2}}, kRenameError,
       true},
      {"a failing write under /B", true, {{FAULT_WRITE_ERROR, 1}}, kWriteError, false},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    Save s;
    if (c.backup) s.args.insert(s.args.begin(), "-b");
    // An older backup is there in each case, so an untouched one ("older") can be told from one
    // just made ("old").
    s.files = {{"notes.txt", "old\r\n"}, {"notes.BAK", "older\r\n"}};
    s.faults = c.faults;
    RunResult r = run(s);
    expect_failed_save(r, c.message);
    EXPECT_EQ(r.file("notes.txt"), "old\r\n");
    EXPECT_EQ(r.file("notes.BAK"), c.backup_made ? "old\r\n" : "older\r\n");
    EXPECT_FALSE(r.exists("notes.$$$"));
    EXPECT_FALSE(r.exists("notes.BAK.$$$"));
  }
}

TEST(SaveFailure, AfterAFailureTheNextExitSaves) {
  Save s;
  s.keys = "new " + kExit + kExit;
  s.faults = {{FAULT_WRITE_ERROR, 1}};
  // Two Exits are typed, so the first is read with two keys left. The fault hits that save, and
  // the second Exit has to succeed with no further beep.
  s.arm_when_left = 2;
  RunResult r = run(s);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(r.file("notes.txt"), "new old\r\n");
  EXPECT_FALSE(r.exists("notes.$$$"));
}

// Root may write whatever the permission bits say, so the refusal has to come from looking at the
// bits, not from a failed open.
TEST(SaveFailure, AReadOnlyFileIsRefusedEvenToRoot) {
  RunSpec spec;
  spec.args = {"-b", "notes.txt"};
  spec.files = {{"notes.txt", "old\r\n"}};
  spec.keys = "new " + kExit;
  bool made_read_only = false;
  // This test calls run_editor directly, so it does the reset that run() would do.
  left = LeftInMemory{};
  spec.at_key_read = [&] {
    // The file is made read only at a key read, after the run has set it up. The relative name
    // relies on the run working in its own directory.
    if (!made_read_only) made_read_only = chmod("notes.txt", 0444) == 0;
    if (virtual_host_keys_left() == 0) take_what_is_left();
  };
  RunResult r = run_editor(spec);
  ASSERT_TRUE(made_read_only);
  expect_failed_save(r, kReadOnly);
  EXPECT_EQ(r.file("notes.txt"), "old\r\n");
  EXPECT_EQ(mode_of(path_in(r, "notes.txt")) & 0777, 0444u);
  EXPECT_FALSE(r.exists("notes.BAK"));
  EXPECT_FALSE(r.exists("notes.$$$"));
}

}  // namespace
