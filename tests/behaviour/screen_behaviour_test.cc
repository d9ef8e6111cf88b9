// The screen as the user meets it through the whole editor: the display
// found at start-up, "Rows", resizing the terminal, the status row and
// the key bar.
#include <string>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

namespace {

// Drives the whole editor with scripted keys and checks the screen it leaves. A test builds a
// RunSpec with file_run, changes its size, colour or resize_to where needed, hands it to
// run_editor and reads rows, attributes and cursor from the RunResult. Each <Resize> among the
// keys takes the next size from resize_to. With R rows the text fills rows 0 to R-3, the status
// row is R-2 and the key bar R-1, which is where the row numbers in the checks come from.
RunSpec file_run(const std::string& text, const std::string& keys) {
  RunSpec spec;
  spec.args = {"notes.txt"};
  spec.files = {{"notes.txt", text}};
  spec.keys = keys;
  return spec;
}

// Numbering starts at 0, so while the window stands at the top of the text, row n shows "line n".
std::string numbered_lines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// Alt-F1 twice steps from set 2 to set 1, whose F10 is "Rows".
const std::string ROWS_KEY = "<M-F1><M-F1><F10>";

TEST(ScreenDisplay, AScreenBelowEightyByTwentyFourIsRefusedAtStartUp) {
  RunSpec spec = file_run("x", "");
  spec.rows = 23;
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  // A refusal still ends with code 0, so only the printed text tells it from a normal exit.
  EXPECT_NE(r.printed.find(" This display adapter/mode is not supported."), std::string::npos) << r.printed;
}

TEST(ScreenDisplay, AttributesComeFromTheCursorCellInColourAndAreFixedInMonochrome) {
  struct Case {
    bool colour;
    uint8_t cursor_attribute, normal, inverse;
  };
  // In colour the inverse swaps the colour bits of foreground and background but leaves the
  // intensity bit in place: 0x1F gives 0x79, 0x07 gives 0x70. In monochrome the cursor cell's 0x1F
  // must have no effect.
  for (Case c : {Case{true, 0x1F, 0x1F, 0x79}, Case{true, 0x07, 0x07, 0x70}, Case{false, 0x1F, 0x07, 0x70}}) {
    RunSpec spec = file_run("abc", "");
    spec.colour = c.colour;
    spec.cursor_attribute = c.cursor_attribute;
    RunResult r = run_editor(spec);
    EXPECT_EQ(r.attr(0, 0), c.normal) << int(c.cursor_attribute);
    EXPECT_EQ(r.attr(23, 0), c.inverse);
    EXPECT_EQ(r.attr(24, 0), c.normal);   // the blank before "1"
    EXPECT_EQ(r.attr(24, 2), c.inverse);  // "Help"
  }
}

TEST(ScreenDisplay, AFiftyRowScreenIsUsedWithAllItsRows) {
  RunSpec spec = file_run(numbered_lines(60), "<Right>");  // the key removes the start message
  spec.rows = 50;
  spec.columns = 132;
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.row_text(46), padded("line 46", 132));
  EXPECT_EQ(r.row_text(47), padded("line 47", 132));
  EXPECT_EQ(r.row_text(49).substr(0, 6), " 1Help");
  // The direction starts 21 columns before the right edge: column 59 of 80, 79 of 100 and 111 of
  // 132.
  EXPECT_EQ(r.row_text(48).substr(111, 7), "Forward");
}

TEST(ScreenRows, StepsTheTerminalThroughFortyFiftyAndBackToTwentyFive) {
  struct Case {
    int presses, rows;
  };
  for (Case c : {Case{1, 40}, Case{2, 50}, Case{3, 25}}) {
    std::string keys = ROWS_KEY;
    // ROWS_KEY already holds the first F10, so the loop adds one press fewer than c.presses.
    for (int i = 1; i < c.presses; ++i) keys += "<F10>";
    RunResult r = run_editor(file_run(numbered_lines(60), keys));
    ASSERT_EQ(r.rows, c.rows) << c.presses;
    EXPECT_EQ(r.row_text(c.rows - 4).substr(0, 5), "line ") << c.presses;
    EXPECT_EQ(r.row_text(c.rows - 2).substr(0, 18), " Buffer: notes.txt") << c.presses;
    EXPECT_EQ(r.row_text(c.rows - 1).substr(0, 8), " 1Select") << c.presses;
  }
}

