// The prompts' records, their recall rings as store_entry fills them, and
// the shared string operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "prompt/prompt_line.h"

namespace {

// Checks the global prompt records, the recall rings that store_entry fills from a prompt's input,
// and the string helpers used with them. A ring is a flat array of equal slots, and newest_slot
// points at the latest entry; accept stands in for a user's answer, and entries reads the ring
// back from the newest. Since the records are global and some share an input and a ring, tests
// reset them before relying on their contents. The later ring tests trace where an entry lands
// when the ring is empty, repeated, full or shared.
struct SpecCase {
  PromptSpec* spec;
  const char* text;
  int column;
  int length;
  int slots;
};

// The field starts one column after the prompt's text: 19 characters for the line number prompt
// give column 20. Prompts that share a ring must agree in length and slot count.
const SpecCase kSpecs[] = {
    {&write_prompt, " Write to what file:", 21, 60, 6},
    {&goto_line_prompt, " Go to line number:", 20, 10, 6},
    {&include_prompt, " File to include:", 18, 60, 6},
    {&old_string_prompt, " Old string:", 13, 60, 8},
    {&new_string_prompt, " New string:", 13, 60, 6},
    {&find_prompt, " ??????? Find:", 15, 60, 8},
    {&filename_prompt, " Enter Filename:", 17, 60, 8},
    {&width_prompt, " Set width to:", 15, 6, 5},
    {&new_name_prompt, " New buffer name:", 18, 60, 8},
};

// history_end is one past the last slot, so 66 bytes in slots of 11 give 6.
int slot_count(const PromptSpec* spec) {
  return static_cast<int>((spec->history_end - spec->history_start) / spec->slot_size);
}

// The division rounds down, so slot should point at the start of a slot in this prompt's ring.
int slot_index(const PromptSpec* spec, const char* slot) {
  return static_cast<int>((slot - spec->history_start) / spec->slot_size);
}

// Does not wrap: i must already lie between 0 and the slot count less one.
char* slot_at(PromptSpec* spec, int i) { return spec->history_start + i * spec->slot_size; }

// Clearing max_length + 1 bytes first keeps a terminator even when strncpy fills the whole field;
// longer text is cut at max_length.
void accept(PromptSpec* spec, const char* text) {
  std::memset(spec->input, 0, spec->max_length + 1u);
  std::strncpy(spec->input, text, spec->max_length);
  store_entry(spec);
}

// The ring's entries from the newest backwards, as Up shows them.
std::vector<std::string> entries(PromptSpec* spec) {
  std::vector<std::string> out;
  int n = slot_count(spec);
  int at = slot_index(spec, spec->newest_slot);
  // Adding n before the remainder keeps the index from going negative: with 6 slots and the newest
  // at 2, the order is 2, 1, 0, 5, 4, 3.
  for (int i = 0; i < n; ++i) out.emplace_back(slot_at(spec, (at - i + n) % n));
  return out;
}

class PromptRing : public ::testing::Test {
 protected:
  void SetUp() override { reset_prompts(); }
  // The records outlive the test, so they are emptied again for whatever runs next.
  void TearDown() override { reset_prompts(); }
};

TEST(PromptSpecs, HaveTheirTextsColumnsLengthsAndRings) {
  reset_prompts();
  for (const SpecCase& c : kSpecs) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(c.spec->prompt_text, c.text);
    EXPECT_EQ(c.spec->field_column, c.column);
    EXPECT_EQ(c.spec->field_column, std::strlen(c.text) + 1);
    EXPECT_EQ(c.spec->max_length, c.length);
    // The extra byte is for the terminating zero.
    EXPECT_EQ(c.spec->slot_size, c.length + 1);
    EXPECT_EQ(slot_count(c.spec), c.slots);
    EXPECT_EQ(c.spec->newest_slot, c.spec->history_start);
  }
  // Compares addresses, not characters: the prompt shows the buffer itself, so writing to
  // find_prompt_text changes what it displays.
  EXPECT_EQ(find_prompt.prompt_text, find_prompt_text);
}

