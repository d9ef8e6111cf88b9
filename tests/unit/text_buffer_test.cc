// The text primitives on texts set up directly in a block of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/display.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

// Gives the primitives a block to work on through the global edit and display states, which are
// reset before each test so that no cursor, scroll or text end carries over. The block starts as
// 0xEE, which is neither CR nor LF, and the pointer to it is cleared before the fixture that owns
// it goes away.
class TextBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit = EditState{};
    display = DisplayState{};
    block_.assign(TEXT_BLOCK_SIZE, 0xEE);
    edit.text_block = block_.data();
  }
  void TearDown() override { edit.text_block = nullptr; }

  // Puts the text at offset 0; `end` below its length leaves the rest as
  // bytes above the text, which no primitive may take for text.
  void load(const std::string& text, int end = -1) {
    // Bytes beyond the new text keep what an earlier case left there, so a primitive that reads
    // past text_end can meet stale line breaks.
    std::memcpy(block_.data(), text.data(), text.size());
    edit.text_end = static_cast<Offset>(end < 0 ? text.size() : end);
  }
  void fill(uint16_t length, uint8_t byte) {
    std::memset(block_.data(), byte, length);
    edit.text_end = length;
  }
  std::string text_now() const {
    // Stops at text_end, so bytes that a removal left above it do not show.
    return std::string(reinterpret_cast<const char*>(block_.data()), edit.text_end);
  }

  std::vector<uint8_t> block_;
};

// Selects the primitive a table row runs, so that one table can cover all six.
enum class Op { FIND_PREV_CR, SKIP_LINE_BREAK, LINE_START, PREV_LINE_START, FIND_LINE_END, NEXT_LINE };

struct LineCase {
  const char* what;
  std::string text;
  int end;  // -1: the whole text
  Op op;
  Offset arg;
  Offset want;
  bool want_found;  // only for FIND_LINE_END and NEXT_LINE
};

// A CR ends a line and takes a directly following LF with it. In "ab\r\ncd\r\nef" the lines start
// at 0, 4 and 8, so prev_line_start(9) goes back to 8 and then to 4. find_prev_cr returns 0 both
// for a CR at offset 0 and for no CR, yet line_start must tell them apart: "\r\nx" gives 2 and
// "xy" gives 0.
const LineCase kLineCases[] = {
    {"empty text: line_start(0)", "", -1, Op::LINE_START, 0, 0, false},
    {"empty text: find_line_end fails", "", -1, Op::FIND_LINE_END, 0, 0, false},
    {"empty text: next_line fails", "", -1, Op::NEXT_LINE, 0, 0, false},
    {"one unterminated line", "abc", -1, Op::NEXT_LINE, 0, 3, false},
    {"CR LF ends the line at text_end", "abc\r\n", -1, Op::NEXT_LINE, 0, 5, true},
    {"the empty last line has no next", "abc\r\n", -1, Op::NEXT_LINE, 5, 5, false},
    {"the empty last line starts at text_end", "abc\r\n", -1, Op::LINE_START, 5, 5, false},
    {"a position on the CR belongs to its line", "abc\r\n", -1, Op::LINE_START, 3, 0, false},
    {"lone CR at the end: find_line_end", "abc\r", -1, Op::FIND_LINE_END, 0, 3, true},
    {"lone CR at the end: next_line", "abc\r", -1, Op::NEXT_LINE, 0, 4, true},
    {"lone CR inside the text is a break", "ab\rcd", -1, Op::NEXT_LINE, 0, 3, true},
    {"CR at offset 0 found by find_prev_cr", "\r\nx", -1, Op::FIND_PREV_CR, 3, 0, false},
    {"CR at offset 0 starts line 2", "\r\nx", -1, Op::LINE_START, 3, 2, false},
    {"no CR at all: find_prev_cr gives 0", "xy", -1, Op::FIND_PREV_CR, 2, 0, false},
    {"no CR at all: line_start gives 0", "xy", -1, Op::LINE_START, 2, 0, false},
    {"find_prev_cr(0) is 0", "\r\n", -1, Op::FIND_PREV_CR, 0, 0, false},
    {"find_prev_cr looks below the offset only", "a\rb\r", -1, Op::FIND_PREV_CR, 3, 1, false},
    {"an LF alone is an ordinary character", "a\nb\r\n", -1, Op::NEXT_LINE, 0, 5, true},
    {"find_line_end from the CR itself", "ab\rc", -1, Op::FIND_LINE_END, 2, 2, true},
    {"find_line_end at text_end fails", "ab\r", -1, Op::FIND_LINE_END, 3, 3, false},
    {"a CR above text_end is not text", "ab\r\n", 2, Op::FIND_LINE_END, 0, 2, false},
    {"skip CR LF", "a\r\nb", -1, Op::SKIP_LINE_BREAK, 1, 3, false},
    {"skip a lone CR", "a\rb", -1, Op::SKIP_LINE_BREAK, 1, 2, false},
    {"only one CR is skipped", "\r\r\n", -1, Op::SKIP_LINE_BREAK, 0, 1, false},
    {"an LF without CR is not skipped", "a\nb", -1, Op::SKIP_LINE_BREAK, 1, 1, false},
    {"not on a CR: unchanged", "abc", -1, Op::SKIP_LINE_BREAK, 1, 1, false},
    {"an LF above text_end is not skipped", "a\r\n", 2, Op::SKIP_LINE_BREAK, 1, 2, false},
    {"a CR at text_end is not skipped", "a\r", 1, Op::SKIP_LINE_BREAK, 1, 1, false},
    {"prev_line_start from the third line", "ab\r\ncd\r\nef", -1, Op::PREV_LINE_START, 9, 4, false},
    {"prev_line_start from the second line", "ab\r\ncd\r\nef", -1, Op::PREV_LINE_START, 5, 0, false},
    {"prev_line_start in the first line", "ab\r\ncd", -1, Op::PREV_LINE_START, 1, 0, false},
    {"prev_line_start over lone CRs", "a\rb\rc", -1, Op::PREV_LINE_START, 4, 2, false},
    {"prev_line_start over an empty line", "a\r\n\r\nb", -1, Op::PREV_LINE_START, 5, 3, false},
};

