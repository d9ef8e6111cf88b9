// Start-up and the way out: the first screen, the start line, the fatal
// failures printed through DOS, and what the end leaves on the terminal.
#include <gtest/gtest.h>

#include <string>

#include "files/buffers.h"
#include "startup/startup.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

namespace {

// Rows count from 0 on a 25-row screen, so the text window is rows 0 to 22 and these two rows lie
// below it.
const int STATUS_ROW = 23;
const int KEY_BAR_ROW = 24;

// The banner as it appears in the printed output, which the tests compare whole, so its line break
// counts. Checks of the screen row use the padded banner instead.
std::string banner_line() { return std::string(BANNER) + "\r\n"; }

// "line 1\r\n" ... "line n\r\n"
std::string numbered_lines(int n) {
  std::string text;
  // Counting from 1 makes the number in the text equal the line number a start switch names. The
  // last break leaves an empty line n + 1 where the cursor can stand.
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(FirstScreen, ShowsTheFileTheStatusRowTheKeyBarAndTheStartMessage) {
  RunSpec spec;
  spec.args = {"notes.txt"};
  spec.files = {{"notes.txt", "first line\r\nsecond\r\n"}};
  RunResult r = run_editor(spec);
  // The script holds no keys, so the run stops with the editor still waiting for input and not
  // ended.
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.row_text(0).substr(0, 10), "first line");
  EXPECT_EQ(r.row_text(1).substr(0, 6), "second");
  // Comparing the whole padded row also catches leftovers to the right of the message.
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(" Press Alt key for other editing functions."));
  EXPECT_EQ(r.row_text(KEY_BAR_ROW),
            padded(" 1Help 2Spawn 3Buffer 4Include 5Rename 6Show 7Write 8Backup 9Quit 10Exit"));
  EXPECT_EQ(r.cursor_row, 0);
  EXPECT_EQ(r.cursor_col, 0);
  EXPECT_TRUE(r.keyboard_hook_installed);
  EXPECT_EQ(r.beeps, 0);
}

struct KeyboardCase {
  const char* name;
  // What the host offers, while `hook` below is what the editor must have made of it. The two
  // differ when a switch turns the hook down.
  bool terminal_reports_alt;
  std::vector<std::string> args;
  const char* message;
  bool hook;
};

class StartMessage : public testing::TestWithParam<KeyboardCase> {};

// The message and the hook are checked together, because the hint may name the bare Alt key only
// while the hook is installed.
TEST_P(StartMessage, NamesTheWayToTheOtherKeySets) {
  RunSpec spec;
  spec.args = GetParam().args;
  spec.keyboard_hook = GetParam().terminal_reports_alt;
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(GetParam().message));
  EXPECT_EQ(r.keyboard_hook_installed, GetParam().hook);
}

// SwitchK keeps a terminal that reports Alt, so only the switch can account for the missing hook.
// The last case reaches the same message from the terminal's side.
INSTANTIATE_TEST_SUITE_P(
    Modes, StartMessage,
    testing::Values(
        KeyboardCase{"Hooked", true, {}, " Press Alt key for other editing functions.", true},
        KeyboardCase{"SwitchK", true, {"/K"}, " Press Alt-F1 for other editing functions.", false},
        KeyboardCase{"TerminalWithoutAlt", false, {}, " Press Alt-F1 for other editing functions.",
                     false}),
    CaseName());

TEST(FirstScreen, WithoutANameTheBufferIsNoname) {
  RunSpec spec;
  spec.keys = "<Right>";  // the message goes, the status row shows the name
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 15), " Buffer: NONAME");
  // No file of that name exists in this run, so the buffer must start with no text at all.
  EXPECT_EQ(buffers.slots[0].text_end, 0);
}

