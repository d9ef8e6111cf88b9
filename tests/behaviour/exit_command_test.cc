// "Exit" (F10 of the start set) and its questions: a modified buffer is
// written without asking, an unmodified one is offered with " File has NOT
// been modified, save anyway (Y or N)?", and every other modified buffer
// with " Write buffer NAME (Y or N)?".
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/buffers.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/text_buffer.h"

namespace {

constexpr int kStatusRow = 23;
const std::string kExit = "<F10>";
const char kUnmodified[] = " File has NOT been modified, save anyway (Y or N)?";

// Expected texts keep their leading blank, so what has to go before a comparison is the padding at
// the end of the row.
std::string message(const RunResult& r) { return trimmed(r.row_text(kStatusRow)); }

// Four files exist in every run, whichever of them args opens. Tests that look for notes.BAK keep
// the default arguments with -b; tests with their own args judge a save by the file's text
// instead.
RunResult run(const std::string& keys, std::vector<std::string> args = {"-b", "notes.txt"},
              std::function<void()> at_key_read = nullptr) {
  RunSpec spec;
  spec.args = std::move(args);
  spec.files = {{"notes.txt", "old\r\n"}, {"a.txt", "aaa"}, {"b.txt", "bbb"}, {"c.txt", "ccc"}};
  spec.keys = keys;
  spec.at_key_read = std::move(at_key_read);
  return run_editor(spec);
}

TEST(ExitCommand, AModifiedBufferIsWrittenWithoutAQuestion) {
  RunResult r = run("x" + kExit);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.beeps, 0);
  EXPECT_EQ(r.file("notes.txt"), "xold\r\n");
  EXPECT_EQ(r.file("notes.BAK"), "old\r\n");
}

TEST(ExitCommand, AnUnmodifiedBufferAsksFirst) {
  RunResult r = run(kExit);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(message(r), kUnmodified);
  EXPECT_EQ(r.cursor_row, kStatusRow);
  // The question is 50 characters long and fills columns 0 to 49, so the cursor waits right behind
  // it.
  EXPECT_EQ(r.cursor_col, 50);
  EXPECT_EQ(r.beeps, 1);
}

TEST(ExitCommand, TheAnswersToTheUnmodifiedQuestion) {
  struct AnswerCase {
    const char* what;
    std::string answer;
    bool ended;
    bool written;
  } cases[] = {
      {"Y writes and ends", "y", true, true},
      {"upper-case Y as well", "Y", true, true},
      {"N ends without writing", "n", true, false},
      {"upper-case N as well", "N", true, false},
      {"Esc stays in the editor", "<Esc>", false, false},
      {"other keys are ignored until an answer", "q<Enter>1<F1>y", true, true},
      {"a paste is no answer", "<Paste:y>n", true, false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = run(kExit + c.answer);
    EXPECT_EQ(r.ended, c.ended);
    // Saving an unmodified buffer writes the same bytes back, so notes.txt reads "old" after
    // either answer; the backup is what tells a save from none.
    EXPECT_EQ(r.exists("notes.BAK"), c.written);
    EXPECT_EQ(r.file("notes.txt"), "old\r\n");
    EXPECT_EQ(r.beeps, 1);  // the question's own beep only
    if (!c.ended) {
      // After Esc the status line must be back and the cursor must have left the question for its
      // old place in the text.
      EXPECT_EQ(r.row_text(kStatusRow).rfind(" Buffer: notes.txt", 0), 0u);
      EXPECT_EQ(r.cursor_row, 0);
      EXPECT_EQ(r.cursor_col, 0);
    }
  }
}

TEST(ExitCommand, AResizeShowsTheQuestionAgain) {
  RunSpec spec;
  spec.args = {"notes.txt"};
  spec.files = {{"notes.txt", "old\r\n"}};
  spec.keys = kExit + "<Resize>";
  // With 30 rows the status row moves from 23 to 28, so message() and kStatusRow don't apply here.
  spec.resize_to = {{30, 100}};
  RunResult r = run_editor(spec);
  EXPECT_FALSE(r.ended);
  // The array's size counts the closing NUL, hence the - 1; the rest of the wider row is not
  // compared.
  EXPECT_EQ(r.row_text(28).substr(0, sizeof(kUnmodified) - 1), kUnmodified);
  EXPECT_EQ(r.cursor_row, 28);
  EXPECT_EQ(r.cursor_col, 50);
  // The question drawn again must still take an answer, not just be visible.
  spec.keys = kExit + "<Resize>y";
  r = run_editor(spec);
  EXPECT_TRUE(r.ended);
}

TEST(ExitCommand, ACharacterTypedAndDeletedCountsAsNotModified) {
  RunResult r = run("x<BS>" + kExit);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(message(r), kUnmodified);
  r = run("x<BS>" + kExit + "n");
  EXPECT_TRUE(r.ended);
  EXPECT_FALSE(r.exists("notes.BAK"));
}

TEST(ExitCommand, AFailedSaveKeepsTheEditorRunning) {
  RunSpec spec;
  spec.args = {"notes.txt"};
  spec.files = {{"notes.txt", "old\r\n"}};
  spec.keys = "x" + kExit;
  bool armed = false;
  bool modified = false;
  spec.at_key_read = [&] {
    // With one key left the "x" has been taken and F10 has yet to act, so the fault hits the
    // rename of this save. The flag keeps a further call at the same count from injecting it
    // twice.
    if (!armed && virtual_host_keys_left() == 1) {
      armed = true;
      inject_fault(FAULT_RENAME, 1);
    }
    // No keys left means that Exit has failed and the editor waits for input again. The state is
    // read here, while the session is still alive.
    if (virtual_host_keys_left() == 0) modified = buffer_modified(0);
  };
  RunResult r = run_editor(spec);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(message(r), " An error ocurred while renaming the scratch file.");
  EXPECT_TRUE(modified);
}

// Other buffers are opened from the command line; a fixture changes their
// text directly (as editing them after a switch would), since this test
// is about the walk over the slots, not about switching.
void change_slot_text(int k, char c) {
  // The byte is overwritten in place: the length stays and no flag is set, so Exit has to notice
  // the change from the text itself. A slot without a text block is left alone.
  if (buffers.slots[k].text_block != nullptr) buffers.slots[k].text_block[0] = static_cast<uint8_t>(c);
}

// The flag sits behind a shared pointer because copying a std::function copies its captures; with
// a plain bool each copy would have a flag of its own. It is never reset, so every run needs a new
// wrapper.
std::function<void()> once_at_start(std::function<void()> what) {
  auto done = std::make_shared<bool>(false);
  return [done, what] {
    if (*done) return;
    *done = true;
    what();
  };
}

TEST(ExitCommand, EveryOtherModifiedBufferIsAskedAboutInSlotOrder) {
  std::vector<std::string> args = {"notes.txt", "a.txt", "b.txt", "c.txt"};
  auto modify = once_at_start([] {
    change_slot_text(1, 'A');
    change_slot_text(3, 'C');
  });
  // Slot 0 is written at once; then slot 1 is asked, then slot 3 (slot 2
  // is not modified).
  RunResult asked = run("x" + kExit, args, modify);
  EXPECT_FALSE(asked.ended);
  EXPECT_EQ(message(asked), " Write buffer  a.txt (Y or N)?");
  // The fixed text takes 25 columns, 15 before the name and 10 after it, and "a.txt" adds 5.
  EXPECT_EQ(asked.cursor_col, 25 + 5);
  // The current buffer is on disk before the first question is answered.
  EXPECT_EQ(asked.file("notes.txt"), "xold\r\n");

  // The wrapper of the run before has fired already and would change nothing in this one.
  modify = once_at_start([] {
    change_slot_text(1, 'A');
    change_slot_text(3, 'C');
  });
  RunResult second = run("x" + kExit + "n", args, modify);
  EXPECT_EQ(message(second), " Write buffer  c.txt (Y or N)?");
  EXPECT_EQ(second.file("a.txt"), "aaa");

  modify = once_at_start([] {
    change_slot_text(1, 'A');
    change_slot_text(3, 'C');
  });
  RunResult done = run("x" + kExit + "ny", args, modify);
  EXPECT_TRUE(done.ended);
  EXPECT_EQ(done.file("a.txt"), "aaa");
  EXPECT_EQ(done.file("b.txt"), "bbb");
  EXPECT_EQ(done.file("c.txt"), "Ccc");
  // Unlike the question about an unmodified file, this one doesn't beep when it appears.
  EXPECT_EQ(done.beeps, 0);
}

TEST(ExitCommand, TheWriteQuestionTakesOnlyYOrN) {
  std::vector<std::string> args = {"notes.txt", "a.txt"};
  auto modify = once_at_start([] { change_slot_text(1, 'A'); });
  // Esc is no way out of this question: "q", Esc and Enter each beep once, which makes the three
  // beeps, and then "Y" writes.
  RunResult r = run("x" + kExit + "q<Esc><Enter>Y", args, modify);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.beeps, 3);
  EXPECT_EQ(r.file("a.txt"), "Aaa");
}

