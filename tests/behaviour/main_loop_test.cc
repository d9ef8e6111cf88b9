// The main loop: where each key goes, the three key sets, the message
// that lasts one key, and the window redraw held back while keys wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/key_sets.h"
#include "input/main_loop.h"
#include "platform/bios.h"
#include "platform/virtual/virtual_host.h"
#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/text_buffer.h"

namespace {

// Plays scripted keys to the whole editor and checks the screen, the beeps and the text they
// leave. Most tests look at the RunResult after the last key; those about messages and redraw use
// run_with_snapshots, which keeps the screen at each key read, so that states between keys can be
// compared. The editor starts with key set 2, and a step goes from 2 to 0, 1 and back to 2, which
// is why scripts put <M-F1> before a function key of another set. BARS is the expected text of the
// key bars and is held against function_key_sets by the first test.
const int STATUS_ROW = 23;
const int KEY_BAR_ROW = 24;

// Indexed by set number. Set 2 is the one shown when the editor starts.
const char* const BARS[KEY_SET_COUNT] = {
    " 1Select 2Cut 3Paste 4Find 5Del W 6Udel W 7Del Eol 8Udel Eol 9Del L 10Udel L",
    " 1Select 2Width 3Fill 4Print 5Match 6Chg Case 7Line 8Replace 9Direction 10Rows",
    " 1Help 2Spawn 3Buffer 4Include 5Rename 6Show 7Write 8Backup 9Quit 10Exit",
};

TEST(KeySets, EachBarIsAsWideAsItsLabels) {
  for (int s = 0; s < KEY_SET_COUNT; ++s) {
    size_t width = 0;
    // The labels contain their key numbers, and one blank stands before each: "1Help" takes 6
    // columns.
    for (const char* label : function_key_sets[s].labels) width += 1 + std::string(label).size();
    EXPECT_EQ(width, function_key_sets[s].key_bar_width) << "set " << s;
    EXPECT_EQ(std::string(BARS[s]).size(), width) << "set " << s;
  }
  EXPECT_EQ(function_key_sets[0].key_bar_width, 76);
  EXPECT_EQ(function_key_sets[1].key_bar_width, 78);
  EXPECT_EQ(function_key_sets[2].key_bar_width, 72);
}

// set is the key set expected after the keys, counting from the start in set 2; hook chooses the
// keyboard mode of the run.
struct StepCase {
  const char* name;
  std::string keys;
  bool hook;
  int set;
};

class KeySetSteps : public testing::TestWithParam<StepCase> {};

TEST_P(KeySetSteps, StepToTheNextSetWhicheverKeyIsUsed) {
  RunSpec spec;
  spec.keys = GetParam().keys;
  spec.keyboard_hook = GetParam().hook;
  RunResult r = run_editor(spec);
  int set = GetParam().set;
  EXPECT_EQ(r.row_text(KEY_BAR_ROW), padded(BARS[set]));
  // The number, the handler table and the bar on the screen must change together, or a key would
  // run a command other than the one its label names.
  EXPECT_EQ(key_dispatch.current_key_set, set);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(key_dispatch.key_table[k], function_key_sets[set].handlers[k]);
  EXPECT_EQ(r.beeps, 0);
  // The step also takes the start message away.
  EXPECT_EQ(r.row_text(STATUS_ROW).substr(0, 16), " Buffer: NONAME ");
}

// With the hook, Alt alone is a step, so <Alt><M-F1> goes from 2 to 0 to 1. Without it Alt alone
// is not noticed, and <Alt><M-F2> makes the single step to 0. Three steps come back to 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySetSteps,
    testing::Values(StepCase{"AltF1", "<M-F1>", true, 0}, StepCase{"AltF10", "<M-F10>", true, 0},
                    StepCase{"AltF5Twice", "<M-F5><M-F5>", true, 1},
                    StepCase{"ThreeStepsComeBack", "<M-F1><M-F7><M-F3>", true, 2},
                    StepCase{"AltAlone", "<Alt>", true, 0},
                    StepCase{"AltDownThenF1StepsTwice", "<Alt><M-F1>", true, 1},
                    StepCase{"AltAloneWithoutHook", "<Alt><M-F2>", false, 0}),
    CaseName());

// A beep waits for a tick to begin, then for the tone's tick: with keys
// queued it is two ticks each, so a run of keys without a command is
// soon done.
TEST(KeysWithoutACommand, EachBeepWaitsTwoTicksAndNoMore) {
  RunSpec spec;
  for (int i = 0; i < 100; ++i) spec.keys += "<S-F1>";
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.beeps, 100);
  EXPECT_EQ(r.ticks_waited, 200);
}

