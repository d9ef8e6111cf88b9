// Saving as a new user meets it: Exit writes the file byte for byte
// (with a backup under /B, an end mark under /E, never a scratch file
// left behind), asks before writing an unmodified buffer, keeps the
// file's mode, ACL, links and hard links, and refuses a read-only file, a
// full disk or a pipe whose reader goes away while the editor stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

const int STATUS = 23;
const char OLD_TEXT[] = "old text\r\n";
const char NOT_MODIFIED[] = " File has NOT been modified, save anyway (Y or N)?";

std::set<std::string> files_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

long bells(const PtyTerminal& t) { return std::count(t.output().begin(), t.output().end(), '\a'); }

// notes.txt holding OLD_TEXT, opened with the switches before its name.
PtyOptions notes(const TempDir& dir, std::vector<std::string> switches) {
  dir.write("notes.txt", OLD_TEXT);
  PtyOptions options;
  options.dir = dir.path();
  options.args = std::move(switches);
  options.args.push_back("notes.txt");
  return options;
}

// ---- Exit on a modified buffer --------------------------------------------

struct ExitCase {
  const char* name;
  std::vector<std::string> switches;
  std::string file;  // notes.txt afterwards
  bool backup;       // notes.BAK holds the old text
};

class ExitWrites : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitWrites, TheBufferByteForByte) {
  const ExitCase& c = GetParam();
  TempDir dir;
  PtyTerminal t(notes(dir, c.switches));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.type("new line");
  t.press(VTERM_KEY_ENTER);
  t.type("\tend");
  ASSERT_TRUE(t.wait_for_row(1, "        endold text")) << where(t);
  t.press_function(10);
  expect_exit_code_0(t);
  EXPECT_EQ(dir.read("notes.txt"), c.file);
  std::set<std::string> expected = {"notes.txt"};
  if (c.backup) expected.insert("notes.BAK");
  EXPECT_EQ(files_in(dir), expected);  // no notes.$$$, no other scratch file
  if (c.backup) {
    EXPECT_EQ(dir.read("notes.BAK"), OLD_TEXT);
  }
}

const std::string TYPED = "new line\r\n\tendold text\r\n";

const ExitCase EXIT_CASES[] = {
    {"Plain", {}, TYPED, false},
    {"BackupWithDashB", {"-b"}, TYPED, true},
    {"BackupWithSlashB", {"/B"}, TYPED, true},
    {"EndMarkWithE", {"/E"}, TYPED + "\x1a", false},
    {"BothInOneArgument", {"-b/e"}, TYPED + "\x1a", true},
};

INSTANTIATE_TEST_SUITE_P(Switches, ExitWrites, ::testing::ValuesIn(EXIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Saving, AnOlderBackupIsReplacedByThePreviousText) {
  TempDir dir;
  PtyOptions options = notes(dir, {"-b"});
  dir.write("notes.BAK", "much older text\r\n");
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.type("x");
  ASSERT_TRUE(t.wait_for_row(0, "xold text")) << where(t);
  t.press_function(10);
  expect_exit_code_0(t);
  EXPECT_EQ(dir.read("notes.txt"), std::string("x") + OLD_TEXT);
  EXPECT_EQ(dir.read("notes.BAK"), OLD_TEXT);
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"notes.txt", "notes.BAK"}));
}

// ---- Exit on an unmodified buffer -----------------------------------------

struct AnswerCase {
  const char* name;
  VTermKey key;  // or, with VTERM_KEY_NONE, the character
  const char* character;
  bool ends;
  bool writes;
};

class UnmodifiedExit : public ::testing::TestWithParam<AnswerCase> {};