TEST(PromptSpecs, FindAndOldStringShareInputAndRingAsDoFileNameAndNewName) {
  EXPECT_EQ(find_prompt.input, old_string_prompt.input);
  EXPECT_EQ(find_prompt.history_start, old_string_prompt.history_start);
  EXPECT_EQ(find_prompt.history_end, old_string_prompt.history_end);
  EXPECT_EQ(filename_prompt.input, new_name_prompt.input);
  EXPECT_EQ(filename_prompt.history_start, new_name_prompt.history_start);
  EXPECT_EQ(filename_prompt.history_end, new_name_prompt.history_end);
  // Every other prompt has an input and a ring of its own.
  std::vector<const char*> inputs;
  for (const SpecCase& c : kSpecs) {
    // Skips the second prompt of each sharing pair, whose input is already covered by its partner.
    if (c.spec == &old_string_prompt || c.spec == &new_name_prompt) continue;
    for (const char* seen : inputs) EXPECT_NE(seen, c.spec->input) << c.text;
    inputs.push_back(c.spec->input);
  }
}

TEST_F(PromptRing, ResetEmptiesEveryInputAndSlot) {
  // Six characters are the most that the shortest field, the width prompt's, can take.
  for (const SpecCase& c : kSpecs) accept(c.spec, "123456");
  // Overwrites just the seven question marks after the leading blank, without a terminator, so the
  // reset has something to restore.
  std::memcpy(find_prompt_text + 1, "Forward", 7);
  reset_prompts();
  for (const SpecCase& c : kSpecs) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.spec->newest_slot, c.spec->history_start);
    for (int i = 0; i <= c.spec->max_length; ++i) EXPECT_EQ(c.spec->input[i], 0);
    for (const char* p = c.spec->history_start; p < c.spec->history_end; ++p) EXPECT_EQ(*p, 0);
  }
  EXPECT_STREQ(find_prompt_text, " ??????? Find:");
}

// After a reset the newest slot is empty and is filled first, so three entries occupy slots 0 to
// 2.
TEST_F(PromptRing, KeepsTheNewestFirstAndOneEmptySlotAfterIt) {
  accept(&goto_line_prompt, "one");
  accept(&goto_line_prompt, "two");
  accept(&goto_line_prompt, "three");
  EXPECT_EQ(entries(&goto_line_prompt),
            (std::vector<std::string>{"three", "two", "one", "", "", ""}));
  EXPECT_EQ(slot_index(&goto_line_prompt, goto_line_prompt.newest_slot), 2);
}

// Only an exact match with the newest entry is dropped; comparing just the typed length would take
// "thr" for a repeat of "three".
TEST_F(PromptRing, StoresNothingForARepeatButAPrefixIsNew) {
  accept(&goto_line_prompt, "one");
  accept(&goto_line_prompt, "three");
  accept(&goto_line_prompt, "three");
  EXPECT_EQ(entries(&goto_line_prompt)[1], "one");
  accept(&goto_line_prompt, "thr");
  EXPECT_EQ(entries(&goto_line_prompt),
            (std::vector<std::string>{"thr", "three", "one", "", "", ""}));
}

// The sixth entry lands in slot 5, and emptying the slot after it wraps to slot 0, where a1 was.
TEST_F(PromptRing, AFullRingDropsItsOldestEntry) {
  const char* six[] = {"a1", "a2", "a3", "a4", "a5", "a6"};
  for (const char* entry : six) accept(&goto_line_prompt, entry);
  // Six slots keep five entries and the empty slot after the newest.
  EXPECT_EQ(entries(&goto_line_prompt),
            (std::vector<std::string>{"a6", "a5", "a4", "a3", "a2", ""}));
}

TEST_F(PromptRing, AnEmptyAnswerTakesTheSlotAfterTheNewestAndIsReusedNext) {
  accept(&width_prompt, "10");
  accept(&width_prompt, "20");
  accept(&width_prompt, "");
  int empty_at = slot_index(&width_prompt, width_prompt.newest_slot);
  EXPECT_EQ(empty_at, 2);
  EXPECT_EQ(entries(&width_prompt), (std::vector<std::string>{"", "20", "10", "", ""}));
  // A second empty answer stores again: the empty newest slot is the target.
  accept(&width_prompt, "");
  EXPECT_EQ(slot_index(&width_prompt, width_prompt.newest_slot), empty_at);
  accept(&width_prompt, "30");
  EXPECT_EQ(slot_index(&width_prompt, width_prompt.newest_slot), empty_at);
  EXPECT_EQ(entries(&width_prompt), (std::vector<std::string>{"30", "20", "10", "", ""}));
}