TEST(ScreenRows, BackToTwentyFiveKeepsTheCursorsLineOnScreen) {
  // 50 rows, cursor down 30 rows, then back to 25 rows.
  std::string keys = ROWS_KEY + "<F10>";
  for (int i = 0; i < 30; ++i) keys += "<Down>";
  keys += "<F10>X";
  RunResult r = run_editor(file_run(numbered_lines(100), keys));
  ASSERT_EQ(r.rows, 25);
  EXPECT_EQ(r.cursor_row, 21);
  EXPECT_EQ(r.row_text(21), padded("Xline 30", 80));
  EXPECT_EQ(r.row_text(0), padded("line 9", 80));
}

TEST(ScreenResize, TheLayoutFollowsTheNewSize) {
  // Right then Left clears the start message and brings the cursor back to where it was.
  RunSpec spec = file_run(numbered_lines(60), "<Resize><Right><Left>");
  spec.resize_to = {{30, 100}};
  RunResult r = run_editor(spec);
  ASSERT_EQ(r.rows, 30);
  ASSERT_EQ(r.columns, 100);
  EXPECT_EQ(r.row_text(26), padded("line 26", 100));
  EXPECT_EQ(r.row_text(28), padded(padded(" Buffer: notes.txt", 79) + "Forward   Insert    ", 100));
  EXPECT_EQ(r.row_text(29).substr(0, 6), " 1Help");
}

