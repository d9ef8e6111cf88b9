// "Del W", "Udel W", "Del Eol", "Udel Eol", "Del L" and "Udel L" (F5 to
// F10 of the first key set), through the real main loop.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/harness/harness.h"

namespace {

constexpr int STATUS_ROW = 23;
const char FULL[] = " The file buffer is full.  Unable to insert any more text.";
// The editor starts in the set with Exit on F10; Alt-F1 steps 2 -> 0 -> 1 -> 2.
const char TO_EDITING_SET[] = "<M-F1>";
const char EXIT_FROM_EDITING_SET[] = "<M-F1><M-F1><F10>";

struct Outcome {
  RunResult screen;
  std::string file;
};

Outcome edit_file(const std::string& text, const std::string& keys) {
  RunSpec spec;
  spec.files = {{"t.txt", text}};
  spec.args = {"t.txt"};
  spec.keys = TO_EDITING_SET + keys;
  spec.type_ahead = false;  // no deferred window redraw hides a missing one
  Outcome out;
  out.screen = run_editor(spec);
  spec.keys += EXIT_FROM_EDITING_SET;
  out.file = run_editor(spec).file("t.txt");
  return out;
}

std::string repeat(const std::string& keys, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += keys;
  return s;
}

std::string trimmed(const std::string& row) {
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

std::string numbered_lines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "line" + std::to_string(i) + "\r\n";
  return s;
}

std::string filler(size_t size) {
  std::string s;
  while (s.size() < size) s += std::string(79, 'x') + "\r\n";
  s.resize(size);
  return s;
}

struct UndeleteCase {
  const char* name;
  std::string text;
  std::string keys;
  std::string file;
  int row;
  int col;
};

void PrintTo(const UndeleteCase& c, std::ostream* os) { *os << c.name; }

class Undelete : public testing::TestWithParam<UndeleteCase> {};

TEST_P(Undelete, LeavesTextAndCursor) {
  const UndeleteCase& c = GetParam();
  Outcome out = edit_file(c.text, c.keys);
  EXPECT_EQ(out.file, c.file);
  EXPECT_EQ(out.screen.cursor_row, c.row);
  EXPECT_EQ(out.screen.cursor_col, c.col);
  EXPECT_EQ(out.screen.beeps, 0);
}

const std::string A300 = std::string(300, 'a');
const std::string A255 = std::string(255, 'a');

INSTANTIATE_TEST_SUITE_P(
    Word, Undelete,
    testing::Values(
        UndeleteCase{"DelWTakesWordSeparatorAndBlanks", "foo, bar", "<F5>", "bar", 0, 0},
        UndeleteCase{"UdelWPutsItBackBeforeTheCursor", "foo, bar", "<F5><F6>", "foo, bar", 0, 5},
        UndeleteCase{"DelWInsideAWordTakesItsRest", "foobar baz", "<Right><Right><Right><F5>", "foobaz", 0, 3},
        UndeleteCase{"DelWNeverTakesTheLineBreak", "foo\r\nbar", "<F5>", "\r\nbar", 0, 0},
        UndeleteCase{"DelWAtLineEndKeepsTheStore", "foo bar\r\nx", "<F5><End><F5><F6>", "barfoo \r\nx", 0, 7},
        UndeleteCase{"UdelWThreeTimes", "foo bar", "<F5><F6><F6><F6>", "foo foo foo bar", 0, 12},
        UndeleteCase{"UdelWWithEmptyStoreDoesNothing", "ab", "<F6>x", "xab", 0, 1},
        UndeleteCase{"DelWFromASeparator", "foo, bar", "<Right><Right><Right><F5>", "foobar", 0, 3},
        UndeleteCase{"DelWTakesAtMost256Bytes", A300, "<F5>", std::string(44, 'a'), 0, 0},
        // A lone CR and an LF brought together are one line break; the
        // cursor stays at its line's start, after the LF.
        UndeleteCase{"DelWBetweenALoneCrAndAnLf", "A\ra, \nB", "<Down><F5>Z", "A\r\nZB", 1, 1}),
    [](const testing::TestParamInfo<UndeleteCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LineEnd, Undelete,
    testing::Values(
        UndeleteCase{"DelEolAtLineStartKeepsTheBreak", "abc\r\nxyz", "<F7>", "\r\nxyz", 0, 0},
        UndeleteCase{"DelEolFromMidLine", "abcdef\r\n", "<Right><Right><F7>", "ab\r\n", 0, 2},
        UndeleteCase{"DelEolOnTheLastLine", "abc", "<Right><F7>", "a", 0, 1},
        UndeleteCase{"DelEolTakesAtMost256Bytes", A300 + "\r\n", "<F7>", std::string(44, 'a') + "\r\n", 0, 0},
        UndeleteCase{"UdelEolLeavesTheCursorBefore", "abc\r\nxyz", "<F7><Down><F8>", "\r\nabcxyz", 1, 0},
        UndeleteCase{"DelEolAtLineEndEmptiesTheStore", "abc\r\nxyz", "<F7><F7><Down><F8>", "\r\nxyz", 1, 0}),
    [](const testing::TestParamInfo<UndeleteCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Line, Undelete,
    testing::Values(
        UndeleteCase{"DelLTakesTheLineAndItsBreak", "abc\r\nxyz", "<Right><F9>", "xyz", 0, 0},
        UndeleteCase{"DelLTakesAtMost256Bytes", A300 + "\r\nnext", "<F9>", std::string(44, 'a') + "\r\nnext", 0, 0},
        UndeleteCase{"UdelLRestoresThe256Bytes", A300 + "\r\nnext", "<F9><F10>", A300 + "\r\nnext", 0, 0},
        UndeleteCase{"UdelLGoesBeforeTheCursorsLine", "abc\r\nxyz", "<F9><Right><Right><F10>", "abc\r\nxyz", 0, 0},
        UndeleteCase{"UnterminatedLastLineJoinsWhenRestored", "one\r\ntwo", "<Down><F9><Up><F10>", "twoone\r\n", 0, 0},
        UndeleteCase{"DelLOnTheEmptyLastLineEmptiesTheStore", "one\r\ntwo\r\n", "<F9><Down><F9><Up><F10>", "two\r\n",
                     0, 0},
        // 255 characters and CR LF make 257 bytes: the cut stops before the
        // CR rather than leave its LF behind.
        UndeleteCase{"DelLKeepsACrLfWhole", A255 + "\r\nb", "<F9>", "\r\nb", 0, 0},
        UndeleteCase{"DelLKeepsACrLfWholeAndUdelLRestores", A255 + "\r\nb", "<F9><F10>", A255 + "\r\nb", 0, 0},
        // After a lone CR, a split CR LF would have left the cursor inside
        // a line break and the next character typed between CR and LF.
        UndeleteCase{"DelLNeverLeavesTheCursorInsideALineBreak", "x\r" + A255 + "\r\nb", "<Down><F9>Z",
                     "x\rZ\r\nb", 1, 1},
        UndeleteCase{"DelLBetweenALoneCrAndAnLf", "A\rB\r\n\nC", "<Down><F9>Z", "A\r\nZC", 1, 1}),
    [](const testing::TestParamInfo<UndeleteCase>& info) { return std::string(info.param.name); });

TEST(UndeleteScreen, DelLOnRowZeroWithLinesAboveRelaysTheWindow) {
  // Down 30 scrolls line8 to row 0; Up 22 brings the cursor there.
  Outcome out = edit_file(numbered_lines(40), repeat("<Down>", 30) + repeat("<Up>", 22) + "<F9>");
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "line6");
  EXPECT_EQ(trimmed(out.screen.row_text(1)), "line7");
  EXPECT_EQ(trimmed(out.screen.row_text(2)), "line9");
  EXPECT_EQ(out.screen.cursor_row, 2);
  EXPECT_EQ(out.screen.cursor_col, 0);
}

TEST(UndeleteScreen, UdelLKeepsTheCursorsRowInTheBand) {
  Outcome out = edit_file(numbered_lines(40), repeat("<Down>", 10) + "<F9><Down><F10>");
  EXPECT_EQ(trimmed(out.screen.row_text(10)), "line11");
  EXPECT_EQ(trimmed(out.screen.row_text(11)), "line10");
  EXPECT_EQ(trimmed(out.screen.row_text(12)), "line12");
  EXPECT_EQ(out.screen.cursor_row, 11);
}

TEST(UndeleteStores, StartEmptyInEveryRun) {
  edit_file("foo bar\r\nabc\r\nxyz", "<F5><F7><F9>");
  Outcome next = edit_file("line", "<F6><F8><F10>");
  EXPECT_EQ(trimmed(next.screen.row_text(0)), "line[End of file]");
  EXPECT_EQ(next.screen.cursor_col, 0);
}

// The three stores are filled, then the text is filled to 65,535 bytes:
// every undelete is refused and changes nothing.
struct FullCase {
  const char* name;
  const char* key;
  int col;  // "Udel L" has already gone to the line's start
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class UndeleteOnFullText : public testing::TestWithParam<FullCase> {};

TEST_P(UndeleteOnFullText, ShowsTheMessageAndChangesNothing) {
  const std::string tail = filler(65523);
  const std::string text = "w \r\ne\r\nL\r\n" + tail;  // 65,533 bytes
  const std::string fill = "<F5><Down><F7><Down><F9>12345678";
  Outcome out = edit_file(text, fill + GetParam().key);
  EXPECT_EQ(trimmed(out.screen.row_text(STATUS_ROW)), FULL);
  EXPECT_EQ(out.screen.cursor_row, 2);
  EXPECT_EQ(out.screen.cursor_col, GetParam().col);
  EXPECT_EQ(out.file, "\r\n\r\n12345678" + tail);
}

INSTANTIATE_TEST_SUITE_P(Stores, UndeleteOnFullText,
                         testing::Values(FullCase{"UdelW", "<F6>", 8}, FullCase{"UdelEol", "<F8>", 8},
                                         FullCase{"UdelL", "<F10>", 0}),
                         [](const testing::TestParamInfo<FullCase>& info) { return std::string(info.param.name); });

}  // namespace