// With -b a written file leaves notes.BAK behind, which tells a write
// from none.
TEST_P(UnmodifiedExit, AsksAndTheAnswerDecides) {
  const AnswerCase& c = GetParam();
  TempDir dir;
  PtyTerminal t(notes(dir, {"-b"}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  long before = bells(t);
  t.press_function(10);
  ASSERT_TRUE(wait_for_screen(t, {STATUS, 50}, {{STATUS, NOT_MODIFIED}})) << where(t);
  EXPECT_TRUE(t.wait_until([&] { return bells(t) > before; })) << "no beep with the question";
  if (c.key == VTERM_KEY_NONE)
    t.type(c.character);
  else
    t.press(c.key);
  if (c.ends) {
    expect_exit_code_0(t);
  } else {
    ASSERT_TRUE(wait_for_screen(t, {0, 0}, {{STATUS, " Buffer: notes.txt"}})) << where(t);
    EXPECT_FALSE(t.exited());
    t.press_function(9);  // Quit: nothing modified, no question
    expect_exit_code_0(t);
  }
  EXPECT_EQ(dir.read("notes.txt"), OLD_TEXT);
  EXPECT_EQ(dir.exists("notes.BAK"), c.writes);
  EXPECT_EQ(files_in(dir).size(), c.writes ? 2u : 1u);
}

const AnswerCase ANSWERS[] = {
    {"Y", VTERM_KEY_NONE, "Y", true, true},      {"y", VTERM_KEY_NONE, "y", true, true},
    {"N", VTERM_KEY_NONE, "N", true, false},     {"n", VTERM_KEY_NONE, "n", true, false},
    {"Esc", VTERM_KEY_ESCAPE, "", false, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, UnmodifiedExit, ::testing::ValuesIn(ANSWERS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Saving, OtherKeysAtTheQuestionAreIgnored) {
  TempDir dir;
  PtyTerminal t(notes(dir, {}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.press_function(10);
  ASSERT_TRUE(t.wait_for_row(STATUS, NOT_MODIFIED)) << where(t);
  t.type("qx");
  t.press(VTERM_KEY_ENTER);
  t.type("n");
  expect_exit_code_0(t);
  EXPECT_EQ(dir.read("notes.txt"), OLD_TEXT);  // none of the keys was typed into the text
}

struct UndoneEdit {
  const char* name;
  std::vector<VTermKey> keys;  // after typing "z" at the start of the text
};

class ChangedBack : public ::testing::TestWithParam<UndoneEdit> {};

TEST_P(ChangedBack, CountsAsNotModified) {
  TempDir dir;
  PtyTerminal t(notes(dir, {"-b"}));
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.type("z");
  ASSERT_TRUE(t.wait_for_row(0, "zold text")) << where(t);
  for (VTermKey key : GetParam().keys) t.press(key);
  ASSERT_TRUE(t.wait_for_row(0, "old text ")) << where(t);
  t.press_function(10);
  ASSERT_TRUE(t.wait_for_row(STATUS, NOT_MODIFIED)) << where(t);
  t.type("n");
  expect_exit_code_0(t);
  EXPECT_EQ(dir.read("notes.txt"), OLD_TEXT);
  EXPECT_FALSE(dir.exists("notes.BAK"));
}

const UndoneEdit UNDONE[] = {
    {"Backspace", {VTERM_KEY_BACKSPACE}},
    {"LeftDel", {VTERM_KEY_LEFT, VTERM_KEY_DEL}},
};

INSTANTIATE_TEST_SUITE_P(Edits, ChangedBack, ::testing::ValuesIn(UNDONE),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What the saved file is ----------------------------------------------

// Types "x" at the start of notes.txt and exits; the editor must end.
void type_x_and_exit(PtyTerminal& t) {
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.type("x");
  ASSERT_TRUE(t.wait_for_row(0, "xold text")) << where(t);
  t.press_function(10);
  expect_exit_code_0(t);
}

TEST(Saving, ThePermissionBitsStay) {
  TempDir dir;
  PtyOptions options = notes(dir, {"-b"});
  ASSERT_EQ(chmod(dir.file("notes.txt").c_str(), 0640), 0);
  PtyTerminal t(options);
  type_x_and_exit(t);
  EXPECT_EQ(dir.read("notes.txt"), std::string("x") + OLD_TEXT);
  EXPECT_EQ(file_mode(dir.file("notes.txt")), 0640u);
}

// A link stays a link; the file it names gets the text, and the backup
// stands beside that file.
TEST(Saving, ASymbolicLinkStaysALink) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
  dir.write("real/notes.txt", OLD_TEXT);
  ASSERT_EQ(symlink("real/notes.txt", dir.file("link.txt").c_str()), 0);
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"-b", "link.txt"};
  PtyTerminal t(options);
  type_x_and_exit(t);
  struct stat st;
  ASSERT_EQ(lstat(dir.file("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.read("real/notes.txt"), std::string("x") + OLD_TEXT);
  EXPECT_EQ(dir.read("real/notes.BAK"), OLD_TEXT);
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"link.txt", "real"}));
}

// Two names for one file: both see the new text.
TEST(Saving, AFileWithTwoHardLinksIsWrittenInPlace) {
  TempDir dir;
  PtyOptions options = notes(dir, {});
  ASSERT_EQ(link(dir.file("notes.txt").c_str(), dir.file("other.txt").c_str()), 0);
  PtyTerminal t(options);
  type_x_and_exit(t);
  EXPECT_EQ(dir.read("notes.txt"), std::string("x") + OLD_TEXT);
  EXPECT_EQ(dir.read("other.txt"), std::string("x") + OLD_TEXT);
}

// A copy of the old text left beside the file by a rewrite in place that
// did not finish is named on the first screen, in place of the start
// message; saving again leaves it where it is.
TEST(Saving, AKeptCopyOfTheOldTextIsNamedOnLoadingAndStays) {
  TempDir dir;
  PtyOptions options = notes(dir, {});
  ASSERT_EQ(link(dir.file("notes.txt").c_str(), dir.file("other.txt").c_str()), 0);
  dir.write("notes.txt.kept", "older text\r\n");
  PtyTerminal t(options);
  EXPECT_TRUE(t.wait_for_row(STATUS, " A copy of the old text was kept in notes.txt.kept."))
      << where(t);
  type_x_and_exit(t);
  EXPECT_EQ(dir.read("notes.txt"), std::string("x") + OLD_TEXT);
  EXPECT_EQ(dir.read("notes.txt.kept"), "older text\r\n");
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"notes.txt", "notes.txt.kept", "other.txt"}));
}

// A file with an ACL keeps it, and its mode, after an edit and Exit, as
// getfacl shows them.
TEST(Saving, AnAclStaysAfterAnEditAndExit) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.write("notes.txt", OLD_TEXT);
  int status = -1;
  run_command({"setfacl", "-m", "u:65534:rw", dir.file("notes.txt")}, &status);
  if (status != 0) GTEST_SKIP() << "no setfacl, or no ACLs on this file system";
  const std::string acl = run_command({"getfacl", "-n", dir.file("notes.txt")});
  ASSERT_TRUE(contains(acl, "user:65534:rw-")) << acl;
  const unsigned mode = file_mode(dir.file("notes.txt"));
  TmuxSession tmux(notes_in_pane(dir, ""));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("10Exit")) << tmux.capture();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("xold text")) << tmux.capture();
  tmux.send_keys({"F10"});
  ASSERT_TRUE(ended_with_code_0(tmux, dir)) << tmux.capture();
  EXPECT_EQ(dir.read("notes.txt"), std::string("x") + OLD_TEXT);
  EXPECT_EQ(run_command({"getfacl", "-n", dir.file("notes.txt")}), acl);
  EXPECT_EQ(file_mode(dir.file("notes.txt")), mode);
  EXPECT_EQ(files_in(dir).count("notes.$$$"), 0u);
}