// A resize is not a key: what the status row said before it, it says at
// the new size, until the next key.
TEST(ScreenResize, AMessageStaysAcrossTheResizeUntilTheNextKey) {
  const std::string bad_line = "<M-F1><M-F1><F7>x<Enter>";  // Line with a bad answer
  const char* missing = " Can't find that line number.";
  struct Case {
    const char* what;
    std::string keys;
    std::string row_28;
  };
  const Case cases[] = {
      {"the start message", "<Resize>", padded(" Press Alt key for other editing functions.", 100)},
      {"a command's message", bad_line + "<Resize>", padded(missing, 100)},
      {"a narrower screen and back", bad_line + "<Resize><Resize>", padded(missing, 100)},
      {"the next key restores the status row", bad_line + "<Resize><Left>",
       padded(padded(" Buffer: notes.txt", 79) + "Forward   Insert    ", 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSpec spec = file_run(numbered_lines(60), c.keys);
    spec.resize_to = {{30, 100}, {30, 100}};
    // Only the "narrower screen and back" case has two resizes in a row. The others use up just
    // the first 30 by 100 entry, so each case ends at that size.
    if (c.keys.find("<Resize><Resize>") != std::string::npos) spec.resize_to = {{24, 80}, {30, 100}};
    RunResult r = run_editor(spec);
    ASSERT_EQ(r.rows, 30);
    EXPECT_EQ(r.row_text(28), c.row_28);
    EXPECT_EQ(r.row_text(29).substr(0, 2), " 1") << "the key bar is drawn at the new size";
  }
}

TEST(ScreenResize, AShorterScreenKeepsTheCursorsLineAndNoKeyIsLost) {
  std::string keys;
  for (int i = 0; i < 22; ++i) keys += "<Down>";
  // The "b" is sent while the screen is 10 by 40, smaller than the size at which the next test
  // sees only a notice. It has to wait for the 25-row screen and still land between "a" and "c".
  keys += "<Resize>a<Resize>b<Resize>c";
  RunSpec spec = file_run(numbered_lines(60), keys);
  spec.resize_to = {{24, 80}, {10, 40}, {25, 80}};
  RunResult r = run_editor(spec);
  ASSERT_EQ(r.rows, 25);
  std::string cursor_line = r.row_text(r.cursor_row);
  EXPECT_EQ(cursor_line.substr(0, 10), "abcline 22") << r.grid();
  EXPECT_EQ(r.row_text(23).substr(0, 18), " Buffer: notes.txt");
  EXPECT_EQ(r.row_text(24).substr(0, 6), " 1Help");
}

TEST(ScreenResize, BelowTheSmallestLayoutOnlyANoticeIsShown) {
  RunSpec spec = file_run(numbered_lines(60), "<Resize>typed");
  spec.resize_to = {{12, 40}};
  RunResult r = run_editor(spec);
  ASSERT_EQ(r.rows, 12);
  EXPECT_EQ(r.row_text(0).substr(0, 15), " The screen is ") << r.grid();
  for (int row = 1; row < 12; ++row) EXPECT_EQ(r.row_text(row), padded("", 40)) << r.grid();
  // Each character of "typed" counts as one key, hence 5 left unread.
  EXPECT_EQ(r.keys_left, 5) << "the keys typed meanwhile wait for the screen to grow";
}

TEST(ScreenResize, TinySizesAreSurvivedAndTheLayoutComesBack) {
  const std::string moves = "ab<Enter><Down><PgDn><PgUp><End><C-PgDn><Up><Left><BS><M-2><M-1>";
  RunSpec spec = file_run(numbered_lines(80), "<Resize>" + moves + "<Resize>" + moves + "<Resize><Right>");
  // Neither 1 nor 10 columns can hold even the first words of the too-small notice, so drawing has
  // to be cut at the edge. The same moves follow both sizes, and the last resize must bring back a
  // complete layout.
  spec.resize_to = {{1, 1}, {2, 10}, {25, 80}};
  RunResult r = run_editor(spec);
  ASSERT_EQ(r.rows, 25);
  EXPECT_FALSE(r.ended) << r.printed;
  // Row 22 is the last text row at 25 rows; a larger value would put the cursor on the status row
  // or key bar.
  EXPECT_LE(r.cursor_row, 22);
  EXPECT_EQ(r.row_text(23).substr(0, 18), " Buffer: notes.txt") << r.grid();
  EXPECT_EQ(r.row_text(24).substr(0, 6), " 1Help") << r.grid();
}

TEST(ScreenStatus, InsFlipsOnlyTheModeIndicator) {
  // The "x" comes first to clear the start message, so that the indicators are visible. The mode
  // begins at column 69, after "Forward" at 59 and three blanks.
  RunResult r = run_editor(file_run("abc", "x<Ins>"));
  EXPECT_EQ(r.row_text(23), padded(padded(" Buffer: notes.txt", 59) + "Forward   Overstrike", 80));
}

TEST(ScreenStatus, AMessageStaysUntilTheNextKey) {
  // A RunResult holds only the final screen, so the states before and after the key need a run
  // each.
  RunResult first = run_editor(file_run("abc", ""));
  EXPECT_EQ(first.row_text(23), padded(" Press Alt key for other editing functions.", 80));
  RunResult after = run_editor(file_run("abc", "<Right>"));
  EXPECT_EQ(after.row_text(23).substr(0, 18), " Buffer: notes.txt");
}

TEST(ScreenStatus, EachAltStepShowsTheNextSetsLabels) {
  struct Case {
    const char* keys;
    const char* bar;
  };
  // Three steps come back to the starting labels, so the first and last cases expect the same bar.
  // Alt-F1 and a lone Alt step alike.
  for (Case c : {Case{"", " 1Help 2Spawn 3Buffer 4Include 5Rename 6Show 7Write 8Backup 9Quit 10Exit"},
                 Case{"<M-F1>", " 1Select 2Cut 3Paste 4Find 5Del W 6Udel W 7Del Eol 8Udel Eol 9Del L 10Udel L"},
                 Case{"<Alt><Alt>", " 1Select 2Width 3Fill 4Print 5Match 6Chg Case 7Line 8Replace 9Direction 10Rows"},
                 Case{"<Alt><Alt><Alt>", " 1Help 2Spawn 3Buffer 4Include 5Rename 6Show 7Write 8Backup 9Quit 10Exit"}}) {
    RunResult r = run_editor(file_run("abc", c.keys));
    EXPECT_EQ(r.row_text(24), padded(c.bar, 80)) << c.keys;
  }
}

TEST(ScreenWindow, ALongLineTabsAndControlBytesAsTheUserSeesThem) {
  std::string text = std::string(85, 'w') + "\r\n" + "a\tb\r\n" + "\x1b[2J\r\n";
  RunResult r = run_editor(file_run(text, ""));
  // Of the 85 characters 79 are shown, and the last column holds an inverse 0x04 as the mark that
  // the line goes on. The tab fills up to column 8, and the escape byte takes a cell of its own
  // like any character.
  EXPECT_EQ(r.row_text(0), std::string(79, 'w') + "\x04");
  EXPECT_EQ(r.attr(0, 79), 0x70);
  EXPECT_EQ(r.row_text(1), padded("a       b", 80));
  EXPECT_EQ(r.row_text(2), padded("\x1b[2J", 80));
  EXPECT_EQ(r.row_text(3), padded("[End of file]", 80));
}

}  // namespace