TEST(KeySets, TheBarShowsKeyNumbersPlainAndNamesInverse) {
  RunSpec spec;
  spec.keys = "<M-F1>";
  RunResult r = run_editor(spec);
  const std::string bar = BARS[0];
  for (size_t col = 0; col < 80; ++col) {
    // In " 1Select 2Cut" columns 0 and 1 are plain, 2 to 7 inverse, and column 8 plain. Columns
    // past the end of the bar count as plain.
    bool name = col < bar.size() && bar[col] != ' ' && !(bar[col] >= '0' && bar[col] <= '9');
    // A blank between two labels has a digit after it, while one inside a name does not; this is
    // how the two are told apart.
    if (col < bar.size() && bar[col] == ' ' && col > 0 && bar[col - 1] != ' ' &&
        col + 1 < bar.size() && !(bar[col + 1] >= '0' && bar[col + 1] <= '9'))
      name = true;  // a blank inside a name ("Del W")
    EXPECT_EQ(r.attr(KEY_BAR_ROW, static_cast<int>(col)), name ? 0x70 : 0x07) << col;
  }
}

struct BeepCase {
  const char* name;
  std::string keys;
};

class KeysWithoutACommand : public testing::TestWithParam<BeepCase> {};

TEST_P(KeysWithoutACommand, BeepAndChangeNothing) {
  RunSpec spec;
  spec.args = {"a.txt"};
  spec.files = {{"a.txt", "abc\r\n"}};
  // <Right> puts the cursor in column 1, so a key that wrongly moved it either way, or typed
  // something, would show in the checks below.
  spec.keys = "<Right>" + GetParam().keys;
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(r.row_text(0).substr(0, 5), "abc  ");
  EXPECT_EQ(r.cursor_col, 1);
  // The 5 bytes of "abc\r\n": nothing was put in or taken out.
  EXPECT_EQ(edit.text_end, 5);
}

// The hex cases are whole key words with the scan code in the high byte and no character in the
// low one.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeysWithoutACommand,
    testing::Values(BeepCase{"ShiftF1", "<S-F1>"}, BeepCase{"ShiftF10", "<S-F10>"},
                    BeepCase{"CtrlF1", "<C-F1>"}, BeepCase{"CtrlF10", "<C-F10>"},
                    BeepCase{"AltLetter", "<M-x>"}, BeepCase{"AltThree", "<M-3>"},
                    BeepCase{"CtrlBreakWord", "<0x0000>"}, BeepCase{"Scan45", "<0x4500>"},
                    BeepCase{"Scan72", "<0x7200>"}, BeepCase{"Scan83", "<0x8300>"},
                    BeepCase{"AboveTheTable", "<0x8500>"}, BeepCase{"F12", "<0x8600>"}),
    CaseName());

// Every label on the key bar names a command that does something.
TEST(KeySets, EveryFunctionKeyHasACommand) {
  for (int set = 0; set < KEY_SET_COUNT; ++set)
    for (int k = 0; k < 10; ++k)
      EXPECT_NE(function_key_sets[set].handlers[k], no_command) << function_key_sets[set].labels[k];
}

struct TypedCase {
  const char* name;
  std::string keys;
  std::string text;
};

class TypedKeys : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedKeys, CharactersGoIntoTheTextAndOnlyScan0EIsBackspace) {
  RunSpec spec;
  spec.keys = GetParam().keys;
  std::string text;
  // Overwritten at each key read, so what remains is the text at the last read, after all the keys
  // have acted.
  spec.at_key_read = [&text] {
    text.assign(reinterpret_cast<const char*>(edit.text_block), edit.text_end);
  };
  RunResult r = run_editor(spec);
  EXPECT_EQ(text, GetParam().text);
  EXPECT_EQ(r.beeps, 0);
}

// <0x0082> has a character but no scan code and is typed as it stands. <C-h> and <BS> must come
// out differently: the first puts 0x08 into the text, the second deletes the character before the
// cursor.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedKeys,
    testing::Values(TypedCase{"Letters", "ab", "ab"},
                    TypedCase{"CtrlHIsACharacter", "a<C-h>", "a\x08"},
                    TypedCase{"EscIsACharacter", "<Esc>", "\x1B"},
                    TypedCase{"BackspaceKey", "ab<BS>", "a"},
                    TypedCase{"CtrlBackspace", "ab<C-BS>", "a"},
                    TypedCase{"AltOnTheNumericPad", "<0x0082>", "\x82"}),
    CaseName());