TEST_F(TextBufferTest, LinePrimitives) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.what);
    load(c.text, c.end);
    switch (c.op) {
      case Op::FIND_PREV_CR: EXPECT_EQ(find_prev_cr(c.arg), c.want); break;
      case Op::SKIP_LINE_BREAK: EXPECT_EQ(skip_line_break(c.arg), c.want); break;
      case Op::LINE_START: EXPECT_EQ(line_start(c.arg), c.want); break;
      case Op::PREV_LINE_START: EXPECT_EQ(prev_line_start(c.arg), c.want); break;
      // A failed search still has a defined offset, which is text_end. On success this one stops
      // on the CR, while next_line goes past the break: for "abc\r" they give 3 and 4.
      case Op::FIND_LINE_END: {
        const Found f = find_line_end(c.arg);
        EXPECT_EQ(f.offset, c.want);
        EXPECT_EQ(f.found, c.want_found);
        break;
      }
      case Op::NEXT_LINE: {
        const Found f = next_line(c.arg);
        EXPECT_EQ(f.offset, c.want);
        EXPECT_EQ(f.found, c.want_found);
        break;
      }
    }
  }
}

TEST_F(TextBufferTest, CursorLineStartFollowsTheCursor) {
  load("one\r\ntwo\rthree");
  // The lines start at 0, 5 and 9. Cursors 3 and 8 stand on a CR and still belong to the line it
  // ends; 14 is text_end, in the last line.
  const Offset cursors[] = {0, 3, 5, 8, 9, 10, 14};
  const Offset starts[] = {0, 0, 5, 5, 9, 9, 9};
  for (size_t i = 0; i < std::size(cursors); ++i) {
    edit.cursor_offset = cursors[i];
    EXPECT_EQ(cursor_line_start(), starts[i]) << "cursor " << cursors[i];
  }
}

// Offsets at the top of a full block must not wrap round to 0.
TEST_F(TextBufferTest, LinesAtTheTopOfAFullText) {
  fill(MAX_TEXT, 'x');
  // The break fills the last two bytes, so the line after it is empty and starts at text_end
  // itself. Reaching it counts as found, but asking for the line after that fails.
  block_[MAX_TEXT - 2] = CR;
  block_[MAX_TEXT - 1] = LF;
  EXPECT_EQ(next_line(0).offset, MAX_TEXT);
  EXPECT_TRUE(next_line(0).found);
  EXPECT_FALSE(next_line(MAX_TEXT).found);
  EXPECT_EQ(next_line(MAX_TEXT).offset, MAX_TEXT);
  EXPECT_EQ(line_start(MAX_TEXT), MAX_TEXT);
  EXPECT_EQ(prev_line_start(MAX_TEXT), 0);
  EXPECT_EQ(find_prev_cr(MAX_TEXT), MAX_TEXT - 2);

  block_[MAX_TEXT - 1] = CR;  // a lone CR as the very last byte
  // No text follows this CR, so the byte above must not be tested for an LF and the skip is a
  // single byte.
  EXPECT_EQ(skip_line_break(MAX_TEXT - 1), MAX_TEXT);
  EXPECT_EQ(find_line_end(MAX_TEXT - 1).offset, MAX_TEXT - 1);
}