// The four entries fill slots 0 to 3, so the empty answer takes slot 4 and clears slot 0, which
// drops "1".
TEST_F(PromptRing, AnEmptyAnswerDropsTheOldestOfAFullRing) {
  const char* four[] = {"1", "2", "3", "4"};
  for (const char* entry : four) accept(&width_prompt, entry);
  accept(&width_prompt, "");
  EXPECT_EQ(entries(&width_prompt), (std::vector<std::string>{"", "4", "3", "2", ""}));
}

// Entry i goes to slot i modulo 5, so 11 ends in slot 1 and the cleared slot 2 loses 7, leaving 11
// back to 8.
TEST_F(PromptRing, TheStoringWrapsFromTheLastSlotToTheFirst) {
  for (int i = 0; i < 12; ++i) accept(&width_prompt, std::to_string(i).c_str());
  EXPECT_EQ(entries(&width_prompt), (std::vector<std::string>{"11", "10", "9", "8", ""}));
  for (const char* p = width_prompt.history_start; p < width_prompt.history_end;
       p += width_prompt.slot_size) {
    // The last byte of a slot must stay zero, or reading a full-length entry would run into the
    // next slot.
    EXPECT_EQ(p[width_prompt.max_length], 0);
  }
}

TEST_F(PromptRing, APairSharesItsRingButKeepsANewestSlotEach) {
  accept(&find_prompt, "alpha");
  accept(&old_string_prompt, "beta");
  // Replace's newest slot was still the first one, which Find had filled,
  // so its entry went into the slot after it.
  EXPECT_EQ(slot_index(&old_string_prompt, old_string_prompt.newest_slot), 1);
  EXPECT_STREQ(old_string_prompt.newest_slot, "beta");
  EXPECT_EQ(slot_index(&find_prompt, find_prompt.newest_slot), 0);
  // The slot after the other prompt's newest was emptied by it.
  EXPECT_STREQ(slot_at(&find_prompt, 0), "alpha");
  EXPECT_EQ(slot_at(&find_prompt, 2)[0], 0);
  // Both see the same input: what one accepted is the other's default.
  EXPECT_STREQ(find_prompt.input, "beta");
}

TEST(PromptStrings, StringLengthCountsBytesBeforeTheFirstZero) {
  EXPECT_EQ(string_length(""), 0);
  EXPECT_EQ(string_length("abc"), 3);
  EXPECT_EQ(string_length("ab\0cd"), 2);
  // A length of 4000 does not fit in 8 bits, so a byte-sized counter would show up here.
  std::string long_text(4000, 'x');
  EXPECT_EQ(string_length(long_text.c_str()), long_text.size());
  EXPECT_EQ(string_length("\xFF\x80"), 2);
}

TEST(PromptStrings, CaseChangesOnlyTouchAsciiLetters) {
  // The counter is an int because a uint8_t would wrap at 255 and the loop would not end.
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    uint8_t b = static_cast<uint8_t>(c);
    uint8_t up = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : b;
    uint8_t low = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : b;
    EXPECT_EQ(to_upper(b), up);
    EXPECT_EQ(to_lower(b), low);
  }
  // The neighbours of the ranges, by name.
  EXPECT_EQ(to_upper(0x60), 0x60);
  EXPECT_EQ(to_upper(0x7B), 0x7B);
  EXPECT_EQ(to_lower(0x40), 0x40);
  EXPECT_EQ(to_lower(0x5B), 0x5B);
  // E1h is the code of a small a with the top bit set, so a conversion that ignored that bit would
  // change it.
  EXPECT_EQ(to_upper(0xE1), 0xE1);
}

TEST(PromptStrings, UpperCaseStringChangesInPlaceUpToTheTerminator) {
  char text[] = "notes.txt \x82z{`\0abc";
  upper_case_string(text);
  EXPECT_STREQ(text, "NOTES.TXT \x82Z{`");
  // The embedded zero is at index 14, so the bytes from 15 on lie past the string's end and must
  // keep their case.
  EXPECT_STREQ(text + 15, "abc");
  char empty[] = "";
  upper_case_string(empty);
  EXPECT_STREQ(empty, "");
}

}  // namespace