// The screen as it stood at each key read of a run.
struct Snapshot {
  // Two bytes a cell, the character first. row() counts on 80 columns, so it suits only runs of
  // that width; row 23 begins at byte 23 * 80 * 2 = 3680.
  std::vector<uint8_t> cells;
  ScreenPos cursor;
  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(cells[(r * 80 + c) * 2]);
    return text;
  }
};

// Shot i is the screen after i keys, with shot 0 before the first, so a script of n keys gives n +
// 1 shots. A hook set in the spec is replaced.
std::vector<Snapshot> run_with_snapshots(RunSpec spec, RunResult* result = nullptr) {
  std::vector<Snapshot> shots;
  spec.at_key_read = [&shots] {
    shots.push_back({virtual_host_cells(), virtual_host_outcome().cursor});
  };
  RunResult r = run_editor(spec);
  if (result) *result = r;
  return shots;
}

TEST(Messages, AMessageStaysUntilTheNextKeyAndThatKeysOwnMessageStays) {
  RunSpec spec;
  spec.args = {"a.txt"};
  spec.rows_refused = true;
  // Two steps lead from set 2 to set 1, where F10 is "Rows". Its message is in shot 3, and the
  // <Right> after it brings the buffer's name back in shot 4.
  spec.keys = "<M-F1><M-F1><F10><Right><Right>";  // "Rows" refused: a message
  std::vector<Snapshot> shots = run_with_snapshots(spec);
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(shots[0].row(STATUS_ROW), padded(" Press Alt key for other editing functions."));
  EXPECT_EQ(shots[1].row(STATUS_ROW).substr(0, 15), " Buffer: a.txt ");
  EXPECT_EQ(shots[3].row(STATUS_ROW), padded(" You must have an EGA or VGA to use this function."));
  EXPECT_EQ(shots[4].row(STATUS_ROW).substr(0, 15), " Buffer: a.txt ");
  EXPECT_EQ(shots[4].row(KEY_BAR_ROW), padded(BARS[1]));
}

// Ctrl-End hides 8 more columns: a whole-window redraw.
const std::string WIDE_LINES = "abcdefghijklmnopqrstuvwxyz\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";

TEST(Redraw, TheWindowWaitsWhileKeysAreQueuedButTheCursorFollows) {
  RunSpec spec;
  spec.args = {"wide.txt"};
  spec.files = {{"wide.txt", WIDE_LINES}};
  spec.keys = "<C-End><Right><Right>";
  std::vector<Snapshot> shots = run_with_snapshots(spec);
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[0].row(0).substr(0, 4), "abcd");
  // Keys still waiting: the old text stays, but the cursor moves each time.
  EXPECT_EQ(shots[1].row(0).substr(0, 4), "abcd");
  EXPECT_EQ(shots[2].row(0).substr(0, 4), "abcd");
  EXPECT_NE(shots[1].cursor, shots[2].cursor);
  EXPECT_NE(shots[2].cursor, shots[3].cursor);
  // No key waiting any more: the window is drawn.
  EXPECT_EQ(shots[3].row(0).substr(0, 4), "ijkl");
  EXPECT_EQ(shots[3].row(1).substr(0, 4), "IJKL");
}

TEST(Redraw, TheCursorsLineIsNeverHeldBack) {
  RunSpec spec;
  spec.args = {"f.txt"};
  spec.files = {{"f.txt", "xyz\r\nmore\r\n"}};
  spec.keys = "abc";
  std::vector<Snapshot> shots = run_with_snapshots(spec);
  ASSERT_EQ(shots.size(), 4u);
  // "b" and "c" are still waiting here, yet the typed "a" is already on the screen, unlike the
  // scrolled window in the test above.
  EXPECT_EQ(shots[1].row(0).substr(0, 5), "axyz ");
  EXPECT_EQ(shots[2].row(0).substr(0, 6), "abxyz ");
  EXPECT_EQ(pos_col(shots[2].cursor), 2);
}

