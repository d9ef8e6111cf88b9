// A first look at the whole editor on the virtual host: the first screen
// of a small file, the idle status row, and the way out through Quit.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "startup/startup.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

namespace {

// Takes the editor through complete runs on the virtual host, from first screen to each way a run
// can end: Quit, hang-up, a failed read, or simply no more keys. The tests vary the RunSpec from
// small_file, run it once or twice, and compare screen, printed text, exit code and the files left
// behind. Rows 23 and 24 hold the status row and key bar of the 25-row screen.
constexpr uint8_t NORMAL = 0x07;
constexpr uint8_t INVERSE = 0x70;
constexpr int STATUS_ROW = 23;
constexpr int KEY_BAR_ROW = 24;

const char* const SET_2_LABELS[] = {"1Help",   "2Spawn", "3Buffer", "4Include", "5Rename",
                                    "6Show",   "7Write", "8Backup", "9Quit",    "10Exit"};

// Attributes of a row as letters: n normal, i inverse.
std::string attributes(const RunResult& r, int row) {
  std::string marks;
  for (int col = 0; col < r.columns; ++col) {
    uint8_t a = r.attr(row, col);
    // An attribute that is neither of the two becomes '?', so a failed comparison shows the column
    // it stands in.
    marks += a == NORMAL ? 'n' : a == INVERSE ? 'i' : '?';
  }
  return marks;
}

RunSpec small_file(const std::string& keys) {
  RunSpec spec;
  spec.args = {"hello.txt"};
  // The final CR LF puts the end mark on a row of its own, row 2, as expect_text_window requires.
  spec.files = {{"hello.txt", "Hello\r\nworld\r\n"}};
  spec.keys = keys;
  return spec;
}

// Checks rows 0 to 22 only and leaves the last two to the caller, so it serves both the first
// screen and the one left after Quit.
void expect_text_window(const RunResult& r) {
  EXPECT_EQ(r.row_text(0), padded("Hello"));
  EXPECT_EQ(r.row_text(1), padded("world"));
  EXPECT_EQ(r.row_text(2), padded("[End of file]"));
  for (int row = 3; row <= 22; ++row) EXPECT_EQ(r.row_text(row), padded("")) << "row " << row;
  for (int row = 0; row <= 22; ++row) EXPECT_EQ(attributes(r, row), std::string(80, 'n')) << "row " << row;
}

TEST(Smoke, FirstScreenShowsTheFileTheStartMessageAndKeySet2) {
  RunResult r = run_editor(small_file(""));
  ASSERT_EQ(r.rows, 25);
  ASSERT_EQ(r.columns, 80);
  EXPECT_FALSE(r.ended) << r.printed;
  expect_text_window(r);
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(" Press Alt key for other editing functions."));
  EXPECT_EQ(attributes(r, STATUS_ROW), std::string(80, 'i'));

  std::string bar, marks;
  for (const char* label : SET_2_LABELS) {
    std::string text = label;
    // Only "10Exit" has '0' as its second character, so it alone has two digits. The blank and the
    // digits are normal and the rest inverse: " 1Help" gives "nniiii".
    size_t digits = text[1] == '0' ? 2 : 1;
    bar += " " + text;
    marks += std::string(1 + digits, 'n') + std::string(text.size() - digits, 'i');
  }
  ASSERT_EQ(bar.size(), 72u);
  EXPECT_EQ(r.row_text(KEY_BAR_ROW), padded(bar));
  // The labels fill 72 columns; the 8 blanks that padding adds to the marks are turned into 'n'
  // for the empty end of the row.
  EXPECT_EQ(attributes(r, KEY_BAR_ROW), padded(marks, 80).replace(72, 8, 8, 'n'));
  EXPECT_EQ(r.cursor_row, 0);
  EXPECT_EQ(r.cursor_col, 0);
  EXPECT_EQ(r.beeps, 0);
  EXPECT_EQ(r.handles_open, 0);
  EXPECT_EQ(r.file("hello.txt"), "Hello\r\nworld\r\n");
}

TEST(Smoke, WithoutTheKeyboardHookTheStartMessageNamesAltF1) {
  RunSpec spec = small_file("");
  spec.keyboard_hook = false;
  RunResult r = run_editor(spec);
  // Without the hook a lone Alt never reaches the editor, so the message has to name a key that
  // does.
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(" Press Alt-F1 for other editing functions."));
  EXPECT_FALSE(r.keyboard_hook_installed);
}

TEST(Smoke, NextKeyRestoresTheIdleStatusRow) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
  } cases[] = {
      {{"hello.txt"}, "hello.txt"},
      {{}, "NONAME"},
  };
  for (const Case& c : cases) {
    // Home at the start of the text moves nothing, so the status row is what changes.
    RunSpec spec = small_file("<Home>");
    spec.args = c.args;
    RunResult r = run_editor(spec);
    // The parts add up to the full width: 59 + 7 + 3 + 10 + 1 = 80.
    std::string status = padded(" Buffer: " + c.name, 59) + "Forward" + "   " + "Insert    " + " ";
    EXPECT_EQ(r.row_text(STATUS_ROW), status) << c.name;
    EXPECT_EQ(attributes(r, STATUS_ROW), std::string(80, 'i')) << c.name;
    EXPECT_EQ(r.beeps, 0);
  }
}

