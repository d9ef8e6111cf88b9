// "Buffer" (F3 of the start set): switching to an open buffer by the first
// letters of its name, opening a new one, and what each buffer keeps.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "files/buffers.h"
#include "platform/posix/faults.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/text_buffer.h"

namespace {

constexpr int STATUS_ROW = 23;
// The editor starts in set 2; Alt-F1 steps 2 -> 0 -> 1 -> 2.
const std::string TO_EDITING_SET = "<M-F1>";
const std::string TO_SET_1 = "<M-F1><M-F1>";
const std::string FROM_EDITING_SET = "<M-F1><M-F1>";
const std::string FROM_SET_1 = "<M-F1>";

// Down empties the field, so the name typed is the whole answer.
std::string buffer(const std::string& name) { return "<F3><Down>" + name + "<Enter>"; }

std::string message(const RunResult& r) { return trimmed(r.row_text(STATUS_ROW)); }
std::string status_name(const RunResult& r) { return r.row_text(STATUS_ROW).substr(0, 40); }
std::string named(const std::string& name) { return padded(" Buffer: " + name, 40); }

// Each slot as the run left it, taken when the keys ran out.
struct Slot {
  bool in_use = false;
  std::string name;
  std::string text;
  FileBuffer record;
  bool modified = false;
};
struct Table {
  int current = -1;
  Slot slots[MAX_BUFFERS];
};

RunResult run(RunSpec spec, Table* table) {
  spec.at_key_read = [table] {
    if (virtual_host_keys_left() != 0) return;
    store_edit_state();
    table->current = buffers.current_slot;
    for (int k = 0; k < MAX_BUFFERS; ++k) {
      const FileBuffer& record = buffers.slots[k];
      Slot& slot = table->slots[k];
      slot.in_use = record.text_block != nullptr;
      if (!slot.in_use) continue;
      slot.name = record.file_name;
      slot.text.assign(reinterpret_cast<const char*>(record.text_block), record.text_end);
      slot.record = record;
      slot.modified = buffer_modified(k);
    }
  };
  return run_editor(spec);
}

RunSpec two_notes(const std::string& keys) {
  RunSpec spec;
  spec.args = {"notes.txt", "notes.bak", "other.txt"};
  spec.files = {{"notes.txt", "txt\r\n"}, {"notes.bak", "bak\r\n"}, {"other.txt", "other\r\n"}};
  spec.keys = keys;
  return spec;
}

struct SwitchCase {
  const char* name;
  std::string keys;
  int current;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class BufferSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(BufferSwitch, TheFirstBufferTheNameBeginsAfterTheCurrentOne) {
  Table table;
  RunResult r = run(two_notes(GetParam().keys), &table);
  EXPECT_EQ(table.current, GetParam().current) << r.grid();
  EXPECT_EQ(status_name(r), named(table.slots[table.current].name));
  EXPECT_EQ(r.beeps, 0);
  // Switching opens nothing; a name no buffer begins opens slot 3.
  EXPECT_EQ(table.slots[3].in_use, GetParam().current == 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BufferSwitch,
    testing::Values(SwitchCase{"PrefixGoesToTheNextMatch", buffer("notes"), 1},
                    SwitchCase{"AndAgainComesBack", buffer("notes") + buffer("notes"), 0},
                    SwitchCase{"BlanksAroundAreTrimmed", buffer("  oth  "), 2},
                    SwitchCase{"FullNameOfTheCurrentStaysThere", buffer("notes.txt"), 0},
                    SwitchCase{"FullNameOfAnother", buffer("notes.bak"), 1},
                    SwitchCase{"CaseCounts", buffer("NOTES.TXT"), 3},
                    SwitchCase{"EmptyAnswer", buffer(""), 0},
                    SwitchCase{"BlankAnswer", buffer("   "), 0}),
    CaseName());

TEST(BufferCommand, AnEmptyAnswerRestoresTheStatusLine) {
  RunSpec spec = two_notes(buffer("   "));
  RunResult r = run_editor(spec);
  EXPECT_EQ(status_name(r), named("notes.txt"));
  EXPECT_EQ(r.row_text(0).substr(0, 3), "txt");
}

TEST(BufferCommand, TheSwitchedToBufferIsDrawn) {
  RunResult r = run_editor(two_notes(buffer("notes")));
  EXPECT_EQ(trimmed(r.row_text(0)), "bak");
  EXPECT_EQ(r.cursor_row, 0);
  EXPECT_EQ(r.cursor_col, 0);
}

// The first prompt offers the first buffer's name; the field keeps what
// was last answered, trimmed.
TEST(BufferCommand, ThePromptOffersTheLastName) {
  RunResult first = run_editor(two_notes("<F3>"));
  EXPECT_EQ(message(first), " Enter Filename: notes.txt");
  RunResult again = run_editor(two_notes(buffer("  other  ") + "<F3>"));
  EXPECT_EQ(message(again), " Enter Filename: other");
}

TEST(BufferCommand, ANameOfNoBufferOpensItsFile) {
  Table table;
  RunSpec spec = two_notes(buffer("more.txt"));
  spec.files.push_back({"more.txt", "line one\r\nline two\r\n"});
  RunResult r = run(spec, &table);
  EXPECT_EQ(table.current, 3);
  EXPECT_EQ(table.slots[3].name, "more.txt");
  EXPECT_EQ(table.slots[3].text, "line one\r\nline two\r\n");
  EXPECT_FALSE(table.slots[3].modified);
  EXPECT_EQ(trimmed(r.row_text(0)), "line one");
  EXPECT_EQ(trimmed(r.row_text(1)), "line two");
  EXPECT_EQ(status_name(r), named("more.txt"));
}

TEST(BufferCommand, ANewNameGivesAnEmptyBufferAndNoFile) {
  Table table;
  RunResult r = run(two_notes(buffer("new.txt")), &table);
  EXPECT_EQ(table.current, 3);
  EXPECT_EQ(table.slots[3].name, "new.txt");
  EXPECT_EQ(table.slots[3].text, "");
  EXPECT_FALSE(table.slots[3].modified);
  EXPECT_EQ(status_name(r), named("new.txt"));
  EXPECT_FALSE(r.exists("new.txt"));
}

// Whatever the buffer left behind used, a new one starts afresh.
TEST(BufferCommand, ANewBufferStartsInInsertModeForwardAtTheScreenWidth) {
  Table table;
  std::string keys = TO_SET_1 + "<F2><Down>40<Enter><F9>" + FROM_SET_1 + "<Ins>" + buffer("new.txt");
  RunResult r = run(two_notes(keys), &table);
  ASSERT_EQ(table.current, 3);
  const FileBuffer& fresh = table.slots[3].record;
  EXPECT_EQ(fresh.insert_mode, INSERT_ON);
  EXPECT_EQ(fresh.search_direction, 0);
  EXPECT_EQ(fresh.wrap_width, 80);
  EXPECT_EQ(fresh.select_mode, 0);
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(59), "Forward   Insert     ");
  const FileBuffer& left = table.slots[0].record;
  EXPECT_EQ(left.insert_mode, INSERT_OFF);
  EXPECT_NE(left.search_direction, 0);
  EXPECT_EQ(left.wrap_width, 40);
}

// A round trip through another buffer leaves the first exactly as it was:
// the same screen, the same record.
TEST(BufferCommand, EachBufferKeepsItsStateAcrossSwitches) {
  RunSpec spec;
  spec.args = {"a.txt", "b.txt"};
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += "line " + std::to_string(i) + "\n";
  spec.files = {{"a.txt", lines}, {"b.txt", "bbb\r\n"}};
  // In a.txt: down the file, overstrike, reverse search, width 50, select
  // mode on with a selection; in b.txt: typing, a cursor of its own.
  std::string in_a = TO_SET_1 + "<F2><Down>50<Enter><F9>" + FROM_SET_1 + TO_EDITING_SET +
                     "<PgDn><Down><Down><Right><Ins><F1><Right><Right>" + FROM_EDITING_SET;
  std::string away = buffer("b") + TO_EDITING_SET + "xy<Down>" + FROM_EDITING_SET + buffer("a");
  Table before, after;
  spec.keys = in_a;
  RunResult stayed = run(spec, &before);
  spec.keys = in_a + away;
  RunResult returned = run(spec, &after);
  ASSERT_EQ(after.current, 0);
  EXPECT_EQ(returned.grid(), stayed.grid());
  const FileBuffer& was = before.slots[0].record;
  const FileBuffer& is = after.slots[0].record;
  EXPECT_EQ(is.cursor_offset, was.cursor_offset);
  EXPECT_EQ(is.window_top, was.window_top);
  EXPECT_EQ(is.cursor_pos, was.cursor_pos);
  EXPECT_EQ(is.insert_mode, INSERT_OFF);
  EXPECT_NE(is.search_direction, 0);
  EXPECT_EQ(is.wrap_width, 50);
  EXPECT_NE(is.select_mode, 0);
  EXPECT_EQ(is.selection_start, was.selection_start);
  EXPECT_EQ(is.selection_end, was.selection_end);
  EXPECT_EQ(is.line_ends, was.line_ends);
  EXPECT_EQ(after.slots[1].text, "xybbb\r\n");
  EXPECT_TRUE(after.slots[1].modified);
  EXPECT_FALSE(after.slots[0].modified);
}

// Each buffer goes out with the line ends of the file it came from.
TEST(BufferCommand, EachBufferKeepsItsLineEndKind) {
  RunSpec spec;
  spec.args = {"unix.txt"};
  spec.files = {{"unix.txt", "one\ntwo\n"}, {"dos.txt", "one\r\ntwo\r\n"}};
  spec.keys = TO_EDITING_SET + "x" + FROM_EDITING_SET + buffer("dos.txt") + TO_EDITING_SET +
              "y" + FROM_EDITING_SET + buffer("new.txt") + TO_EDITING_SET + "z<Enter>" +
              FROM_EDITING_SET + "<F10>yy";
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended) << r.grid();
  EXPECT_EQ(r.file("unix.txt"), "xone\ntwo\n");
  EXPECT_EQ(r.file("dos.txt"), "yone\r\ntwo\r\n");
  EXPECT_EQ(r.file("new.txt"), "z\n");
}

std::vector<std::string> eight_names() {
  std::vector<std::string> names;
  for (int k = 0; k < MAX_BUFFERS; ++k) names.push_back("f" + std::to_string(k) + ".txt");
  return names;
}

// Eight buffers are the most; a ninth name takes over one that is empty
// and unmodified (never the current one), or is refused.
TEST(BufferCommand, WithEightBuffersAnEmptyUnmodifiedOneIsTakenOver) {
  struct Case {
    const char* what;
    std::vector<int> with_text;  // the other slots are new, empty files
    std::string before;          // keys before the ninth name
    int taken;                   // NO_SLOT: refused
  } cases[] = {
      {"the first empty after slot 0", {0, 1, 2, 4, 5, 6, 7}, "", 3},
      {"slot 0 comes last", {1, 2, 3, 4, 5, 6, 7}, buffer("f3"), 0},
      {"never the current one", {1, 2, 3, 4, 5, 6, 7}, "", NO_SLOT},
      {"all hold text", {0, 1, 2, 3, 4, 5, 6, 7}, "", NO_SLOT},
      {"an emptied buffer is modified", {0, 1, 2, 3, 4, 5, 6, 7},
       buffer("f5") + TO_EDITING_SET + "<F9>" + FROM_EDITING_SET + buffer("f0"), NO_SLOT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSpec spec;
    spec.args = eight_names();
    for (int k : c.with_text) spec.files.push_back({spec.args[k], "text\r\n"});
    spec.files.push_back({"ninth.txt", "nine\r\n"});
    spec.keys = c.before + buffer("ninth.txt");
    Table table;
    RunResult r = run(spec, &table);
    if (c.taken == NO_SLOT) {
      EXPECT_EQ(message(r), " All availiable buffers are being used.");
      for (int k = 0; k < MAX_BUFFERS; ++k) EXPECT_EQ(table.slots[k].name, spec.args[k]);
      continue;
    }
    EXPECT_EQ(table.current, c.taken);
    EXPECT_EQ(table.slots[c.taken].name, "ninth.txt");
    EXPECT_EQ(table.slots[c.taken].text, "nine\r\n");
    EXPECT_EQ(status_name(r), named("ninth.txt"));
  }
}

// A name that cannot be loaded gives its slot up; the buffer that was
// current stays so, with its cursor and window, and nothing is redrawn.
TEST(BufferCommand, AFailedLoadGivesTheSlotUp) {
  struct Case {
    const char* what;
    std::string name;
    std::string message;
  } cases[] = {
      {"missing directory", "nodir/x.txt", " The filename given was invalid."},
      {"too large", "big.txt", " This file is too large to edit.  Maximum file size is 65535 bytes."},
      {"a directory", "sub", " The filename given was invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSpec spec = two_notes("");
    spec.files.push_back({"big.txt", filler(70000)});
    spec.files.push_back({"sub/inside.txt", "x"});
    std::string lines;
    for (int i = 1; i <= 60; ++i) lines += "line " + std::to_string(i) + "\r\n";
    spec.files[0].second = lines;
    std::string moved = TO_EDITING_SET + "<PgDn><Down><Right>" + FROM_EDITING_SET;
    spec.keys = moved;
    Table before;
    RunResult stayed = run(spec, &before);
    // Twice: the given-up slot is never switched to, the name fails again.
    spec.keys = moved + buffer(c.name) + buffer(c.name);
    Table after;
    RunResult r = run(spec, &after);
    EXPECT_EQ(message(r), c.message);
    EXPECT_EQ(after.current, 0);
    EXPECT_FALSE(after.slots[3].in_use);
    EXPECT_EQ(r.blocks_held, stayed.blocks_held);
    EXPECT_EQ(after.slots[0].record.cursor_offset, before.slots[0].record.cursor_offset);
    EXPECT_EQ(after.slots[0].record.window_top, before.slots[0].record.window_top);
    EXPECT_EQ(after.slots[0].record.cursor_pos, before.slots[0].record.cursor_pos);
    for (int row = 0; row < STATUS_ROW; ++row) EXPECT_EQ(r.row_text(row), stayed.row_text(row));
    EXPECT_EQ(r.cursor_row, stayed.cursor_row);
    EXPECT_EQ(r.cursor_col, stayed.cursor_col);
    // The next key clears the message and edits the same buffer.
    spec.keys += TO_EDITING_SET + "q";
    RunResult typed = run(spec, &after);
    EXPECT_EQ(status_name(typed), named("notes.txt"));
  }
}

// A taken-over slot 0 that fails stays open, empty, under the failed name.
TEST(BufferCommand, ATakenOverSlotZeroThatFailsStaysEmpty) {
  RunSpec spec;
  spec.args = eight_names();
  for (int k = 1; k < MAX_BUFFERS; ++k) spec.files.push_back({spec.args[k], "text\r\n"});
  spec.keys = buffer("f3") + buffer("nodir/x.txt");
  Table table;
  RunResult r = run(spec, &table);
  EXPECT_EQ(message(r), " The filename given was invalid.");
  EXPECT_EQ(table.current, 3);
  ASSERT_TRUE(table.slots[0].in_use);
  EXPECT_EQ(table.slots[0].name, "nodir/x.txt");
  EXPECT_EQ(table.slots[0].text, "");
}

TEST(BufferCommand, MemoryRefusedAndNothingToTakeOver) {
  RunSpec spec = two_notes(buffer("new.txt"));
  // Armed at the first key, so that start-up's own blocks are granted.
  bool armed = false;
  spec.at_key_read = [&armed] {
    if (!armed) inject_fault(FAULT_ALLOCATE, 1);
    armed = true;
  };
  RunResult r = run_editor(spec);
  clear_faults();
  EXPECT_EQ(message(r), " Not enough memory to open another buffer.");
  EXPECT_EQ(buffers.current_slot, 0);
  EXPECT_EQ(buffers.slots[3].text_block, nullptr);
  EXPECT_EQ(trimmed(r.row_text(0)), "txt");
}

// A copy of the old text left behind by a save that did not finish is
// named when the Buffer command loads the file, as at start-up.
TEST(BufferCommand, TheKeptCopyNoticeIsShown) {
  RunSpec spec = two_notes(buffer("more.txt"));
  spec.files.push_back({"more.txt", "new\r\n"});
  spec.files.push_back({"more.txt.kept", "old\r\n"});
  RunResult r = run_editor(spec);
  EXPECT_EQ(message(r), " A copy of the old text was kept in more.txt.kept.");
  EXPECT_EQ(trimmed(r.row_text(0)), "new");
}

}  // namespace