TEST(FirstScreen, AFileCalledNonameIsLoaded) {
  RunSpec spec;
  spec.args = {"/B"};  // only switches: still no name
  // The default name is looked up on the disk like one given by the user, so its contents appear.
  spec.files = {{"NONAME", "found me\r\n"}};
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.row_text(0).substr(0, 8), "found me");
}

struct StartLineCase {
  const char* name;
  int lines;
  std::string switch_text;
  int cursor_row;
  std::string top_row;     // what row 0 shows
  std::string cursor_line;  // what the cursor's row shows
};

class StartLine : public testing::TestWithParam<StartLineCase> {};

TEST_P(StartLine, PlacesTheCursorAndTheWindow) {
  const StartLineCase& c = GetParam();
  RunSpec spec;
  spec.args = {c.switch_text, "long.txt"};
  spec.files = {{"long.txt", numbered_lines(c.lines)}};
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.cursor_row, c.cursor_row) << r.grid();
  EXPECT_EQ(r.cursor_col, 0);
  EXPECT_EQ(r.row_text(0).substr(0, c.top_row.size()), c.top_row) << r.grid();
  EXPECT_EQ(r.row_text(c.cursor_row).substr(0, c.cursor_line.size()), c.cursor_line) << r.grid();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartLine,
    testing::Values(StartLineCase{"None", 40, "/L0", 0, "line 1 ", "line 1 "},
                    StartLineCase{"One", 40, "/L1", 0, "line 1 ", "line 1 "},
                    StartLineCase{"Fifth", 40, "/L5", 4, "line 1 ", "line 5 "},
                    StartLineCase{"LastRowOfTheWindow", 40, "/L23", 22, "line 1 ", "line 23 "},
                    StartLineCase{"BelowTheFirstScreen", 40, "/L24", 12, "line 12 ", "line 24 "},
                    StartLineCase{"FarDown", 200, "+100", 12, "line 88 ", "line 100 "},
                    // Beyond the end: the cursor goes to the end of the text,
                    // on the empty line after the last line break.
                    StartLineCase{"BeyondTheEnd", 3, "/L10", 3, "line 1 ", "[End of file]"}),
    CaseName());

TEST(StartLine, BeyondTheEndOfALongFileStandsOnRow12) {
  RunSpec spec;
  spec.args = {"/L500", "long.txt"};
  spec.files = {{"long.txt", numbered_lines(100)}};
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.cursor_row, 12) << r.grid();
  EXPECT_EQ(r.row_text(11).substr(0, 9), "line 100 ");
  EXPECT_EQ(edit.cursor_offset, edit.text_end);
}

struct FatalCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::pair<FaultPoint, int>> faults;
  // The test itself appends a line break and the banner. Cases whose message starts on a fresh
  // line carry their own leading break.
  std::string printed;  // before the banner
};

class FatalStart : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalStart, PrintsTheMessageAndTheBannerAndEndsWithCodeZero) {
  RunSpec spec;
  spec.args = GetParam().args;
  spec.files = GetParam().files;
  spec.faults = GetParam().faults;
  // These keys must stay unread: all three are still left afterwards, which shows that the editor
  // ended before its main loop took any input.
  spec.keys = "abc";
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.printed, GetParam().printed + "\r\n" + banner_line());
  EXPECT_FALSE(r.keyboard_hook_installed);  // nothing was hooked yet
  EXPECT_EQ(r.keys_left, 3);
  // This matters most for ReadError, where the file is already open when the failure comes.
  EXPECT_EQ(r.handles_open, 0);
}

