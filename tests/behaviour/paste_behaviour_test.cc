// Text pasted into the terminal (bracketed paste), inserted as one block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/behaviour/edit_outcome.h"
#include "tests/harness/case_name.h"

namespace {

constexpr int STATUS_ROW = 23;
const char TOO_LARGE[] = " The file is too large to insert this text.";

using PasteCase = EditCase;

class BracketedPaste : public testing::TestWithParam<PasteCase> {};

TEST_P(BracketedPaste, InsertsTheBlockAtTheCursor) {
  Outcome out = run_case(GetParam());
  EXPECT_EQ(out.screen.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BracketedPaste,
    testing::Values(
        PasteCase{"IntoTheMiddleOfALine", "abcdef", {}, "<Right><Right><Paste:XY>", "abXYcdef", 0, 4},
        // The window is laid as Paste lays it: the cursor's line kept
        // within rows 2 .. last_text_row - 2.
        PasteCase{"EveryLineEndArrivesAsCrLf", "", {"/D"}, "<Paste:a\rb\nc\r\nd>", "a\r\nb\r\nc\r\nd", 2, 1},
        // The terminal pastes UTF-8: a character CP437 lacks arrives as '?'.
        PasteCase{"UnicodeArrivesAsCp437", "", {}, "<Paste:\xc3\xa9t\xc3\xa9 \xe2\x82\xac" "5>", "\x82t\x82 ?5", 0, 6},
        PasteCase{"NoWordWrap", "", {"/W10"}, "<Paste:hello world foo bar>", "hello world foo bar", 0, 19},
        PasteCase{"OverstrikeInsertsToo", "abc", {}, "<Ins><Paste:XY>", "XYabc", 0, 2},
        PasteCase{"TwoPastesFollowEachOther", "", {}, "<Paste:ab><Paste:cd>", "abcd", 0, 4},
        PasteCase{"TypingFollowsThePaste", "", {"/W10", "/D"}, "<Paste:hello worl>d", "hello \r\nworld", 1, 5},
        // The Cut/Paste buffer keeps what Cut put there.
        PasteCase{"LeavesThePasteBufferAlone", "abc", {},
                  "<M-F1><F1><Right><F2><Paste:xyz><F3><M-F1><M-F1>", "xyzabc", 0, 4}),
    CaseName());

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
    CaseName());

// A paste longer than the host keeps is told apart by the host's flag,
// not by its length: it gives the message and changes nothing.
TEST(BracketedPasteRoom, APasteTheHostCouldNotKeepChangesNothing) {
  const std::string text = "abc";
  const std::string pasted(300000, 'x');
  Outcome out = edit_file(text, "<Right><Paste:" + pasted + ">");
  EXPECT_EQ(trimmed(out.screen.row_text(STATUS_ROW)), TOO_LARGE);
  EXPECT_EQ(out.file, text);
  EXPECT_EQ(out.screen.cursor_row, 0);
  EXPECT_EQ(out.screen.cursor_col, 1);
}

}  // namespace
