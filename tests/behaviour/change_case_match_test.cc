// "Chg Case" (F6 of set 1) and "Match" (F5 of set 1) through the real main
// loop: the question and its keys, the delimiter pairs, the messages.
#include <gtest/gtest.h>

#include <string>

#include "commands/select_cut_paste.h"
#include "tests/behaviour/file_runs.h"
#include "text/text_buffer.h"

namespace {

// From set 2 (the start) two steps reach set 1.
const std::string SET_1 = "<M-F1><M-F1>";
// Rows count from 0. This row fits only the default screen size: after the resize to 30 rows
// below, the same line is row 28.
constexpr int STATUS_ROW = 23;
// The texts here keep their leading blank because trimmed() leaves it in place, so the comparisons
// need it too.
const char NOTHING_TO_CHANGE[] = " Nothing to change. Use Select to select a range of text.";
const char CASE_QUESTION[] = " Change to Uppercase, Lowercase, or Cancel (U, L or C)?";
const char NOT_ON_A_DELIMITER[] = " Cursor must be on one of these characters to match: ()[]{}<>";

// Reads the editor's globals, so it gives the text the latest run left behind; call it before
// starting another run. The explicit length lets bytes such as 80h through and leaves out whatever
// lies past text_end.
std::string buffer_text() { return std::string(reinterpret_cast<const char*>(text()), edit.text_end); }
std::string status_text(const RunResult& r) { return trimmed(r.row_text(STATUS_ROW)); }
// rfind with position 0 can match only at the start of the row, which makes this a prefix test.
bool status_is_idle(const RunResult& r) { return r.row_text(STATUS_ROW).rfind(" Buffer: ", 0) == 0; }

// ---- Chg Case -------------------------------------------------------------

struct CaseChange {
  const char* what;
  std::string text;
  std::string keys;  // from set 1, with the cursor at the start
  std::string want;
  // Expected offset of the cursor afterwards, which is the moving end of the selection and not its
  // anchor.
  Offset cursor;
  // One beep for each key the question refuses; the question stays open until an accepted answer
  // comes.
  int beeps;
};

TEST(ChangeCase, TheAnswerChangesTheSelectionAndEndsSelectMode) {
  // The z is no hex digit, so it ends the \x80 escape. It lies just outside the selection and must
  // stay lower case in the results.
  const std::string mixed = "aB1\x80z";  // the selection holds aB1 and 80h
  const std::string select4 = "<F1><Right><Right><Right><Right><F6>";
  // In the line break case the cursor goes from offset 1 to 5 to 9, so bytes 1 to 8 are selected:
  // b, c, d and e change, while a and f stay. The leftward case selects offsets 3 to 5 and leaves
  // the cursor at 3.
  const CaseChange cases[] = {
      {"u", mixed, select4 + "u", "AB1\x80z", 4, 0},
      {"U", mixed, select4 + "U", "AB1\x80z", 4, 0},
      {"l", mixed, select4 + "l", "ab1\x80z", 4, 0},
      {"L", mixed, select4 + "L", "ab1\x80z", 4, 0},
      {"c leaves the text", mixed, select4 + "c", mixed, 4, 0},
      {"C leaves the text", mixed, select4 + "C", mixed, 4, 0},
      {"Esc beeps, then u", mixed, select4 + "<Esc>u", "AB1\x80z", 4, 1},
      {"Enter, a digit and F5 beep", mixed, select4 + "<Enter>7<F5>l", "ab1\x80z", 4, 3},
      {"a letter that is no answer beeps", mixed, select4 + "yxu", "AB1\x80z", 4, 2},
      {"Up and Alt-U beep", mixed, select4 + "<Up><M-u>u", "AB1\x80z", 4, 2},
      {"a selection made leftwards", "abcdef", "<End><F1><Left><Left><Left><F6>u", "abcDEF", 3, 0},
      {"only the selection changes", "abcdef", "<Right><F1><Right><Right><F6>u", "aBCdef", 3, 0},
      {"across line breaks", "ab\r\ncd\r\nef", "<Right><F1><Down><Down><F6>u", "aB\r\nCD\r\nEf", 9, 0},
      {"bytes just outside a..z and A..Z", "`{@[", "<F1><End><F6>u<Home><F1><End><F6>l", "`{@[", 4, 0},
  };
  for (const CaseChange& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(c.text, SET_1 + c.keys);
    EXPECT_EQ(buffer_text(), c.want);
    EXPECT_EQ(edit.cursor_offset, c.cursor);
    // Holds for the C answers as well: cancelling keeps the text but still drops the selection.
    EXPECT_EQ(edit.select_mode, SELECT_OFF);
    EXPECT_TRUE(status_is_idle(r)) << status_text(r);
    EXPECT_EQ(r.beeps, c.beeps);
  }
}

TEST(ChangeCase, TheWindowShowsTheChangedText) {
  const RunResult r = run_on_file("hello world\r\n", SET_1 + "<F1><End><F6>u");
  EXPECT_EQ(trimmed(r.row_text(0)), "HELLO WORLD");
}

TEST(ChangeCase, AsksOnTheMessageLineWithTheCursorAfterTheQuestion) {
  // The keys run out while the question is still open, so the result shows the screen in that
  // state. Esc is refused with a beep and does not cancel.
  const RunResult r = run_on_file("abc", SET_1 + "<F1><End><F6><Esc>");
  EXPECT_EQ(status_text(r), CASE_QUESTION);
  EXPECT_EQ(r.cursor_row, STATUS_ROW);
  // The question is 55 characters long, its leading blank included, and fills columns 0 to 54.
  EXPECT_EQ(r.cursor_col, 55);
  EXPECT_EQ(buffer_text(), "abc");
  EXPECT_EQ(r.beeps, 1);
}

TEST(ChangeCase, WithoutASelectionShowsTheMessageAndKeepsSelectMode) {
  struct Case {
    const char* what;
    std::string text;
    std::string keys;
    // F6 must leave the mode as it found it, so a selection just begun can still be extended after
    // the message.
    uint8_t select_mode;
  } cases[] = {
      {"select mode off", "abc", "<Right><F6>", SELECT_OFF},
      {"right after Select", "abc", "<Right><F1><F6>", SELECT_ON},
      {"moved back to the anchor", "abc", "<Right><F1><Right><Left><F6>", SELECT_ON},
      {"an empty text", "", "<F1><F6>", SELECT_ON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& text = c.text;
    const RunResult r = run_on_file(text, SET_1 + c.keys);
    EXPECT_EQ(status_text(r), NOTHING_TO_CHANGE);
    EXPECT_EQ(edit.select_mode, c.select_mode);
    EXPECT_EQ(buffer_text(), text);
    EXPECT_EQ(r.beeps, 0);
  }
}

TEST(ChangeCase, AResizeAsksAgainAtTheNewSize) {
  RunSpec spec;
  spec.args = {"t.txt"};
  spec.files = {{"t.txt", "abc"}};
  // The resize arrives while the question waits for its answer.
  spec.keys = SET_1 + "<F1><End><F6><Resize>";
  spec.resize_to = {{30, 100}};
  const RunResult asking = run_editor(spec);
  EXPECT_EQ(trimmed(asking.row_text(28)), CASE_QUESTION);
  EXPECT_EQ(asking.cursor_row, 28);
  EXPECT_EQ(asking.cursor_col, 55);
  // The second run repeats all the keys from the start and then answers. Having no beeps shows
  // that the resize did not count as a wrong key.
  spec.keys += "u";
  const RunResult r = run_editor(spec);
  EXPECT_EQ(buffer_text(), "ABC");
  EXPECT_EQ(r.beeps, 0);
}

// ---- Match ----------------------------------------------------------------

struct MatchCase {
  const char* what;
  std::string text;
  int start;  // the cursor's offset before Match (Right presses)
  Offset want;
  const char* message = nullptr;  // none: the idle status row
};

// Match with the cursor moved to `start` first.
RunResult match_at(const std::string& text, int start) {
  // The Right presses come before the set changes, so they are made in the starting key set.
  return run_on_file(text, repeat("<Right>", start) + SET_1 + "<F5>");
}

// Only the delimiter's own pair counts towards the depth. From offset 0 of "(a(b)c)", the inner
// pair at 2 and 4 cancels out and the match is at 6; in "( [ ) ]" the bracket at 2 is ignored and
// the match is at 4.
TEST(Match, GoesToThePartnerAtTheSameDepthOnlyFromADelimiter) {
  const MatchCase cases[] = {
      {"( forward, nested", "(a(b)c)", 0, 6},
      {") back, nested", "(a(b)c)", 6, 0},
      {"inner ( forward", "(a(b)c)", 2, 4},
      {"other brackets are passed over", "( [ ) ]", 0, 4},
      {"[ forward", "[x[y]]z", 0, 5},
      {"] back", "[x[y]]z", 5, 0},
      {"{ forward", "{{}}", 0, 3},
      {"} back", "{{}}", 2, 1},
      {"< forward", "<a<b>c>", 0, 6},
      {"> back", "<a<b>c>", 6, 0},
      {"grave accent forward to the apostrophe", "`a`b'c'", 0, 6},
      {"apostrophe back to its grave accent", "`a`b'c'", 6, 0},
      {"the nearest apostrophe", "x`it's'", 1, 4},
      // Off a delimiter Match refuses and the cursor stays.
      {"a letter", "(a)", 1, 1, NOT_ON_A_DELIMITER},
      {"the end of the text", "(a)", 3, 3, NOT_ON_A_DELIMITER},
      {"an empty text", "", 0, 0, NOT_ON_A_DELIMITER},
      {"a double quote", "\"a\"", 0, 0, NOT_ON_A_DELIMITER},
      {"a line break", "(\r\n)", 1, 1, NOT_ON_A_DELIMITER},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = match_at(c.text, c.start);
    EXPECT_EQ(edit.cursor_offset, c.want);
    // Column and offset agree because the cursor is on the first line in each case.
    EXPECT_EQ(r.cursor_col, c.want);
    if (c.message != nullptr)
      EXPECT_EQ(status_text(r), c.message);
    else
      EXPECT_TRUE(status_is_idle(r)) << status_text(r);
    EXPECT_EQ(r.beeps, 0);
  }
}

TEST(Match, AcrossLinesAndOutOfTheWindowStandsOnRow12) {
  const std::string text = "{\r\n" + numbered_lines(200) + "}\r\n";
  const RunResult there = run_on_file(text, SET_1 + "<F5>");
  // The text ends in a closing brace, CR and LF, so the brace is three bytes before the end.
  EXPECT_EQ(edit.cursor_offset, text.size() - 3);
  EXPECT_EQ(there.cursor_row, 12);
  EXPECT_EQ(trimmed(there.row_text(12)), "}");
  // A fresh run in which the first F5 goes to the far brace and the second returns, bringing the
  // window back to the top.
  const RunResult back = run_on_file(text, SET_1 + "<F5><F5>");
  EXPECT_EQ(edit.cursor_offset, 0);
  EXPECT_EQ(back.cursor_row, 0);
  EXPECT_EQ(edit.window_top, 0);
}

TEST(Match, WithoutAPartnerNamesItAndLeavesTheCursor) {
  struct Case {
    char under;
    char partner;
  } cases[] = {
      {')', '('}, {'(', ')'}, {'>', '<'}, {'<', '>'}, {']', '['},
      {'[', ']'}, {'\'', '`'}, {'`', '\''}, {'}', '{'}, {'{', '}'},
  };
  for (const Case& c : cases) {
    // The delimiter has blanks either side and a second one of its own kind
    // beyond it, so no partner is found in either direction.
    const std::string text = std::string("a ") + c.under + " b " + c.under;
    SCOPED_TRACE(text);
    // Offset 2 is the first of the two delimiters; the other is at offset 6.
    const RunResult r = match_at(text, 2);
    EXPECT_EQ(status_text(r), std::string(" Matching \"") + c.partner + "\"was not found.");
    EXPECT_EQ(edit.cursor_offset, 2);
    EXPECT_EQ(r.cursor_col, 2);
    EXPECT_EQ(r.beeps, 0);
  }
}

// Bytes past the end of the text still hold what was removed there.
TEST(Match, APartnerBeyondTheEndOfTheTextIsNeverFound) {
  const RunResult r = run_on_file("(ab)", "<End><BS><Home>" + SET_1 + "<F5>");
  // Makes sure the closing parenthesis was really removed, since otherwise the failed match would
  // prove nothing.
  EXPECT_EQ(buffer_text(), "(ab");
  EXPECT_EQ(status_text(r), " Matching \")\"was not found.");
  EXPECT_EQ(edit.cursor_offset, 0);
}

TEST(Match, TheMessageStaysUntilTheNextKey) {
  const RunResult r = run_on_file("(ab", SET_1 + "<F5><Right>");
  EXPECT_TRUE(status_is_idle(r)) << status_text(r);
  // The key that clears the message also does its own work: the failed match left the cursor at 0
  // and Right moves it to 1.
  EXPECT_EQ(edit.cursor_offset, 1);
}

}  // namespace