TEST(ExitCommand, TheWalkStartsAtTheCurrentSlotAndWrapsRound) {
  std::vector<std::string> args = {"notes.txt", "a.txt", "b.txt", "c.txt"};
  // Slot 2 current and modified; slots 0 and 1 modified: asked 0, then 1.
  auto setup = once_at_start([] {
    // This runs at the first key read, before "x" is taken, so the "x" lands in b.txt. The edit
    // state is stored before another slot is selected.
    store_edit_state();
    select_slot(2);
    change_slot_text(0, 'N');
    change_slot_text(1, 'A');
  });
  RunResult r = run("x" + kExit, args, setup);
  // The walk goes 2, 3, 0, 1: slot 2 is written unasked, slot 3 is unmodified and passed over, and
  // slot 0 is the first to be asked about.
  EXPECT_EQ(r.file("b.txt"), "xbbb");
  EXPECT_EQ(message(r), " Write buffer  notes.txt (Y or N)?");
  setup = once_at_start([] {
    store_edit_state();
    select_slot(2);
    change_slot_text(0, 'N');
    change_slot_text(1, 'A');
  });
  r = run("x" + kExit + "y", args, setup);
  EXPECT_EQ(message(r), " Write buffer  a.txt (Y or N)?");
  // The "y" writes slot 0 before the question about slot 1 comes up.
  EXPECT_EQ(r.file("notes.txt"), "Nld\r\n");
}

TEST(ExitCommand, ALongNameShowsItsFirstFiftyCharacters) {
  const std::string name = std::string(51, 'n') + ".txt";  // 55 characters
  RunSpec spec;
  spec.args = {"notes.txt", name};
  spec.files = {{"notes.txt", "old"}, {name, "long"}};
  spec.keys = "x" + kExit;
  spec.at_key_read = once_at_start([] { change_slot_text(1, 'L'); });
  RunResult r = run_editor(spec);
  EXPECT_EQ(message(r), " Write buffer  " + name.substr(0, 50) + " (Y or N)?");
  // 25 columns of fixed text and 50 of the name; the last "n" and ".txt" are cut off.
  EXPECT_EQ(r.cursor_col, 75);
}

}  // namespace