// The wanted value is the column on the screen: the column in the line less the scroll, held
// between 0 and screen_columns - 1.
struct ColumnCase {
  const char* what;
  std::string text;
  Offset cursor;
  uint8_t scroll;
  uint16_t screen_columns;
  uint8_t want;
};

std::string letters(size_t n) { return std::string(n, 'x'); }

// TABs go to the next multiple of 8, so "ab\tc" runs 2, 8, 9; with scroll 8 that shows at 1, and
// with scroll 16 at 0. Columns above 255 must be counted in more than 8 bits: 290 less 248 is 42,
// and 256 without scroll is held at 79, where a wrapped count would give 0.
const ColumnCase kColumnCases[] = {
    {"empty text", "", 0, 0, 80, 0},
    {"after ab TAB c", "ab\tc", 4, 0, 80, 9},
    {"after ab TAB c, scroll 8", "ab\tc", 4, 8, 80, 1},
    {"after ab TAB c, scroll 16", "ab\tc", 4, 16, 80, 0},
    {"a TAB at column 5 ends at 8", "12345\t", 6, 0, 80, 8},
    {"a TAB at column 8 ends at 16", "12345678\t", 9, 0, 80, 16},
    {"two TABs", "\t\t", 2, 0, 80, 16},
    {"an LF takes one column", "a\nb", 3, 0, 80, 3},
    {"a position on the CR", "ab\r\n", 2, 0, 80, 2},
    {"counted from the line start", "abc\r\nde", 7, 0, 80, 2},
    {"counted from a lone CR", "abc\rde", 6, 0, 80, 2},
    {"the last column", letters(79), 79, 0, 80, 79},
    {"past the last column", letters(80), 80, 0, 80, 79},
    {"300 characters", letters(300), 300, 0, 80, 79},
    {"at the first shown column", letters(8), 8, 8, 80, 0},
    {"left of the view", letters(3), 3, 8, 80, 0},
    {"absolute 290 with scroll 248", letters(290), 290, 248, 80, 42},
    {"absolute 260 with scroll 248", letters(260), 260, 248, 80, 12},
    {"absolute 256 with scroll 0", letters(256), 256, 0, 80, 79},
    {"a very long line, scroll 248", letters(65000), 65000, 248, 80, 79},
    {"a wide screen", letters(150), 150, 0, 200, 150},
    {"a tab crossing the right edge", std::string(79, 'x') + "\t", 80, 0, 80, 79},
};

TEST_F(TextBufferTest, CursorColumn) {
  for (const ColumnCase& c : kColumnCases) {
    SCOPED_TRACE(c.what);
    load(c.text);
    edit.cursor_offset = c.cursor;
    edit.scroll_columns = c.scroll;
    display.screen_columns = c.screen_columns;
    // Column 33 is no case's answer, so a match below proves that the call stored its result. Row
    // 7 and the wanted column 55 must survive it.
    edit.cursor_pos = make_pos(7, 33);
    edit.wanted_column = 55;
    EXPECT_EQ(cursor_column(), c.want);
    // Must come after the call above, which stores the column as well as returning it.
    EXPECT_EQ(cursor_col(), c.want);
    EXPECT_EQ(cursor_row(), 7) << "the row is kept";
    EXPECT_EQ(edit.wanted_column, 55) << "wanted_column is not touched";
  }
}

struct LineColumnCase {
  const char* what;
  std::string text;
  Offset offset;
  // Wider than an offset because TABs stretch a line: 8,192 of them already reach column 65,536.
  uint32_t want;
};

