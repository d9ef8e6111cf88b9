// The pure pieces of typing and deleting: where word wrap splits a line,
// and how much of a piece one deletion may take.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "commands/typing.h"
#include "commands/undelete.h"
#include "tests/harness/case_name.h"

namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

struct WrapCase {
  const char* name;
  std::string text;
  Offset typed;  // offset of the character just stored
  bool found;
  Offset point;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapPoint : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapPoint, SplitsAfterTheLastBlankOrTabOfTheLine) {
  const WrapCase& c = GetParam();
  Found f = find_wrap_point(bytes(c.text), c.typed);
  EXPECT_EQ(f.found, c.found);
  if (c.found) {
    EXPECT_EQ(f.offset, c.point);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapPoint,
    testing::Values(
        WrapCase{"BlankBeforeTheWord", "hello worl", 9, true, 5},
        WrapCase{"TypedBlankItself", "hello wor ", 9, true, 9},
        WrapCase{"TabCounts", "ab\tcdef", 6, true, 2},
        WrapCase{"LastOfSeveralBlanks", "a b c d", 6, true, 5},
        WrapCase{"NoBlankInTheLine", "abcdefghij", 9, false, 0},
        WrapCase{"StopsAtTheLineBreak", "a b\r\nabcdef", 10, false, 0},
        WrapCase{"StopsAtALoneCr", "a b\rabcdef", 9, false, 0},
        WrapCase{"StopsAtAStrayLf", "a b\nabcdef", 9, false, 0},
        // The byte at offset 0 is never examined, so a blank there does not split.
        WrapCase{"OffsetZeroIsNotExamined", " abcdef", 6, false, 0},
        WrapCase{"TypedAtOffsetZero", " ", 0, false, 0},
        WrapCase{"BlankAtOffsetOne", "a bcdef", 6, true, 1}),
    CaseName());

struct LengthCase {
  const char* name;
  std::string text;
  Offset from;
  Offset to;
  uint16_t length;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class DeletionLength : public testing::TestWithParam<LengthCase> {};

TEST_P(DeletionLength, TakesAtMostTheStoreAndKeepsLineBreaksWhole) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(deletion_length(bytes(c.text), c.from, c.to), c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionLength,
    testing::Values(
        LengthCase{"Empty", "abc", 3, 3, 0},
        LengthCase{"Short", "abc\r\n", 0, 5, 5},
        LengthCase{"ExactlyTheStore", std::string(254, 'a') + "\r\n", 0, 256, 256},
        LengthCase{"LongLineCutAtTheStore", std::string(300, 'a') + "\r\n", 0, 302, 256},
        // 255 characters, then CR LF: the 256th byte is the CR, whose LF
        // would be left behind, so the line break stays whole.
        LengthCase{"CutWouldSplitCrLf", std::string(255, 'a') + "\r\n", 0, 257, 255},
        LengthCase{"LoneCrAtTheCutIsTaken", std::string(255, 'a') + "\rb", 0, 257, 256},
        LengthCase{"FromInsideTheText", "xy" + std::string(300, 'a'), 2, 302, 256}),
    CaseName());

}  // namespace
