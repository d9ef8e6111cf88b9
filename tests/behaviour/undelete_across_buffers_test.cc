// The undelete stores and the paste buffer belong to no buffer: what is
// deleted or cut in one buffer can be put back in another.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "commands/commands.h"
#include "input/main_loop.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"

namespace {

constexpr int STATUS_ROW = 23;
// Key sets: the editor starts in set 2 (Buffer on F3, Exit on F10);
// Alt-F1 steps 2 -> 0 -> 1 -> 2.
const char TO_EDITING_SET[] = "<M-F1>";
const char BACK_TO_FILE_SET[] = "<M-F1><M-F1>";
// The prompt offers the first buffer's name; Down gives an empty field.
const char SWITCH_TO_B[] = "<F3><Down>b.txt<Enter>";

struct Case {
  const char* name;
  std::string in_a;  // keys in a.txt, in the editing set
  std::string in_b;  // keys in b.txt, in the editing set
  std::string a;     // a.txt afterwards
  std::string b;     // b.txt afterwards
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AcrossBuffers : public testing::TestWithParam<Case> {};

TEST_P(AcrossBuffers, WhatLeavesOneBufferArrivesInTheOther) {
  const Case& c = GetParam();
  RunSpec spec;
  spec.files = {{"a.txt", "foo bar"}, {"b.txt", "xyz"}};
  spec.args = {"a.txt"};
  spec.keys = TO_EDITING_SET + c.in_a + BACK_TO_FILE_SET + SWITCH_TO_B;
  RunResult switched = run_editor(spec);
  ASSERT_EQ(switched.row_text(STATUS_ROW).substr(0, 15), " Buffer: b.txt ") << switched.grid();
  // Exit writes b.txt (current, modified) and asks about a.txt: yes.
  spec.keys += TO_EDITING_SET + c.in_b + BACK_TO_FILE_SET + "<F10>y";
  RunResult done = run_editor(spec);
  EXPECT_TRUE(done.ended);
  EXPECT_EQ(done.file("a.txt"), c.a);
  EXPECT_EQ(done.file("b.txt"), c.b);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, AcrossBuffers,
    testing::Values(Case{"DelWThenUdelW", "<F5>", "<F6>", "bar", "foo xyz"},
                    Case{"DelEolThenUdelEol", "<F7>", "<End><F8>", "", "xyzfoo bar"},
                    Case{"DelLThenUdelL", "<F9>", "<F10>", "", "foo barxyz"},
                    Case{"CutThenPaste", "<F1><Right><Right><Right><F2>", "<F3>", " bar", "fooxyz"}),
    CaseName());

}  // namespace