// A pipe's reader that goes away in the middle of a save: the write fails
// with the message and the editor stays. The test holds the pipe's reading
// end, so the text it put in waits there for the editor to load.
TEST(Saving, APipeWhoseReaderGoesAwayGivesTheWriteError) {
  TempDir dir;
  const std::string pipe = dir.file("p");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string text;
  while (text.size() < 12000) text += "line " + std::to_string(text.size()) + "\r\n";
  int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(writer);
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"p"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_row(0, "line 0")) << where(t);
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  // One page of room: the save fills it and waits for the reader.
  const int room = 4096;
  ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, room), room);
  t.type("x");
  ASSERT_TRUE(t.wait_for_row(0, "xline 0")) << where(t);
  t.press_function(10);
  // Looked at here, not through the screen: the editor draws nothing
  // while it waits for room.
  int waiting = 0;
  for (int tries = 0; tries < 5000 && waiting < room; ++tries) {
    if (ioctl(reader, FIONREAD, &waiting) != 0 || waiting < room) usleep(1000);
  }
  ASSERT_EQ(waiting, room);
  close(reader);
  ASSERT_TRUE(t.wait_for_row(STATUS, " An error ocurred while writing the file.")) << where(t);
  EXPECT_FALSE(t.exited());
}

// A disk that fills up, made for real with a file-size limit. SIGXFSZ is
// left as the shell gives it (its default ends a program): the editor
// must not die of it, as the write reports the error.
TEST(Saving, AFullDiskKeepsTheOldFileAndTheEditorStays) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string old_text = std::string(1000, 'o') + "\r\n";
  dir.write("notes.txt", old_text);
  TmuxSession tmux(notes_in_pane(dir, "ulimit -f 1; "));
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("10Exit")) << tmux.capture();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text("xooo")) << tmux.capture();
  tmux.send_keys({"F10"});
  ASSERT_TRUE(tmux.wait_for_text(" Unable to write modified file.  The disk is full."))
      << tmux.capture();
  EXPECT_EQ(dir.read("notes.txt"), old_text);
  EXPECT_EQ(files_in(dir).count("notes.$$$"), 0u);
  EXPECT_FALSE(tmux.pane_dead());
  EXPECT_FALSE(dir.exists("status.txt"));  // still editing
  // Quit asks, as the buffer is still modified; Y ends without writing.
  tmux.send_keys({"F9"});
  ASSERT_TRUE(tmux.wait_for_text(" File changes will not be saved, continue quitting (Y or N)?"))
      << tmux.capture();
  tmux.send_text("y");
  ASSERT_TRUE(ended_with_code_0(tmux, dir)) << tmux.capture();
  EXPECT_EQ(dir.read("notes.txt"), old_text);
}

