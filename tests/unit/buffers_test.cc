// The buffer table: finding, switching and giving up slots, and the
// modified test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "files/buffers.h"
#include "files/load_file.h"
#include "platform/posix/faults.h"
#include "screen/status_line.h"
#include "startup/startup.h"
#include "tests/harness/case_name.h"

namespace {

// Slots backed by blocks of the test's own, never given to DOS.
class BufferSlots : public testing::Test {
 protected:
  // Sixteen bytes per slot bound the text a test may hand to use(), which copies it with no length
  // check; the longest here is four bytes.
  static uint8_t blocks[MAX_BUFFERS][16];

  void SetUp() override { reset_program_state(); }
  // Both the slots and edit are cleared, because select_slot copies a record with its block
  // pointer into edit.
  void TearDown() override {
    for (FileBuffer& slot : buffers.slots) slot.text_block = nullptr;
    edit.text_block = nullptr;
  }
  // Makes slot k look freshly loaded: its block, name, length and bytes are set, and the stored
  // fingerprint matches them. buffer_modified(k) is therefore false until a test changes the text
  // or its length.
  void use(int k, const char* name = "", const char* text = "") {
    FileBuffer& slot = buffers.slots[k];
    slot.text_block = blocks[k];
    std::snprintf(slot.file_name, sizeof slot.file_name, "%s", name);
    slot.text_end = static_cast<Offset>(std::strlen(text));
    std::memcpy(blocks[k], text, slot.text_end);
    // Must follow the pointer, length and bytes, since the fingerprint is computed from what the
    // slot holds at this moment.
    Fingerprint f = text_fingerprint(k);
    slot.fingerprint_sum = f.sum;
    slot.fingerprint_mix = f.mix;
  }
};
uint8_t BufferSlots::blocks[MAX_BUFFERS][16];

TEST_F(BufferSlots, NextSlotWrapsFromSevenToZero) {
  EXPECT_EQ(next_slot(0), 1);
  EXPECT_EQ(next_slot(6), 7);
  EXPECT_EQ(next_slot(7), 0);
}

// With slots 0 and 1 open and 1 current, the search gives 2. Once the others are open too it gives
// NO_SLOT, and freeing slot 0 makes that one the answer.
TEST_F(BufferSlots, FreeSlotIsSoughtFromOneAndSkipsTheCurrent) {
  use(0);
  use(1);
  buffers.current_slot = 1;
  EXPECT_EQ(find_free_slot(), 2);
  for (int k = 2; k < MAX_BUFFERS; ++k) use(k);
  EXPECT_EQ(find_free_slot(), NO_SLOT);
  buffers.slots[0].text_block = nullptr;
  EXPECT_EQ(find_free_slot(), 0);  // slot 0 comes last
  // Slot 0 still has no block here, so being current is the one thing that keeps it from being
  // offered.
  buffers.current_slot = 0;
  EXPECT_EQ(find_free_slot(), NO_SLOT);  // never the current slot
}

// Each slot below 3 fails for a different reason: 0 is current, 1 holds text, and 2 is empty but
// its fingerprint is still that of "gone". Slot 4 has no block, which leaves 3.
TEST_F(BufferSlots, ReusableSlotIsOpenEmptyAndUnmodified) {
  use(0, "A", "");   // current
  use(1, "B", "text");
  use(3, "D", "");
  FileBuffer& emptied = buffers.slots[2];
  use(2, "C", "gone");
  emptied.text_end = 0;  // its loaded text was deleted: modified
  buffers.slots[4].text_end = 0;  // a free slot with stale fields
  EXPECT_EQ(find_reusable_slot(), 3);
  // A length of 2 rules out slot 3. Slot 0 is open, empty and unmodified, so only its being
  // current excludes it now.
  buffers.slots[3].text_end = 2;
  EXPECT_EQ(find_reusable_slot(), NO_SLOT);  // the current slot is never offered
}

// A slot without a block and one with an empty text both have the fingerprint 0, 0, so a new,
// empty buffer compares as unchanged.
TEST_F(BufferSlots, EmptyAndFreeSlotsAreNotModified) {
  Fingerprint free_slot = text_fingerprint(5);
  EXPECT_EQ(free_slot.sum, 0);
  EXPECT_EQ(free_slot.mix, 0);
  use(1, "NEW", "");
  EXPECT_FALSE(buffer_modified(1));
}

// The stored fingerprint stays that of "abc" throughout, so the answer depends on the present text
// and not on whether edits took place.
TEST_F(BufferSlots, TypingAndDeletingAgainIsNotAModification) {
  use(1, "F", "abc");
  FileBuffer& slot = buffers.slots[1];
  std::memcpy(blocks[1], "abxc", 4);
  slot.text_end = 4;
  EXPECT_TRUE(buffer_modified(1));
  std::memcpy(blocks[1], "abc", 3);
  slot.text_end = 3;
  EXPECT_FALSE(buffer_modified(1));
  // Same length and same letters in another order: the fingerprint has to depend on position as
  // well as on the bytes.
  std::memcpy(blocks[1], "acb", 3);
  EXPECT_TRUE(buffer_modified(1));
}

TEST_F(BufferSlots, ReleaseGivesUpEveryBlockButSlotZeros) {
  use(0, "ZERO");
  // Slot 0 keeps its block even when released. The block here is a static array, which must not
  // reach dos_free_block.
  release_slot(0);
  EXPECT_NE(buffers.slots[0].text_block, nullptr);
  // A real block, so that giving it back is what DOS expects.
  buffers.slots[2].text_block = dos_allocate_block();
  ASSERT_NE(buffers.slots[2].text_block, nullptr);
  release_slot(2);
  EXPECT_EQ(buffers.slots[2].text_block, nullptr);
}

// edit is a working copy of the current slot's record. Changes made in it are written back by
// store_edit_state before select_slot loads the next record, and they return when slot 0 is
// selected again.
TEST_F(BufferSlots, SwitchingCopiesTheWholeRecordBothWays) {
  use(0, "FIRST", "one");
  use(1, "SECOND", "two");
  select_slot(0);
  edit.cursor_offset = 2;
  edit.insert_mode = INSERT_OFF;
  store_edit_state();
  select_slot(1);
  EXPECT_EQ(buffers.current_slot, 1);
  EXPECT_STREQ(edit.file_name, "SECOND");
  // Slot 1 brings its own insert mode along; the INSERT_OFF set for slot 0 must not carry over.
  EXPECT_EQ(edit.insert_mode, INSERT_ON);
  EXPECT_STREQ(status.status_name, "SECOND");
  select_slot(0);
  EXPECT_EQ(edit.cursor_offset, 2);
  EXPECT_EQ(edit.insert_mode, INSERT_OFF);
}

// The marker 'L' is the 32nd character, at index 31, so a name cut one character too early would
// fail the comparison.
TEST_F(BufferSlots, StatusShowsTheFirst32CharactersOfALongName) {
  std::string name(40, 'n');
  name[31] = 'L';
  use(3, name.c_str());
  select_slot(3);
  EXPECT_EQ(std::string(status.status_name), name.substr(0, 32));
}

// No slot is free and none is empty enough to reuse, so the request fails and slot 2 stays
// current.
TEST_F(BufferSlots, OpeningWithEveryBufferHoldingTextIsRefused) {
  for (int k = 0; k < MAX_BUFFERS; ++k) use(k, "F", "text");
  select_slot(2);
  Result opened = open_new_buffer("another.txt");
  EXPECT_FALSE(opened.ok);
  EXPECT_STREQ(opened.message, " All availiable buffers are being used.");
  EXPECT_EQ(buffers.current_slot, 2);
}

TEST_F(BufferSlots, OpeningWhenMemoryIsRefusedAndNothingCanBeReused) {
  use(0, "F", "text");
  // Slot 1 is free, so the attempt gets as far as asking for a block; the first allocation from
  // here on is the one refused.
  inject_fault(FAULT_ALLOCATE, 1);
  Result opened = open_new_buffer("another.txt");
  // Cleared before the checks, so that a fault left unused cannot hit a later test.
  clear_faults();
  EXPECT_FALSE(opened.ok);
  EXPECT_STREQ(opened.message, " Not enough memory to open another buffer.");
  EXPECT_EQ(buffers.current_slot, 0);
  EXPECT_EQ(buffers.slots[1].text_block, nullptr);
}

TEST_F(BufferSlots, ANameTooLongForTheHostIsRefusedBeforeASlotIsTaken) {
  use(0, "F", "text");
  std::string name(HOST_PATH_MAX + 1, 'n');
  Result opened = open_new_buffer(name.c_str());
  EXPECT_FALSE(opened.ok);
  EXPECT_STREQ(opened.message, " The filename given was invalid.");
  EXPECT_EQ(buffers.slots[1].text_block, nullptr);
}

struct MatchCase {
  const char* typed;
  const char* buffer_name;
  bool matches;
};

// Takes the slots and their cleanup from BufferSlots and adds the parameter, so each case starts
// from a reset table.
class NameMatches : public BufferSlots, public testing::WithParamInterface<MatchCase> {};

TEST_P(NameMatches, TypedNameMustBeginTheBufferName) {
  use(1, GetParam().buffer_name);
  EXPECT_EQ(name_matches(GetParam().typed, 1), GetParam().matches);
}

// The typed text is the prefix and the buffer name the longer string: "NOTE" finds "NOTES.TXT" but
// not the other way round. An empty typed name matches nothing, although it begins every string.
INSTANTIATE_TEST_SUITE_P(Cases, NameMatches,
                         testing::Values(MatchCase{"NOTE", "NOTE", true},
                                         MatchCase{"NOTE", "NOTES.TXT", true},
                                         MatchCase{"NOTE", "NOTEBOOK", true},
                                         MatchCase{"NOTES.TXT", "NOTE", false},
                                         MatchCase{"note", "NOTES.TXT", false},  // case counts
                                         MatchCase{"", "NOTES.TXT", false},
                                         MatchCase{"b", "a", false}));

// The search starts after the current slot, comes round to the current
// one last and skips free slots.
TEST_F(BufferSlots, MatchingSlotIsSoughtFromTheSlotAfterTheCurrent) {
  struct Case {
    int current;
    const char* typed;
    int found;
  } cases[] = {
      {0, "notes", 1}, {1, "notes", 4},   {4, "notes", 0}, {0, "notes.txt", 0},
      {1, "notes.txt", 0}, {0, "other", NO_SLOT}, {0, "NOTES", NO_SLOT}, {4, "notes.b", 1},
  };
  use(0, "notes.txt");
  use(1, "notes.bak");
  use(4, "notes");
  // Named but without a block, so the slot is free. If it were not skipped, "notes" sought from
  // slot 1 would give 2 instead of 4.
  std::snprintf(buffers.slots[2].file_name, sizeof buffers.slots[2].file_name, "notes.free");
  for (const Case& c : cases) {
    // From slot 4 the search for "notes" passes the end of the table and finds "notes.txt" in slot
    // 0. From slot 0, "notes.txt" is found only after the full round.
    buffers.current_slot = c.current;
    EXPECT_EQ(find_matching_slot(c.typed), c.found) << c.current << " " << c.typed;
  }
}

struct LineCase {
  const char* name;
  const char* text;
  Offset cursor;
  uint16_t total;
  uint16_t cursor_line;
};

class CountLines : public testing::TestWithParam<LineCase> {};

// The cursor's line starts at 1 even in an empty text, whose total is 0.
TEST_P(CountLines, TotalAndTheCursorsLine) {
  const LineCase& c = GetParam();
  const uint8_t* text = reinterpret_cast<const uint8_t*>(c.text);
  LineCount counted = count_lines(text, static_cast<Offset>(std::strlen(c.text)), c.cursor);
  EXPECT_EQ(counted.total, c.total);
  EXPECT_EQ(counted.cursor_line, c.cursor_line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountLines,
    testing::Values(LineCase{"Empty", "", 0, 0, 1},
                    LineCase{"NoCr", "abc def", 7, 1, 1},
                    LineCase{"TwoLinesCursorOnSecond", "abc\r\ndef\r\n", 5, 3, 2},
                    LineCase{"TwoLinesCursorAtEnd", "abc\r\ndef\r\n", 10, 3, 3},
                    LineCase{"CursorOnTheCr", "abc\r\ndef", 3, 2, 1},
                    LineCase{"LineCountsOnceBeyondItsLf", "abc\r\ndef", 4, 2, 1},
                    LineCase{"LastLineWithoutBreak", "a\r\nb\r\nc", 6, 3, 3},
                    LineCase{"LoneCrs", "a\rb\r", 3, 2, 2},
                    LineCase{"OnlyABreakCountsTheEmptyLineAfterIt", "\r\n", 0, 2, 1}),
    CaseName());

}  // namespace