// The line's own column: no scroll, no screen edge, no 8-bit wrap; and
// neither the cursor nor the window is involved.
const LineColumnCase kLineColumnCases[] = {
    {"the line start", "abc", 0, 0},
    {"after ab TAB c", "ab\tc", 4, 9},
    {"counted from the line start", "abc\r\nde", 7, 2},
    {"counted from a lone CR", "abc\rde", 6, 2},
    {"past the screen's width", letters(300), 300, 300},
    {"past 255 by a TAB", letters(255) + "\t", 256, 256},
    {"a very long line", letters(65000), 65000, 65000},
};

TEST_F(TextBufferTest, LineColumnCountsTheWholeLine) {
  for (const LineColumnCase& c : kLineColumnCases) {
    SCOPED_TRACE(c.what);
    load(c.text);
    // These values would spoil the result if line_column used them: the scroll would take off 8
    // and the screen edge would hold 300 at 79. Unlike cursor_column, it must also leave the
    // stored position alone.
    edit.cursor_offset = 1;
    edit.cursor_pos = make_pos(7, 33);
    edit.scroll_columns = 8;
    display.screen_columns = 80;
    EXPECT_EQ(line_column(c.offset), c.want);
    EXPECT_EQ(edit.cursor_offset, 1);
    EXPECT_EQ(edit.cursor_pos, make_pos(7, 33));
  }
}

struct RoomCase {
  const char* what;
  uint16_t length;
  uint16_t count;
  bool want_ok;
};

// The sum of length and count may reach 65,535 but not pass it. It has to be taken in more than 16
// bits, since 1 + 65,535 would wrap to 0 and seem to fit.
const RoomCase kRoomCases[] = {
    {"fills the block to 65,535", 65534, 1, true},
    {"one byte past 65,535 fails", 65535, 1, false},
    {"a count that would wrap a 16-bit sum fails", 1, 65535, false},
    {"the largest count on an empty text", 0, 65535, true},
    {"a big gap that fits exactly", 30000, 35535, true},
    {"a big gap one byte too large", 30000, 35536, false},
    {"a count of 0 on a full text", 65535, 0, true},
};

TEST_F(TextBufferTest, MakeRoomLimit) {
  for (const RoomCase& c : kRoomCases) {
    SCOPED_TRACE(c.what);
    fill(c.length, 'a');
    // Marks the last byte so the move can be seen. With the cursor at 0 the whole text is the
    // tail, and 'z' must end up count bytes higher.
    if (c.length > 0) block_[c.length - 1] = 'z';
    edit.cursor_offset = 0;
    const bool ok = make_room(c.count);
    EXPECT_EQ(ok, c.want_ok);
    if (ok) {
      // Both operands are promoted to int, so the expected sum cannot wrap as a 16-bit one could.
      EXPECT_EQ(edit.text_end, c.length + c.count);
      if (c.length > 0) {
        EXPECT_EQ(block_[c.length + c.count - 1], 'z') << "the tail moved up";
      }
    } else {
      // A refusal must leave both the length and the bytes as they were, so the caller can carry
      // on with the old text.
      EXPECT_EQ(edit.text_end, c.length);
      if (c.length > 0) {
        EXPECT_EQ(block_[c.length - 1], 'z');
      }
      // In a text of one byte, the first byte is also the marked last one.
      EXPECT_EQ(block_[0], c.length > 1 ? 'a' : 'z');
    }
  }
}

// The gap opens at offset 2, so "cdef" moves from 2 to 5 and the end from 6 to 9. The cursor stays
// at the start of the gap, and the contents of the three new bytes are left unchecked.
TEST_F(TextBufferTest, MakeRoomOpensAGapAtTheCursor) {
  load("abcdef");
  edit.cursor_offset = 2;
  edit.window_top = 0;
  edit.cursor_pos = make_pos(3, 2);
  ASSERT_TRUE(make_room(3));
  EXPECT_EQ(edit.text_end, 9);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block_.data()), 2), "ab");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block_.data()) + 5, 4), "cdef");
  EXPECT_EQ(edit.cursor_offset, 2);
  EXPECT_EQ(edit.cursor_pos, make_pos(3, 2));
}

// With the cursor at text_end there is no tail, so the length grows while the existing bytes stay
// put.
TEST_F(TextBufferTest, MakeRoomAtTheEndMovesNothing) {
  load("abc");
  edit.cursor_offset = 3;
  ASSERT_TRUE(make_room(2));
  EXPECT_EQ(edit.text_end, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block_.data()), 3), "abc");
}

