// "Rename" (F5 of the start set): the name the buffer is saved under next.
// It touches no file; Exit and Backup then write under the new name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "files/buffers.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/text_buffer.h"

namespace {

constexpr int STATUS_ROW = 23;
const std::string TO_EDITING_SET = "<M-F1>";
const std::string FROM_EDITING_SET = "<M-F1><M-F1>";
const char CHANGED[] = " File was changed on disk since it was read, save anyway (Y or N)?";
const char UNMODIFIED[] = " File has NOT been modified, save anyway (Y or N)?";

// Buffer and Rename share a field and a ring, so Down may recall the
// other's entry: the field is emptied character by character instead.
const std::string EMPTY_FIELD = "<Home>" + repeat("<Del>", 60);
std::string rename_to(const std::string& name) { return "<F5>" + EMPTY_FIELD + name + "<Enter>"; }
std::string buffer(const std::string& name) { return "<F3>" + EMPTY_FIELD + name + "<Enter>"; }
std::string typed(const std::string& text) { return TO_EDITING_SET + text + FROM_EDITING_SET; }
std::string message(const RunResult& r) { return trimmed(r.row_text(STATUS_ROW)); }

RunSpec notes(const std::string& keys) {
  RunSpec spec;
  spec.args = {"notes.txt"};
  spec.files = {{"notes.txt", "old\n"}, {"sub/keep.txt", "k"}};
  spec.keys = keys;
  return spec;
}

struct NameCase {
  const char* name;
  std::string typed;
  std::string buffer_name;  // the name afterwards
  std::string shown;        // the message row afterwards, trimmed
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class RenameName : public testing::TestWithParam<NameCase> {};

TEST_P(RenameName, TheNameAndTheStatusRow) {
  const NameCase& c = GetParam();
  RunResult r = run_editor(notes(rename_to(c.typed)));
  EXPECT_EQ(std::string(edit.file_name), c.buffer_name);
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 40), padded(c.shown, 40));
  EXPECT_EQ(r.beeps, 0);
  EXPECT_EQ(r.file("notes.txt"), "old\n");
  // No file is made under the new name.
  if (c.buffer_name != "notes.txt" && c.buffer_name != "sub/keep.txt") {
    EXPECT_FALSE(r.exists(c.buffer_name));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameName,
    testing::Values(
        NameCase{"ANewFile", "new.txt", "new.txt", " Buffer: new.txt"},
        NameCase{"TrimmedCaseKept", "  New File.Markdown  ", "New File.Markdown",
                 " Buffer: New File.Markdown"},
        NameCase{"InAnExistingDirectory", "sub/new.txt", "sub/new.txt", " Buffer: sub/new.txt"},
        NameCase{"AnExistingFile", "sub/keep.txt", "sub/keep.txt", " Buffer: sub/keep.txt"},
        NameCase{"AMissingDirectory", "nodir/new.txt", "notes.txt",
                 " The filename given is invalid."},
        NameCase{"EmptyAnswer", "", "notes.txt", " Buffer: notes.txt"},
        NameCase{"BlankAnswer", "    ", "notes.txt", " Buffer: notes.txt"}),
    CaseName());

TEST(RenameCommand, TheStatusRowShowsTheFirst32Characters) {
  std::string name = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  RunResult r = run_editor(notes(rename_to(name)));
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 41), " Buffer: " + name.substr(0, 32));
}

// Exit writes the text under the new name, with the buffer's own line
// ends; the old file stays as it was.
TEST(RenameCommand, ExitWritesUnderTheNewName) {
  RunResult r = run_editor(notes(typed("x") + rename_to("new.txt") + "<F10>"));
  EXPECT_TRUE(r.ended) << r.grid();
  EXPECT_EQ(r.file("new.txt"), "xold\n");
  EXPECT_EQ(r.file("notes.txt"), "old\n");
}

// Renaming changes nothing about whether the buffer is modified.
TEST(RenameCommand, AnUnmodifiedBufferStaysUnmodified) {
  RunResult r = run_editor(notes(rename_to("new.txt") + "<F10>"));
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(message(r), UNMODIFIED);
  RunResult saved = run_editor(notes(rename_to("new.txt") + "<F10>y"));
  EXPECT_TRUE(saved.ended);
  EXPECT_EQ(saved.file("new.txt"), "old\n");
}

// A file already under the new name was never read by this buffer: Exit
// and Backup ask before writing over it.
TEST(RenameCommand, AFileUnderTheNewNameIsAskedAbout) {
  struct Case {
    const char* what;
    std::string save;
    std::string answer;
    std::string keep;  // sub/keep.txt afterwards
    bool ended;
  } cases[] = {
      {"Exit, yes", "<F10>", "y", "xold\n", true},
      {"Exit, no", "<F10>", "n", "k", false},
      {"Exit, Esc", "<F10>", "<Esc>", "k", false},
      {"Backup, yes", "<F8>", "y", "xold\n", false},
      {"Backup, no", "<F8>", "n", "k", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSpec spec = notes(typed("x") + rename_to("sub/keep.txt") + c.save);
    RunResult asked = run_editor(spec);
    EXPECT_EQ(message(asked), CHANGED);
    EXPECT_EQ(asked.cursor_col, 66);
    spec.keys += c.answer;
    RunResult r = run_editor(spec);
    EXPECT_EQ(r.ended, c.ended);
    EXPECT_EQ(r.file("sub/keep.txt"), c.keep);
    EXPECT_EQ(r.file("notes.txt"), "old\n");
  }
}

// Once written under the new name, the file there is the buffer's own.
TEST(RenameCommand, AfterBackupTheNewFileIsTheBuffersOwn) {
  RunResult r = run_editor(notes(typed("x") + rename_to("sub/keep.txt") + "<F8>y" + typed("y") +
                                 "<F10>"));
  EXPECT_TRUE(r.ended) << r.grid();
  EXPECT_EQ(r.file("sub/keep.txt"), "xyold\n");
}

// Renaming back to the file the buffer was read from asks nothing.
TEST(RenameCommand, BackToTheFileItWasReadFrom) {
  RunResult r = run_editor(
      notes(typed("x") + rename_to("new.txt") + rename_to("notes.txt") + "<F10>"));
  EXPECT_TRUE(r.ended) << r.grid();
  EXPECT_EQ(r.file("notes.txt"), "xold\n");
  EXPECT_FALSE(r.exists("new.txt"));
}

// The Buffer and Rename prompts share one field: each offers what the
// other was last given.
TEST(RenameCommand, SharesItsFieldWithBuffer) {
  RunResult first = run_editor(notes("<F5>"));
  EXPECT_EQ(message(first), " New buffer name: notes.txt");
  RunResult after_rename = run_editor(notes(rename_to("  new.txt ") + "<F3>"));
  EXPECT_EQ(message(after_rename), " Enter Filename: new.txt");
  RunResult after_buffer = run_editor(notes(buffer("other.txt") + "<F5>"));
  EXPECT_EQ(message(after_buffer), " New buffer name: other.txt");
}

// A renamed buffer is switched to by its new name.
TEST(RenameCommand, TheSwitchFindsTheRenamedBuffer) {
  RunSpec spec =
      notes(buffer("b.txt") + rename_to("zebra.txt") + buffer("notes") + buffer("zeb"));
  spec.files.push_back({"b.txt", "bbb\n"});
  RunResult r = run_editor(spec);
  EXPECT_EQ(buffers.current_slot, 1);
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 19), " Buffer: zebra.txt ");
  EXPECT_EQ(trimmed(r.row_text(0)), "bbb");
}

}  // namespace