TEST(Smoke, QuitEndsWithCodeZeroLeavingTheTextAndTheBanner) {
  RunResult r = run_editor(small_file("<F9>"));
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.keys_left, 0);
  expect_text_window(r);
  std::string banner = BANNER;
  EXPECT_NE(r.printed.find(banner), std::string::npos) << r.printed;
  // Quit replaces the status row with the banner and blanks the key bar, both in the normal
  // attribute, while the text above stays.
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(banner));
  EXPECT_EQ(r.row_text(KEY_BAR_ROW), padded(""));
  EXPECT_EQ(attributes(r, STATUS_ROW), std::string(80, 'n'));
  EXPECT_EQ(attributes(r, KEY_BAR_ROW), std::string(80, 'n'));
  EXPECT_EQ(r.file("hello.txt"), "Hello\r\nworld\r\n");
  EXPECT_EQ(r.handles_open, 0);
}

TEST(Smoke, KeysAfterQuitAreNeverRead) {
  RunResult r = run_editor(small_file("<F9>abc"));
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.keys_left, 3);
}

// Lone Alt, Ctrl-Up and Ctrl-Down exist only through the keyboard hook;
// Alt-1 and Alt-2 give the same words as the last two in either mode.
TEST(Smoke, HookOnlyKeysArriveOnlyWithTheHook) {
  struct Case {
    const char* keys;
    bool hook;
    const char* key_bar_start;
    int cursor_row;
  } cases[] = {
      {"<Alt>", true, " 1Select 2Cut", 0},  {"<Alt>", false, " 1Help 2Spawn", 0},
      {"<C-Down>", true, " 1Help", 2},       {"<C-Down>", false, " 1Help", 0},
      {"<M-2>", false, " 1Help", 2},         {"<M-2><C-Up>", false, " 1Help", 2},
      {"<M-2><M-1>", false, " 1Help", 0},
  };
  for (const Case& c : cases) {
    RunSpec spec = small_file(c.keys);
    spec.keyboard_hook = c.hook;
    RunResult r = run_editor(spec);
    std::string label = std::string(c.keys) + (c.hook ? " with the hook" : " without the hook");
    EXPECT_EQ(r.keyboard_hook_installed, c.hook) << label;
    EXPECT_EQ(r.row_text(KEY_BAR_ROW).substr(0, std::strlen(c.key_bar_start)), c.key_bar_start) << label;
    EXPECT_EQ(r.cursor_row, c.cursor_row) << label;
    EXPECT_EQ(r.beeps, 0) << label;
  }
}

TEST(Smoke, RunningOutOfKeysEndsTheRunWithoutTheTerminatePath) {
  int reads = 0;
  RunSpec spec = small_file("ab");
  spec.at_key_read = [&reads] { ++reads; };
  RunResult r = run_editor(spec);
  EXPECT_FALSE(r.ended);
  // A run that stops for want of keys keeps -1 and prints nothing, unlike Quit, which gives 0 and
  // the banner.
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_EQ(reads, 3) << "once before each key and once when none is left";
  EXPECT_EQ(r.printed, "") << "the terminate path ran";
  EXPECT_EQ(r.row_text(0), padded("abHello"));
}

TEST(Smoke, HangUpSecuresTheEditsThenTakesTheTerminatePath) {
  RunResult r = run_editor(small_file("new <HangUp>x"));
  EXPECT_TRUE(r.ended);
  EXPECT_TRUE(r.hung_up);
  // The "x" after the hang-up stays unread. The edits go to hello.txt.save beside the file, and
  // the error output names it so that the user can find them.
  EXPECT_EQ(r.keys_left, 1);
  EXPECT_EQ(r.file("hello.txt"), "Hello\r\nworld\r\n") << "the user's file was touched";
  EXPECT_EQ(r.file("hello.txt.save"), "new Hello\r\nworld\r\n");
  EXPECT_NE(r.err.find("hello.txt.save"), std::string::npos) << r.err;
  EXPECT_NE(r.printed.find(BANNER), std::string::npos) << r.printed;
}

TEST(Smoke, FaultsArmedForARunStrikeItsFileCalls) {
  RunSpec spec = small_file("");
  spec.faults = {{FAULT_READ, 1}};
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended);
  // A file that cannot be read at start-up ends the editor with a message, but still with code 0.
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.printed.find(" An error ocurred while reading the file."), std::string::npos) << r.printed;
  EXPECT_EQ(r.handles_open, 0) << "the file stayed open after the failed read";
  // The fault is spent with its run: the next run reads the file.
  RunResult again = run_editor(small_file(""));
  EXPECT_FALSE(again.ended);
  EXPECT_EQ(again.row_text(0), padded("Hello"));
}

TEST(Smoke, EachRunStartsAfresh) {
  RunSpec other;
  other.args = {"other.txt"};
  other.files = {{"other.txt", "Other"}};
  other.keys = "<End>xyz";
  RunResult first = run_editor(other);
  RunResult second = run_editor(small_file(""));
  // "Other" has no line break, so the end mark follows the text on the same row.
  EXPECT_EQ(first.row_text(0), padded("Otherxyz[End of file]"));
  EXPECT_EQ(second.row_text(0), padded("Hello"));
  // Each run has a directory of its own, which is why other.txt cannot turn up in the second.
  EXPECT_NE(first.dir, second.dir);
  EXPECT_FALSE(second.exists("other.txt"));
}

}  // namespace