TEST_F(TextBufferTest, MakeRoomAtOffsetZeroOfANearlyFullText) {
  fill(65534, 0);
  // Neighbouring bytes differ, which exposes a wrong copy order. Source and target overlap by all
  // but one byte, so copying from the bottom up would write byte 0 over byte 1 before that was
  // read, and smear it through the text.
  for (uint32_t i = 0; i < 65534; ++i) block_[i] = static_cast<uint8_t>(i * 7);
  edit.cursor_offset = 0;
  ASSERT_TRUE(make_room(1));
  for (uint32_t i = 0; i < 65534; ++i) {
    ASSERT_EQ(block_[i + 1], static_cast<uint8_t>(i * 7)) << "byte " << i;
  }
}

struct RemoveCase {
  const char* what;
  Offset offset;
  uint16_t count;
  std::string want;
};

const RemoveCase kRemoveCases[] = {
    {"from the middle", 1, 2, "adef"},
    {"the whole text", 0, 6, ""},
    {"at the end", 4, 2, "abcd"},
    {"nothing", 3, 0, "abcdef"},
    {"the first byte", 0, 1, "bcdef"},
};

// The tail above the removed range closes the gap: taking 2 bytes at offset 1 out of "abcdef"
// brings "def" down to 1. A count of 0 and a range ending exactly at text_end are both valid.
TEST_F(TextBufferTest, RemoveText) {
  for (const RemoveCase& c : kRemoveCases) {
    SCOPED_TRACE(c.what);
    load("abcdef");
    edit.cursor_offset = 6;
    edit.window_top = 0;
    remove_text(c.offset, c.count);
    EXPECT_EQ(text_now(), c.want);
    // When the whole text goes, 6 lies beyond the new end of 0, so a caller has to set the cursor
    // itself after removing.
    EXPECT_EQ(edit.cursor_offset, 6) << "the cursor is the caller's";
  }
}

TEST_F(TextBufferTest, RemoveTextLeavesTheFreedBytes) {
  load("abcdef");
  remove_text(1, 2);
  // "def" is copied down to offset 1 and nothing is cleared behind it, so the old "ef" is still at
  // 4 and 5, above the new text_end of 4.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block_.data()), 6), "adefef");
}

TEST_F(TextBufferTest, RemoveTextAcrossAFullText) {
  fill(MAX_TEXT, 'a');
  block_[MAX_TEXT - 1] = 'z';
  // The largest removal that still leaves a tail: the one remaining byte travels from the top of
  // the text to offset 0.
  remove_text(0, MAX_TEXT - 1);
  EXPECT_EQ(text_now(), "z");
}

TEST_F(TextBufferTest, RemoveTextPastTheEndTouchesNothing) {
  load("abcdef");
  // The range would end at 7, past the text end of 6. It is refused whole and not cut down to the
  // two bytes that exist.
  remove_text(4, 3);
  EXPECT_EQ(text_now(), "abcdef");
  remove_text(65535, 65535);
  EXPECT_EQ(text_now(), "abcdef");
}

struct NumberCase {
  const char* text;
  bool want_ok;
  uint16_t want;
};

// Spaces and TABs are skipped even between digits, so "4 2" is 42, and a text without digits
// counts as 0. Signs, letters, points and line feeds fail. The limit has to be checked while
// digits are added: 65536 would wrap to 0 in 16 bits, and the 21-digit case does not fit even in
// 64.
const NumberCase kNumberCases[] = {
    {"", true, 0},
    {"   ", true, 0},
    {" 42 ", true, 42},
    {"4 2", true, 42},
    {"\t7\t", true, 7},
    {"1\t2", true, 12},
    {"00012", true, 12},
    {"0", true, 0},
    {"65535", true, 65535},
    {"6553 5", true, 65535},
    {"65536", false, 0},
    {"65540", false, 0},
    {"655350", false, 0},
    {"99999", false, 0},
    {"100000000000000000000", false, 0},
    {"-1", false, 0},
    {"+1", false, 0},
    {"12a", false, 0},
    {"1.5", false, 0},
    {"x", false, 0},
    {"1\n", false, 0},
};

TEST(ParseNumber, Table) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    const Found f = parse_number(c.text);
    EXPECT_EQ(f.found, c.want_ok);
    // Found is used here for a number: offset holds the value and found tells whether the text was
    // valid. After a failure the value is not checked.
    if (c.want_ok) {
      EXPECT_EQ(f.offset, c.want);
    }
  }
}

}  // namespace