// Loading already refuses 65,534 bytes. The typing tests load 65,533, which leaves room for one CR
// LF up to 65,535.
INSTANTIATE_TEST_SUITE_P(
    Failures, FatalStart,
    testing::Values(
        FatalCase{"TextBlockRefused", {}, {}, {{FAULT_ALLOCATE, 1}}, " Memory allocation error."},
        FatalCase{"PasteBlockRefused", {}, {}, {{FAULT_ALLOCATE, 2}}, " Memory allocation error."},
        FatalCase{"MissingDirectory", {"nowhere/x.txt"}, {}, {},
                  "\r\n The filename given was invalid."},
        FatalCase{"NameTooLong", {std::string(HOST_PATH_MAX + 1, 'n')}, {}, {},
                  "\r\n The filename given was invalid."},
        FatalCase{"TooLarge", {"big.txt"}, {{"big.txt", std::string(65534, 'x')}}, {},
                  " This file is too large to edit.  Maximum file size is 65535 bytes."},
        FatalCase{"ReadError", {"a.txt"}, {{"a.txt", "text"}}, {{FAULT_READ, 1}},
                  " An error ocurred while reading the file."}),
    CaseName());

TEST(WayOut, QuitLeavesTheTextRowsAndTheBannerOnTheStatusRow) {
  RunSpec spec;
  spec.args = {"a.txt"};
  spec.files = {{"a.txt", "kept on screen\r\n"}};
  spec.keys = "<F9>";  // Quit, in the set shown first
  RunResult r = run_editor(spec);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.row_text(0).substr(0, 14), "kept on screen");
  // Unlike a fatal start, a normal end prints no line break ahead of the banner.
  EXPECT_EQ(r.printed, banner_line());
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(BANNER));
  // The rest of the banner's row must be given back too, not just the cells the text covers.
  for (int col = std::string(BANNER).size(); col < 80; ++col) EXPECT_EQ(r.attr(STATUS_ROW, col), 0x07);
  EXPECT_EQ(r.row_text(KEY_BAR_ROW), std::string(80, ' '));
  // The shell's prompt comes on the blank row below the banner.
  EXPECT_EQ(r.cursor_row, KEY_BAR_ROW);
  EXPECT_EQ(r.cursor_col, 0);
  for (int col = 0; col < 80; ++col) EXPECT_EQ(r.attr(KEY_BAR_ROW, col), 0x07) << col;
  EXPECT_FALSE(r.keyboard_hook_installed);
}

// With /C the text rows keep the editor's colours, but the two rows given
// back, the banner among them, are in the terminal's own (07h).
TEST(WayOut, TheBannerAndTheRowsGivenBackUseTheTerminalsColours) {
  RunSpec spec;
  spec.args = {"/C14,1", "a.txt"};
  spec.files = {{"a.txt", "kept\r\n"}};
  spec.keys = "<F9>";
  RunResult r = run_editor(spec);
  ASSERT_TRUE(r.ended);
  // Foreground 14 is the low half of the attribute and background 1 the high half: 1 * 16 + 14 =
  // 30, which is 1Eh.
  EXPECT_EQ(r.attr(0, 0), 0x1E);
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(BANNER));
  for (int row : {STATUS_ROW, KEY_BAR_ROW}) {
    for (int col = 0; col < 80; ++col) EXPECT_EQ(r.attr(row, col), 0x07) << row << " " << col;
  }
}

// Runs share one process and its global state. The first run changes the switches, start line, key
// set and file name, and the second, given nothing, must show none of it. A start line left over
// from /L3, for example, would put the cursor on row 2 in a long enough text.
TEST(WayOut, RepeatedRunsStartAfresh) {
  RunSpec first;
  first.args = {"/O", "/L3", "/B", "a.txt"};
  first.files = {{"a.txt", numbered_lines(10)}};
  first.keys = "<M-F1>";
  run_editor(first);
  RunResult second = run_editor(RunSpec{});
  EXPECT_EQ(second.row_text(KEY_BAR_ROW).substr(0, 6), " 1Help");
  EXPECT_EQ(second.cursor_row, 0);
  EXPECT_EQ(startup_state.make_backups, 0);
  EXPECT_EQ(edit.insert_mode, INSERT_ON);
  EXPECT_EQ(buffers.current_slot, 0);
  EXPECT_STREQ(edit.file_name, "NONAME");
}

}  // namespace