TEST(Redraw, ASlowTypistSeesEachWindowAtOnce) {
  RunSpec spec;
  spec.args = {"wide.txt"};
  spec.files = {{"wide.txt", WIDE_LINES}};
  spec.keys = "<C-End><Right>";
  // Keys now arrive one at a time, so none is waiting after <C-End>, and the shifted window is
  // already there in shot 1.
  spec.type_ahead = false;
  std::vector<Snapshot> shots = run_with_snapshots(spec);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[1].row(0).substr(0, 4), "ijkl");
}

// Which cells of a row are shown inverse, as '#', the others '.'.
std::string highlight(const RunResult& r, int row, int width) {
  std::string marks;
  for (int col = 0; col < width; ++col) marks += r.attr(row, col) == 0x70 ? '#' : '.';
  return marks;
}

struct SelectCase {
  const char* name;
  std::string keys;  // after Select at offset 3 of "abcdef"
  std::string row0, row1;
};

class SelectionInStep : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectionInStep, RunsFromTheSmallerToTheLargerOfAnchorAndCursor) {
  RunSpec spec;
  spec.args = {"s.txt"};
  spec.files = {{"s.txt", "abcdef\r\nghijkl\r\n"}};
  // Three moves reach offset 3, then <M-F1> steps to set 0, where F1 is Select; the anchor is set
  // there before the case's own keys.
  spec.keys = "<Right><Right><Right><M-F1><F1>" + GetParam().keys;
  RunResult r = run_editor(spec);
  EXPECT_EQ(highlight(r, 0, 8), GetParam().row0) << r.grid();
  EXPECT_EQ(highlight(r, 1, 8), GetParam().row1) << r.grid();
}

// The larger end is not included: from 3 to 5 marks columns 3 and 4, and from 3 back to 1 marks 1
// and 2. <Down> marks the rest of the first row, 3 to 5, and columns 0 to 2 of the second. With
// the cursor back on the anchor nothing is marked.
INSTANTIATE_TEST_SUITE_P(
    Moves, SelectionInStep,
    testing::Values(SelectCase{"Right", "<Right><Right>", "...##...", "........"},
                    SelectCase{"Left", "<Left><Left>", ".##.....", "........"},
                    SelectCase{"BackAndForth", "<Left><Right><Right>", "...#....", "........"},
                    SelectCase{"DownARow", "<Down>", "...###..", "###....."},
                    SelectCase{"DownAndBackUp", "<Down><Up>", "........", "........"}),
    CaseName());

struct WindowRowCase {
  const char* name;
  std::string keys;
  bool hook;
  int row;
};

class AltDigits : public testing::TestWithParam<WindowRowCase> {};

TEST_P(AltDigits, ReachTheTopAndBottomRowsInBothKeyboardModes) {
  std::string lines;
  // 40 lines are more than the 23 rows of text, 0 to 22, so the bottom row has a line for the
  // cursor to go to.
  for (int i = 1; i <= 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
  RunSpec spec;
  spec.args = {"f.txt"};
  spec.files = {{"f.txt", lines}};
  spec.keys = GetParam().keys;
  spec.keyboard_hook = GetParam().hook;
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.cursor_row, GetParam().row);
  EXPECT_EQ(r.beeps, 0);
}

// Without the hook <C-Down> leaves the cursor in row 0 and still must not beep. <M-2><M-1> goes
// down first, so that row 0 shows that <M-1> worked.
INSTANTIATE_TEST_SUITE_P(
    Keys, AltDigits,
    testing::Values(WindowRowCase{"AltTwo", "<M-2>", true, 22},
                    WindowRowCase{"AltTwoCompatible", "<M-2>", false, 22},
                    WindowRowCase{"AltOneCompatible", "<M-2><M-1>", false, 0},
                    WindowRowCase{"CtrlDown", "<C-Down>", true, 22},
                    WindowRowCase{"CtrlDownWithoutHook", "<C-Down>", false, 0}),
    CaseName());

TEST(HostKeys, ResizeAndPasteNeverBeep) {
  RunSpec spec;
  spec.keys = "<Resize><Paste:hi>";
  // 30 rows by 100 columns. The key bar must move with the last row, from 24 to 29.
  spec.resize_to = {{30, 100}};
  std::string text;
  spec.at_key_read = [&text] {
    text.assign(reinterpret_cast<const char*>(edit.text_block), edit.text_end);
  };
  RunResult r = run_editor(spec);
  EXPECT_EQ(r.beeps, 0);
  EXPECT_EQ(text, "hi");
  EXPECT_EQ(r.rows, 30);
  EXPECT_EQ(r.row_text(29).substr(0, 6), " 1Help");
}

}  // namespace
