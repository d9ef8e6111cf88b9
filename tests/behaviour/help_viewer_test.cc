// Help: the nine pages cell by cell, paging with wrap-around, the message
// and the banner rows, leaving with the screen given back, and the page
// kept for the next Help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/case_name.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/program_exit.h"

namespace {

// Runs the editor on scripted keys in the test harness and compares the screen it leaves with
// pages spelled out here by hand. The table of pages goes through expected_lines, which turns an
// entry into a line of text; the tests put three blanks in front and compare it with screen row 1
// onward. Key scripts come from help_keys and are wrapped by help_spec or editing_spec into a
// RunSpec for run_editor. What surrounds the page is checked in expect_help_frame, which needs the
// page's line count to know where the blank rows begin.
const char MESSAGE[] = " Press PgUp or PgDn for more help.  Press any other key to resume editing.";

// The expected pages, written out here the way they are set (key names in
// their fields, titles at their columns), not taken from the editor.
struct Entry {
  // A line with neither label nor indent continues the text above it: its empty label is still
  // padded to the field, so its text lines up under the labelled one.
  std::string label;  // for an indented line: empty, and `indent` set
  std::string text;
  // Any value from 0 up selects the indented form, 0 included, so "not indented" has to be
  // negative. Entries written as {label, text} rely on this default.
  int indent = -1;
};

// Columns here count from the page's left edge, which is screen column 3. A title_column of 20
// therefore puts the opening marks in screen column 23.
struct ExpectedPage {
  std::string title;
  int title_column;
  std::string lead;  // blanks before a label
  // Must be at least as long as the longest label of the page, because expected_lines subtracts
  // the label's length from it without a check. Page 8 can have 0, since its entries are all
  // indented lines that never use the field.
  int field;         // columns the label takes
  std::vector<Entry> entries;
};

// CP437: the double angle marks and the four arrows.
const std::string OPEN = "\xAE\xAE";
const std::string CLOSE = "\xAF\xAF";
// One byte for one screen cell, so the size() of a label holding arrows is also its width in
// columns, and the padding arithmetic needs no special case.
const std::string UP = "\x18", DOWN = "\x19", LEFT = "\x1B", RIGHT = "\x1A";

// Gives indent a value of 0 or more, which makes expected_lines ignore the page's lead and field
// for this line.
Entry in(int indent, std::string text) { return {"", std::move(text), indent}; }
// The indent of 0 matters: it takes the indented path and yields an empty string, where the
// default of -1 would yield the lead and a field of blanks.
Entry blank_line() { return {"", "", 0}; }

// Pages 5, 6 and 7 share this title, so finding it on the screen does not tell which of them is
// shown; the page number does.
const std::string CONTINUED = "EDITING FUNCTIONS (continued)";

// Position is the page number less 2: page 2 stands at index 0 and page 9 at index 7, which the
// tests also reach with back(). Page 1 has no entry, and its form is checked by a test of its own.
// The texts are compared character for character, spelling and double blanks included, so a change
// to a help text must be made both here and in the editor. Adding or removing an entry also
// changes the line count given in the HelpPages cases.
const std::vector<ExpectedPage>& pages_2_to_9() {
  static const std::vector<ExpectedPage> pages = {
      {"CURSOR MOVEMENT KEYS",
       20,
       "  ",
       12,
       {{UP + " " + DOWN + " " + LEFT + " " + RIGHT, "Move cursor up, down, left and right."},
        {"PgUp", "Move cursor up one page."},
        {"PgDn", "Move cursor down one page."},
        {"Home", "Move cursor to the start of the current line."},
        {"End", "Move cursor to the end of the current line."},
        {"Ctrl " + LEFT, "Move cursor to the first letter of the previous word."},
        {"Ctrl " + RIGHT, "Move cursor to the first letter of the next word."},
        {"Ctrl " + UP, "Move cursor to the top of the screen."},
        {"Ctrl " + DOWN, "Move cursor to the bottom of the screen."},
        {"Ctrl PgUp", "Move cursor to the top of the file."},
        {"Ctrl PgDn", "Move cursor to the end of the file."},
        {"Ctrl Home", "Shifts the screen right eight columns horizontally."},
        {"Ctrl End", "Shifts the screen left eight columns horizontally."}}},
      {"OTHER EDITING KEYS",
       21,
       "",
       11,
       {{"Alt", "Switches the meaning of the bottom row function keys."},
        {"", "When using the keyboard compatibility mode, you must press"},
        {"", "Alt-F1 to change meaning of function keys.  The function"},
        {"", "key assignments are shown at the bottom of the display."},
        {"BackSpace", "Erases the character to the left of the cursor."},
        {"Del", "Delete the character at cursor position.  If the cursor"},
        {"", "is at the end of a line, the two lines are combined."},
        {"Enter", "Inserts a new line in the file.  Any characters to the"},
        {"", "right of the cursor are moved to the new line."},
        {"Ins", "Toggles between insert and overstrike mode."},
        {"Tab", "Inserts a tab character; advancing cursor to the next"},
        {"", "column which is an even multiple of 8."}}},
      {"EDITING FUNCTIONS",
       23,
       "",
       10,
       {{"Backup", "Writes modified buffers to disk and returns to the editing"},
        {"", "session.  Existing files are renamed to filename.BAK.  After"},
        {"", "buffers are written, they are marked unmodified."},
        {"Buffer", "Changes the active buffer.  Each buffer contains a separate"},
        {"", "file.  When a new buffer is created, the existing file (if it"},
        {"", "exists) is read from disk.  To return to an existing buffer,"},
        {"", "enter the buffers name.  Names of existing buffers may be"},
        {"", "abbreviated.  The maximum number of buffers depends on the"},
        {"", "amount of available memory."},
        {"Chg Case", "Changes selected text from upper to lower case or vise versa."},
        {"", "Use the select function to select the desired region."},
        {"Cut", "Removes the selected text and places it in the paste buffer."},
        {"", "You must use select before using cut."}}},
      {CONTINUED,
       17,
       "",
       10,
       {{"Del Eol", "Deletes text from the cursor position to end of line."},
        {"Del L", "Deletes the entire line of text at the cursor position."},
        {"Del W", "Deletes the word at the cursor position."},
        {"Direction", "Changes the direction for the search and replace commands."},
        {"Exit", "Saves the current buffer and exits the editing session.  If"},
        {"", "multiple buffers are in use, you will be prompted before each"},
        {"", "one is written.  Only modified buffers are written to disk."},
        {"Fill", "Reformats the current paragraph so the text fits in the"},
        {"", "selected width.  Leading spaces, tabs, or blank lines can"},
        {"", "be used to delimit a paragraph."},
        {"Find", "Searches for a string starting at the current cursor position."},
        {"Help", "Enters the help mode."},
        {"Include", "Inserts text from another Ascii file at the cursor position."},
        {"Line", "Moves the cursor to a specified line number."}}},
      {CONTINUED,
       17,
       "",
       10,
       {{"Match", "Finds the matching delimiter.  The cursor must be on one of"},
        {"", "the following characters:  ()[]{}<>"},
        {"Paste", "Inserts the contents of the paste buffer at the cursor"},
        {"", "position.  Use select and cut before using paste."},
        {"Print", "Prints the selected text.  Use the Select function to select"},
        {"", "text which is to be printed."},
        {"Quit", "Exits the editor without creating any new files.  All edits"},
        {"", "are lost."},
        {"Replace", "Repeatedly substitute one word or phrase for another"},
        {"", "throughout a buffer."},
        {"Rename", "Changes the filename associated with the current buffer."},
        {"Rows", "Changes the number of rows displayed on the screen.  This"},
        {"", "function requires either an EGA or VGA compatible display."}}},
      {CONTINUED,
       17,
       "",
       10,
       {{"Select", "Enters the select mode.  Then use the cursor movement keys"},
        {"", "to select a region of text.  Pressing select a second time"},
        {"", "cancels select mode."},
        {"Show", "Displays information about all file buffers."},
        {"Spawn", "Pauses the editing session to allow exiting DOS commands."},
        {"", "To resume editing, type EXIT at the DOS prompt."},
        {"Udel Eol", "Replaces the text from last dlete to end-of-line command."},
        {"Udel W", "Replaces the last deleted word at the cursor position."},
        {"Udel L", "Replaces the last deleted line at the cursor position."},
        {"Width", "Sets the width for line wrap and the Fill function."},
        {"Write", "Writes selected text into another file.  Use the select"},
        {"", "function to select the desired region."}}},
      {"KEYBOARD COMPATIBILITY",
       21,
       "",
       0,
       {in(7, "KOVRA must control the keyboard directly in order to detect"),
        in(4, "certain special keystrokes.  This technique may not work with"),
        in(4, "some resident utilities however, and the keyboard compatibility"),
        in(4, "mode must be used.  If pressing the Alt key interfers with"),
        in(4, "another program, restart KOVRA in compatibility mode with the \"/K\""),
        in(4, "parameter.  You can then use Alt-F1 (or any other function key)"),
        in(4, "to change the function command bar.  The Ctrl-Up and Ctrl-Dn"),
        in(4, "functions will not work in this mode."),
        in(7, "If you run Kovra with DESQview, the compatibility mode"),
        in(4, "will automatically be used.")}},
      {"COMMAND SYNTAX",
       23,
       "      ",
       8,
       {in(0, "The following parameters may be entered on the command line to"),
        in(0, "customize Kovra."),
        blank_line(),
        {"/B", "Backup files are saved with an extension of \".BAK\"."},
        {"/Cn,m", "Use color \"n\" for foreground and \"m\" for background."},
        {"/E", "The EOF character (Ascii 26) is added when writing files."},
        {"/K", "Use keyboard compatibility mode."},
        {"/Ln", "Start editor at Line \"n\"."},
        {"/O", "Start editor in Overstrike mode."},
        {"/Wn", "Set line Width for initial buffer to \"n\" columns."},
        blank_line(),
        in(0, "These switches may also be set in the enviornment variable \"KOVRA\".  For"),
        in(0, "example, placing the following line in your AUTOEXEC.BAT file causes"),
        in(0, "Kovra to save backup files and use white text on a blue background."),
        blank_line(),
        in(21, "SET KOVRA=/B/C7,1")}},
  };
  return pages;
}

// The page's lines as they read on the screen from column 3.
std::vector<std::string> expected_lines(int number, const ExpectedPage& page) {
  // The page number has one digit, so this is six characters long for the pages in the table.
  std::string title = "Page " + std::to_string(number);
  // For page 2 this adds 20 - 6 = 14 blanks. The subtraction is unsigned, so title_column must not
  // be smaller than the text before it.
  title += std::string(page.title_column - title.size(), ' ');
  // The title and three blank lines come first, so entry 0 is line index 4 and lands on screen row
  // 5. A page thus has four lines more than it has entries.
  std::vector<std::string> lines = {title + OPEN + " " + page.title + " " + CLOSE, "", "", ""};
  for (const Entry& e : page.entries) {
    if (e.indent >= 0) {
      lines.push_back(std::string(e.indent, ' ') + e.text);
    } else {
      // For "Cut" in a field of 10 this adds 7 blanks, and the text starts at screen column 3 + 10
      // = 13. A label longer than the field would make the unsigned difference wrap to a huge
      // count.
      std::string label = e.label + std::string(page.field - e.label.size(), ' ');
      lines.push_back(page.lead + label + e.text);
    }
  }
  return lines;
}

// F1 opens page 1 in a fresh run, so page n takes n - 1 steps: help_keys(3) is F1 and two PgDn.
// The count is wrong after an earlier Help in the same script, since Help then opens on the page
// it was left on.
std::string help_keys(int page) { return "<F1>" + repeat("<PgDn>", page - 1); }

// The common start for the tests here: a two-line DOS file on a 25 by 80 screen. Callers change
// the returned spec where they need another file, a switch or a resize.
RunSpec help_spec(const std::string& keys, int rows = 25, int columns = 80) {
  RunSpec spec;
  spec.args = {"a.txt"};
  spec.files = {{"a.txt", "first line\r\nsecond line\r\n"}};
  spec.keys = keys;
  spec.rows = rows;
  spec.columns = columns;
  // Keys one at a time, as someone reading the pages presses them: no
  // redraw of an earlier key is still held back when Help is left.
  spec.type_ahead = false;
  return spec;
}

// The page number on the title line of the page Help shows.
std::string shown_page(const RunResult& r) { return trimmed(r.row_text(1).substr(3, 7)); }

// Everything but the page's lines: blank rows in the normal attribute, the
// message in inverse with the cursor after it, the banner on the key bar.
void expect_help_frame(const RunResult& r, int lines, uint8_t normal, uint8_t inverse) {
  // The last two rows, 23 and 24 on a 25-row screen.
  const int status_row = r.rows - 2, key_bar_row = r.rows - 1;
  for (int row = 0; row < r.rows; ++row) {
    for (int col = 0; col < r.columns; ++col) {
      // The key bar takes the normal attribute too while Help shows; the status row alone is
      // inverse.
      uint8_t want = row == status_row ? inverse : normal;
      // The assertion ends this helper at the first wrong cell rather than reporting up to 2,000
      // of them. It does not end the calling test, which carries on after the call.
      ASSERT_EQ(r.attr(row, col), want) << row << " " << col;
    }
  }
  EXPECT_EQ(trimmed(r.row_text(0)), "");
  // The page fills rows 1 to `lines`, so blank rows start one below. With 20 lines on 25 rows that
  // leaves rows 21 and 22.
  for (int row = 1 + lines; row < status_row; ++row) EXPECT_EQ(trimmed(r.row_text(row)), "") << row;
  EXPECT_EQ(r.row_text(status_row), padded(MESSAGE, r.columns));
  EXPECT_EQ(r.row_text(key_bar_row), padded(BANNER, r.columns));
  EXPECT_EQ(r.cursor_row, status_row);
  // MESSAGE is 74 characters long and starts in column 0, so the cursor stands in the first cell
  // after it. This holds for screens of at least 75 columns; the 40-column test checks its frame
  // itself.
  EXPECT_EQ(r.cursor_col, 74);
}

struct PageCase {
  const char* name;
  int page;  // 2 to 9
  // Counts the title and the three blank lines under it as well as the entries.
  int lines;
};

// The instantiated cases run under the name Help/HelpPages, so the plain TEST further down that
// also says HelpPages belongs to a separate suite and does not use this fixture.
class HelpPages : public testing::TestWithParam<PageCase> {};

TEST_P(HelpPages, EachRowReadsAsWritten) {
  const PageCase& c = GetParam();
  std::vector<std::string> lines = expected_lines(c.page, pages_2_to_9()[c.page - 2]);
  // The loop below runs to c.lines and indexes `lines`, so a mismatch has to stop the test here.
  // It also catches an entry lost from the table, which would shorten the expectation.
  ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
  RunResult r = run_editor(help_spec(help_keys(c.page)));
  for (int i = 0; i < c.lines; ++i) {
    // The whole row is compared, so stray characters to the right of the text fail as well.
    EXPECT_EQ(r.row_text(1 + i), padded("   " + lines[i])) << "line " << i + 1;
  }
  expect_help_frame(r, c.lines, 0x07, 0x70);
}

// The counts are entries plus four: page 2 has 13 entries and 17 lines, page 9 has 16 and 20.
INSTANTIATE_TEST_SUITE_P(Help, HelpPages,
                         testing::Values(PageCase{"Page2", 2, 17}, PageCase{"Page3", 3, 16},
                                         PageCase{"Page4", 4, 17}, PageCase{"Page5", 5, 18},
                                         PageCase{"Page6", 6, 17}, PageCase{"Page7", 7, 16},
                                         PageCase{"Page8", 8, 14}, PageCase{"Page9", 9, 20}),
                         CaseName());

// Page 1 is the program's own: it keeps the form of the others.
TEST(HelpPages, PageOneHasTheFormOfTheOthers) {
  RunResult r = run_editor(help_spec("<F1>"));
  const std::string title = r.row_text(1);
  EXPECT_EQ(title.substr(0, 9), "   Page 1");
  size_t open = title.find(OPEN), close = title.find(CLOSE);
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  // Between the marks there must be a blank, at least one character of title and a blank. With the
  // opening marks at column p, the earliest place for the closing ones is p + 5.
  EXPECT_LT(open + 4, close);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(trimmed(r.row_text(row)), "") << row;
  // Thirteen rows of body after the title and three blank rows make 17 lines, the count passed to
  // expect_help_frame below.
  for (int row = 5; row <= 17; ++row) {
    std::string line = trimmed(r.row_text(row));
    // Three blanks of margin and at most 72 characters of text.
    EXPECT_LE(line.size(), 3u + 72u) << row;
    // Rows 11 and 14 separate the paragraphs and must be empty. The other rows must keep the
    // margin, which works because trimmed leaves leading blanks in place.
    EXPECT_EQ(line.substr(0, 3), row == 11 || row == 14 ? "" : "   ") << row;
  }
  EXPECT_NE(trimmed(r.row_text(17)), "");
  std::string text;
  // Rows are joined at full width, margins included, so a word looked for below has to stand whole
  // on one row.
  for (int row = 5; row <= 17; ++row) text += r.row_text(row);
  for (const char* word : {"Alt-F1", "Exit", "Quit", "PgUp", "man kovra", "README"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
  expect_help_frame(r, 17, 0x07, 0x70);
}

struct WrapCase {
  const char* name;
  // The whole script, with the F1 that opens Help.
  std::string keys;
  std::string page;
};

class HelpPaging : public testing::TestWithParam<WrapCase> {};

TEST_P(HelpPaging, PgUpAndPgDnStepAndWrap) {
  RunResult r = run_editor(help_spec(GetParam().keys));
  EXPECT_EQ(shown_page(r), GetParam().page);
  EXPECT_EQ(r.beeps, 0);
}

// With nine pages, nine steps down from page 1 come back to page 1 and eight reach page 9. In the
// raw key codes the high byte is the scan code and the low byte the character: 0x4939 is scan code
// 49h with the character "9".
INSTANTIATE_TEST_SUITE_P(
    Help, HelpPaging,
    testing::Values(WrapCase{"FirstHelpOpensOnPage1", "<F1>", "Page 1"},
                    WrapCase{"PgUpOnPage1GivesPage9", "<F1><PgUp>", "Page 9"},
                    WrapCase{"PgUpTwiceGivesPage8", "<F1><PgUp><PgUp>", "Page 8"},
                    WrapCase{"PgDnOnPage9GivesPage1", "<F1><PgUp><PgDn>", "Page 1"},
                    WrapCase{"EightPgDnGivePage9", "<F1>" + repeat("<PgDn>", 8), "Page 9"},
                    WrapCase{"NinePgDnComeRound", "<F1>" + repeat("<PgDn>", 9), "Page 1"},
                    WrapCase{"ElevenPgUpGivePage8", "<F1>" + repeat("<PgUp>", 10), "Page 9"},
                    // Told apart by scan code alone: the keypad's 9 and 3
                    // with their characters still page.
                    WrapCase{"ScanCode49WithACharacter", "<F1><0x4939>", "Page 9"},
                    WrapCase{"ScanCode51WithACharacter", "<F1><0x5133>", "Page 2"}),
    CaseName());

// A run on a file long enough that the window is not at its top, the
// cursor in the middle of a line, as Help finds it.
RunSpec editing_spec(const std::string& keys) {
  // The moves come before the caller's keys, so two runs with different keys start from the same
  // window and cursor.
  RunSpec spec = help_spec("<PgDn><PgDn><Down><Right><Right>" + keys);
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line number " + std::to_string(i) + "\r\n";
  // Replaces the two-line file of help_spec. Sixty lines do not fit on a 25-row screen, so PgDn
  // has somewhere to scroll to.
  spec.files = {{"a.txt", text}};
  return spec;
}

struct LeaveCase {
  const char* name;
  std::string key;
};

class HelpLeaving : public testing::TestWithParam<LeaveCase> {};

TEST_P(HelpLeaving, AnyOtherKeyGivesTheScreenBackAndIsUsedUp) {
  // The reference run makes the same moves and never opens Help, so any difference in the second
  // run comes from Help or from the key that left it.
  RunResult before = run_editor(editing_spec(""));
  RunResult after = run_editor(editing_spec("<F1><PgDn><PgDn>" + GetParam().key));
  // The characters are compared first, so that when this passes and the next check fails, the
  // difference lies in the attributes.
  EXPECT_EQ(after.grid(), before.grid());
  EXPECT_TRUE(after.cells == before.cells) << "the attributes differ";
  EXPECT_EQ(after.cursor_row, before.cursor_row);
  EXPECT_EQ(after.cursor_col, before.cursor_col);
  EXPECT_EQ(after.beeps, 0);
  // Zero here means the script was read to its end and the leaving key was taken.
  EXPECT_EQ(after.keys_left, 0);
}

// Several of these would edit the text, move the cursor or start a command if Help passed them on.
// Ctrl-PgDn is among them because paging belongs to the plain key alone.
INSTANTIATE_TEST_SUITE_P(Help, HelpLeaving,
                         testing::Values(LeaveCase{"Esc", "<Esc>"}, LeaveCase{"Enter", "<Enter>"},
                                         LeaveCase{"Letter", "x"}, LeaveCase{"Backspace", "<BS>"},
                                         LeaveCase{"Up", "<Up>"}, LeaveCase{"Del", "<Del>"},
                                         LeaveCase{"F1Again", "<F1>"}, LeaveCase{"F10", "<F10>"},
                                         LeaveCase{"CtrlPgDn", "<C-PgDn>"},
                                         LeaveCase{"Alt", "<Alt>"}, LeaveCase{"AltF1", "<M-F1>"},
                                         // A paste counts as a key here: it leaves, and
                                         // nothing of it reaches the text.
                                         LeaveCase{"Paste", "<Paste:pasted>"}),
                         CaseName());

TEST(HelpLeaving, NoKeyThatLeavesChangesTheText) {
  // Each F1 opens Help and the key after it leaves, so x, Enter, BS, Del and Tab never act as
  // editing keys. The final n answers the question Exit asks about saving.
  RunSpec spec = help_spec("<F1>x<F1><Enter><F1><BS><F1><Del><F1><Tab><F1><F10><F10>n");
  RunResult r = run_editor(spec);
  EXPECT_TRUE(r.ended) << "the first F10 leaves Help, the second is Exit";
  EXPECT_EQ(r.file("a.txt"), "first line\r\nsecond line\r\n");
}

TEST(HelpPage, IsRememberedForTheNextHelp) {
  // Three steps from page 1 give page 4. The typing and the cursor move in between show that
  // editing does not reset the page.
  RunResult r = run_editor(help_spec("<F1><PgDn><PgDn><PgDn><Esc>abc<Left><F1>"));
  EXPECT_EQ(shown_page(r), "Page 4");
  // PgUp wraps from 1 to 9, the second Help opens on 9 and steps to 8, and the third opens there.
  // Paging thus continues from the remembered page.
  r = run_editor(help_spec("<F1><PgUp><Esc><F1><PgUp><Esc><F1>"));
  EXPECT_EQ(shown_page(r), "Page 8");
}

TEST(HelpPage, EachRunStartsOnPage1) {
  // This result is overwritten unread; the run is here to leave Help on page 4 before the next run
  // starts.
  RunResult r = run_editor(help_spec("<F1><PgDn><PgDn><PgDn><Esc>"));
  r = run_editor(help_spec("<F1>"));
  EXPECT_EQ(shown_page(r), "Page 1");
}

// A resize while Help shows draws the same page at the new size; leaving
// then gives back the editing screen of that size.
TEST(HelpResize, RedrawsThePageAtTheNewSize) {
  RunSpec spec = help_spec(help_keys(9) + "<Resize>", 25, 80);
  // The size that the <Resize> in the script changes to; the run itself starts at 25 by 80.
  spec.resize_to = {{30, 100}};
  RunResult r = run_editor(spec);
  // The row checks below are written for 100 columns and 30 rows, so a resize that did not happen
  // stops the test here.
  ASSERT_EQ(r.rows, 30);
  ASSERT_EQ(r.columns, 100);
  std::vector<std::string> lines = expected_lines(9, pages_2_to_9().back());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(r.row_text(1 + static_cast<int>(i)), padded("   " + lines[i], 100)) << i;
  expect_help_frame(r, 20, 0x07, 0x70);
  EXPECT_EQ(r.beeps, 0);

  // The comparison run resizes without Help. Right and Left cancel out, so its cursor is back at
  // the start of the file, where the Help run left it too.
  RunSpec resized = help_spec("<Right><Left><Resize>");
  resized.resize_to = {{30, 100}};
  // After the resize PgDn turns page 9 to page 1 and Esc leaves, so the editing screen has to come
  // back at 30 by 100 even though Help was opened at 25 by 80.
  spec.keys += "<PgDn><Esc>";
  RunResult left = run_editor(spec);
  RunResult plain = run_editor(resized);
  EXPECT_TRUE(left.cells == plain.cells) << left.grid() << plain.grid();
  EXPECT_EQ(left.cursor_row, plain.cursor_row);
  EXPECT_EQ(left.cursor_col, plain.cursor_col);

  // The remembered page outlasts both the resize and the return to editing.
  spec.keys = help_keys(2) + "<Resize><Esc><F1>";
  EXPECT_EQ(shown_page(run_editor(spec)), "Page 2");
}

// The smallest screen the host lays out holds the longest page and the
// widest line; a wider one keeps the page at column 3, the cursor at 74.
TEST(HelpSizes, TheSmallestAndAWideScreenHoldEveryLine) {
  // On 24 rows the status row is 22; the 20 lines of page 9 take rows 1 to 20 and leave row 21
  // blank.
  for (auto [rows, columns] : {std::pair{24, 80}, std::pair{50, 132}}) {
    RunResult r = run_editor(help_spec(help_keys(9), rows, columns));
    std::vector<std::string> lines = expected_lines(9, pages_2_to_9().back());
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(r.row_text(1 + static_cast<int>(i)), padded("   " + lines[i], columns))
          << rows << "x" << columns << " line " << i + 1;
    expect_help_frame(r, 20, 0x07, 0x70);
  }
}

// On a screen too small for a page no line runs on into the next row or
// over the status row (the host itself allows no such screen; the editor
// still lays out at any size).
TEST(HelpSizes, ASmallScreenCutsTheLinesAtTheEdges) {
  // The last two of the 12 rows are the status row and the key bar, so nine of the page's 20 lines
  // are left, on rows 1 to 9.
  RunSpec spec = help_spec(help_keys(9), 12, 40);
  // Lets the run start at a size below the smallest the host would lay out.
  spec.any_size = true;
  RunResult r = run_editor(spec);
  std::vector<std::string> lines = expected_lines(9, pages_2_to_9().back());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r.row_text(1 + i), padded("   " + lines[i], 40)) << i;
  // The message is longer than the row, so padded has to cut it to 40 characters here rather than
  // fill it up.
  EXPECT_EQ(r.row_text(10), padded(MESSAGE, 40));
  EXPECT_EQ(r.row_text(11), padded(BANNER, 40));
  EXPECT_EQ(r.cursor_row, 10);
  // Column 74 does not exist on this screen, so the cursor stops in the last column.
  EXPECT_EQ(r.cursor_col, 39);
}

// The colours of /C: blanks and lines in the normal attribute, the message
// in the inverse one.
TEST(HelpColours, FollowTheColourSwitch) {
  RunSpec spec = help_spec(help_keys(3));
  // The switch goes in front of the file name, giving the arguments /C14,1 and a.txt.
  spec.args.insert(spec.args.begin(), "/C14,1");
  RunResult r = run_editor(spec);
  // Foreground 14 and background 1 make 0x1E, the background in the high digit. In the inverse
  // 0x69 the three colour bits of the two digits change places while the intensity bit stays with
  // the foreground: 14 is 8 + 6, so 6 becomes the background and 8 + 1 = 9 the foreground. By the
  // same rule 0x07 gives 0x70.
  expect_help_frame(r, 16, 0x1E, 0x69);
}

}  // namespace