// ---- A file that may not be written ---------------------------------------

// The file's mode decides, whoever runs the editor (root included).
TEST(Saving, AReadOnlyFileIsRefusedAndTheEditorStays) {
  TempDir dir;
  PtyOptions options = notes(dir, {"-b"});
  ASSERT_EQ(chmod(dir.file("notes.txt").c_str(), 0444), 0);
  PtyTerminal t(options);
  ASSERT_TRUE(t.wait_for_text("10Exit")) << where(t);
  t.type("x");
  ASSERT_TRUE(t.wait_for_row(0, "xold text")) << where(t);
  long before = bells(t);
  t.press_function(10);
  ASSERT_TRUE(t.wait_for_row(STATUS, " File is marked read only, Use Rename or Quit.")) << where(t);
  EXPECT_TRUE(t.wait_until([&] { return bells(t) > before; })) << "no beep with the refusal";
  EXPECT_FALSE(t.exited());
  EXPECT_EQ(dir.read("notes.txt"), OLD_TEXT);
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"notes.txt"}));
  EXPECT_EQ(file_mode(dir.file("notes.txt")), 0444u);

  // Still editing: the next key restores the status row and is typed.
  t.type("y");
  ASSERT_TRUE(t.wait_for_row(0, "xyold text")) << where(t);
  EXPECT_TRUE(t.wait_for_row(STATUS, " Buffer: notes.txt")) << where(t);
  t.press_function(9);
  ASSERT_TRUE(
      t.wait_for_row(STATUS, " File changes will not be saved, continue quitting (Y or N)?"))
      << where(t);
  t.type("y");
  expect_exit_code_0(t);
  EXPECT_EQ(dir.read("notes.txt"), OLD_TEXT);
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"notes.txt"}));
}

}  // namespace
