// Text pasted into the terminal (bracketed paste), inserted as one block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

constexpr int STATUS_ROW = 23;
const char TOO_LARGE[] = " The file is too large to insert this text.";

struct Outcome {
  RunResult screen;
  std::string file;
};

// The run starts in the key set with Exit on F10.
Outcome edit_file(const std::string& text, const std::string& keys,
                  const std::vector<std::string>& switches = {}) {
  RunSpec spec;
  spec.files = {{"t.txt", text}};
  spec.args = switches;
  spec.args.push_back("t.txt");
  spec.keys = keys;
  spec.type_ahead = false;  // no deferred window redraw hides a missing one
  Outcome out;
  out.screen = run_editor(spec);
  spec.keys += "<F10>";
  out.file = run_editor(spec).file("t.txt");
  return out;
}

std::string trimmed(const std::string& row) {
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

std::string filler(size_t size) {
  std::string s;
  while (s.size() < size) s += std::string(79, 'x') + "\r\n";
  s.resize(size);
  return s;
}

struct PasteCase {
  const char* name;
  std::string text;
  std::vector<std::string> switches;
  std::string keys;
  std::string file;
  int row;
  int col;
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class BracketedPaste : public testing::TestWithParam<PasteCase> {};

TEST_P(BracketedPaste, InsertsTheBlockAtTheCursor) {
  const PasteCase& c = GetParam();
  Outcome out = edit_file(c.text, c.keys, c.switches);
  EXPECT_EQ(out.file, c.file);
  EXPECT_EQ(out.screen.cursor_row, c.row);
  EXPECT_EQ(out.screen.cursor_col, c.col);
  EXPECT_EQ(out.screen.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BracketedPaste,
    testing::Values(
        PasteCase{"IntoTheMiddleOfALine", "abcdef", {}, "<Right><Right><Paste:XY>", "abXYcdef", 0, 4},
        // The window is laid as Paste lays it: the cursor's line kept
        // within rows 2 .. last_text_row - 2.
        PasteCase{"EveryLineEndArrivesAsCrLf", "", {}, "<Paste:a\rb\nc\r\nd>", "a\r\nb\r\nc\r\nd", 2, 1},
        PasteCase{"NoWordWrap", "", {"/W10"}, "<Paste:hello world foo bar>", "hello world foo bar", 0, 19},
        PasteCase{"OverstrikeInsertsToo", "abc", {}, "<Ins><Paste:XY>", "XYabc", 0, 2},
        PasteCase{"TwoPastesFollowEachOther", "", {}, "<Paste:ab><Paste:cd>", "abcd", 0, 4},
        PasteCase{"TypingFollowsThePaste", "", {"/W10"}, "<Paste:hello worl>d", "hello \r\nworld", 1, 5},
        // The Cut/Paste buffer keeps what Cut put there.
        PasteCase{"LeavesThePasteBufferAlone", "abc", {},
                  "<M-F1><F1><Right><F2><Paste:xyz><F3><M-F1><M-F1>", "xyzabc", 0, 4}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST(BracketedPasteScreen, CursorEndsAfterALongBlock) {
  std::string pasted;
  for (int i = 0; i < 40; ++i) pasted += "l" + std::to_string(i) + "\n";
  Outcome out = edit_file("", "<Paste:" + pasted + ">");
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "l38");
  EXPECT_EQ(trimmed(out.screen.row_text(1)), "l39");
  EXPECT_EQ(trimmed(out.screen.row_text(2)), "[End of file]");
  EXPECT_EQ(out.screen.cursor_row, 2);
  EXPECT_EQ(out.screen.cursor_col, 0);
}

TEST(BracketedPasteScreen, NearTheBottomTheLineMovesIntoTheBand) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line" + std::to_string(i) + "\r\n";
  std::string down;
  for (int i = 0; i < 22; ++i) down += "<Down>";
  Outcome out = edit_file(text, down + "<Paste:x>");
  EXPECT_EQ(out.screen.cursor_row, 20);
  EXPECT_EQ(out.screen.cursor_col, 1);
  EXPECT_EQ(trimmed(out.screen.row_text(0)), "line2");
  EXPECT_EQ(trimmed(out.screen.row_text(20)), "xline22");
}

struct FitCase {
  const char* name;
  std::string typed;   // typed before the paste, onto 65,533 bytes
  std::string pasted;  // what the terminal sends
  bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class BracketedPasteRoom : public testing::TestWithParam<FitCase> {};

TEST_P(BracketedPasteRoom, FitsExactlyOrChangesNothing) {
  const FitCase& c = GetParam();
  const std::string text = filler(65533);
  Outcome out = edit_file(text, c.typed + "<Paste:" + c.pasted + ">");
  std::string status = trimmed(out.screen.row_text(STATUS_ROW));
  if (c.fits) {
    EXPECT_NE(status, TOO_LARGE);
    EXPECT_EQ(out.file.size(), 65535u);
  } else {
    EXPECT_EQ(status, TOO_LARGE);
    EXPECT_EQ(out.file, c.typed + text);
    EXPECT_EQ(out.screen.cursor_row, 0);
    EXPECT_EQ(out.screen.cursor_col, c.typed.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Room, BracketedPasteRoom,
    testing::Values(FitCase{"TwoBytesFit", "", "ab", true}, FitCase{"ThreeBytesDoNot", "", "abc", false},
                    // A line end takes two bytes once it is CR LF.
                    FitCase{"LineEndFitsInTwo", "", "\n", true}, FitCase{"LineEndNeedsTwo", "a", "\n", false},
                    FitCase{"AFullTextTakesNothing", "ab", "c", false}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace
