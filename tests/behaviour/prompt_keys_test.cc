// The prompt line's keys through the real main loop, on the " Go to line
// number:" prompt of "Line" (F7 of set 1): a field of 10 characters at
// column 20 with a ring of 6 slots.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios.h"
#include "prompt/prompt_line.h"
#include "tests/harness/harness.h"
#include "text/text_buffer.h"

namespace {

// Plays key scripts through the whole editor and checks how the prompt edits, recalls and accepts
// its input. A script steps to the key set, opens the prompt and then either runs out with the
// prompt still open, so that its unfinished input can be read, or answers it, so that the text
// cursor and status line can. Results come from two places: the returned screen, cursor and beeps,
// and the globals `goto_line_prompt` and `edit`, which hold what the latest run left. Those
// globals must therefore be read before the next run.
const std::string kSet1 = "<M-F1><M-F1>";
const std::string kLine = "<F7>";
constexpr int kStatusRow = 23;
// The question fills columns 0 to 18 and column 19 stays blank, so field index 0 is column 20.
constexpr int kField = 20;
const char kQuestion[] = " Go to line number:";

std::string lines(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += "line" + std::to_string(i) + "\r\n";
  return s;
}

RunResult run(const std::string& keys, std::vector<std::string> args = {"t.txt"}) {
  RunSpec spec;
  spec.args = std::move(args);
  spec.files = {{"t.txt", lines(40)}};
  spec.keys = keys;
  return run_editor(spec);
}

// The keys to open the prompt once with "123" accepted before, so that it
// opens with that default.
std::string with_default_123(const std::string& keys) {
  // The first Enter puts "123" in the ring; `keys` then go to the second prompt, which is left
  // open unless they answer it.
  return kSet1 + kLine + "123<Enter>" + kLine + keys;
}

// Trailing blanks are cut, so a typed space at the end would not show up here. With an empty field
// the last character is the question's colon at column 18, which lies before the field and gives
// "". With "123" the last is at column 22, giving 22 - 20 + 1 = 3 characters.
std::string field_text(const RunResult& r) {
  std::string row = r.row_text(kStatusRow);
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos || end < kField ? "" : row.substr(kField, end - kField + 1);
}

struct KeyCase {
  const char* what;
  std::string keys;
  std::string input;
  // Ranges from 0 to 10: in a full field the cursor stands one past the last character, at column
  // 30.
  int cursor;  // field index
  int beeps;
};

TEST(PromptKeys, EditTheFieldAsTheTableSays) {
  const KeyCase cases[] = {
      {"opens on the default, cursor on its first character", "", "123", 0, 0},
      {"insert mode puts the character before the cursor", "7", "7123", 1, 0},
      {"overstrike replaces it", "<Ins>7", "723", 1, 0},
      {"End goes after the last character", "<End>", "123", 3, 0},
      {"typing at the end appends", "<End>45", "12345", 5, 0},
      {"overstrike at the end appends too", "<Ins><End>4", "1234", 4, 0},
      {"Home comes back", "<End><Home>", "123", 0, 0},
      {"Right stops at the end", "<Right><Right><Right><Right><Right>", "123", 3, 0},
      {"Left stops at the start", "<Left><Right><Left><Left>", "123", 0, 0},
      {"Backspace removes the character before the cursor", "<Right><Right><BS>", "13", 1, 0},
      {"Backspace at the start does nothing", "<BS>", "123", 0, 0},
      {"Ctrl-H is Backspace as well", "<End><C-h>", "12", 2, 0},
      {"Del removes the character under the cursor", "<Right><Del>", "13", 1, 0},
      {"Del at the end does nothing", "<End><Del>", "123", 3, 0},
      {"Esc and Tab become characters", "<Esc><Tab>", "\x1b\t123", 2, 0},
      {"a full field ignores more characters silently", "<End>45678909", "1234567890", 10, 0},
      {"inserting into a full field drops its last character", "<End>4567890<Home>x",
       "x123456789", 1, 0},
      {"overstrike in a full field keeps its length", "<End>4567890<Ins><Home>x",
       "x234567890", 1, 0},
      {"End of a full field stands after it", "<End>4567890<Home><End>", "1234567890", 10, 0},
      {"PgUp beeps", "<PgUp>", "123", 0, 1},
      {"PgDn, Shift-F1 and Alt-X beep", "<PgDn><S-F1><M-x>", "123", 0, 3},
      {"Ctrl-Right beeps", "<C-Right>", "123", 0, 1},
      {"a paste types its first line and does not answer", "<Paste:45\n67>", "45123", 2, 0},
      {"a paste stops where the field is full", "<End><Paste:456789012345>", "1234567890", 10,
       0},
      {"a paste ends at a lone CR too", "<Paste:8\r9>", "8123", 1, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = run(with_default_123(c.keys));
    // The editor still running with no key left shows that the prompt took the whole script and is
    // still waiting for an answer.
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.keys_left, 0);
    EXPECT_EQ(std::string(goto_line_prompt.input), c.input);
    EXPECT_EQ(r.row_text(kStatusRow).substr(0, sizeof(kQuestion) - 1), kQuestion);
    std::string shown = c.input;
    EXPECT_EQ(field_text(r), shown);
    EXPECT_EQ(r.cursor_row, kStatusRow);
    EXPECT_EQ(r.cursor_col, kField + c.cursor);
    EXPECT_EQ(r.beeps, c.beeps);
  }
}

// A paste longer than the host keeps: the field takes the start that was
// kept, and nothing reads past it (the virtual host keeps exactly that much).
TEST(PromptKeys, APasteLongerThanTheHostKeepsTypesItsStart) {
  // Ends at exactly 300,000 digits, more than the host keeps. In the second case the line end
  // follows all of them and is cut off, so the field simply fills with ten digits; in the third it
  // is at index 2 and survives, so typing stops after "42".
  std::string digits;
  while (digits.size() < 300000) digits += "1234567890";
  const struct {
    const char* what;
    std::string pasted;
    std::string input;
  } cases[] = {
      {"no line end", digits, "1234567890"},
      {"its only line end lost with the rest", digits + "\n5", "1234567890"},
      {"a line end early in it", "42\n" + digits, "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = run(kSet1 + kLine + "<Paste:" + c.pasted + ">");
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.keys_left, 0);
    EXPECT_EQ(std::string(goto_line_prompt.input), c.input);
    EXPECT_EQ(field_text(r), c.input);
    // The host still holds the paste after the run, which proves that the script really went over
    // the limit.
    PastedText kept = bios_paste_text();
    EXPECT_EQ(kept.length, MAX_PASTE_LENGTH);
    EXPECT_TRUE(kept.too_long);
  }
}

TEST(PromptKeys, TheWholeRowIsTheMessageLineAttribute) {
  RunResult r = run(with_default_123(""));
  for (int col = 0; col < r.columns; ++col) EXPECT_EQ(r.attr(kStatusRow, col), 0x70) << col;
  // Pins the width, so that the loop above is known to have covered 80 cells.
  EXPECT_EQ(r.row_text(kStatusRow).size(), 80u);
}

// Ins in the prompt switches the same mode that text editing uses, and accepting the prompt does
// not restore it. One press leaves it off, two bring it back on.
TEST(PromptKeys, InsShownInThePromptChangesTheBufferMode) {
  run(with_default_123("<Ins><Enter>"));
  EXPECT_EQ(edit.insert_mode, INSERT_OFF);
  run(with_default_123("<Ins><Ins><Enter>"));
  EXPECT_EQ(edit.insert_mode, INSERT_ON);
}

TEST(PromptKeys, AFirstPromptIsEmptyAndEnterOnEmptyAnswersNothing) {
  RunResult r = run(kSet1 + "<Down><Down>" + kLine);
  EXPECT_EQ(std::string(goto_line_prompt.input), "");
  EXPECT_EQ(field_text(r), "");
  EXPECT_EQ(r.cursor_col, kField);
  r = run(kSet1 + "<Down><Down>" + kLine + "<Enter>");
  EXPECT_EQ(edit.cursor_offset, lines(2).size());  // the cursor stayed
  EXPECT_EQ(r.beeps, 0);
}

TEST(PromptKeys, EnterAndEveryFunctionKeyAcceptAndAreConsumed) {
  const char* keys[] = {"<Enter>", "<F1>", "<F4>", "<F7>", "<F10>"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    RunResult r = run(kSet1 + kLine + "5" + key);
    // Line 5 reached, and the key ran no command of its own.
    EXPECT_EQ(edit.cursor_offset, lines(4).size());
    EXPECT_EQ(r.beeps, 0);
    // `rfind` with position 0 tests only the start of the row. Had F7 been passed on after
    // accepting, a new prompt would stand here instead of the status line.
    EXPECT_EQ(r.row_text(kStatusRow).rfind(" Buffer: ", 0), 0u);
    EXPECT_EQ(std::string(goto_line_prompt.newest_slot), "5");
  }
}

TEST(PromptKeys, UpAndDownWalkTheRing) {
  // The prompt opens on the newest entry, so Down is needed to reach an empty slot before typing;
  // without it "2" would be inserted before "1". The slots end up as 1, 2, 3 and three empty ones,
  // with the prompt open on 3. Four Downs thus pass the empty slots and wrap to "1", and six Ups
  // come back to "3".
  const std::string stored = kSet1 + kLine + "1<Enter>" + kLine + "<Down>2<Enter>" + kLine +
                             "<Down>3<Enter>" + kLine;
  struct RecallCase {
    const char* what;
    std::string keys;
    std::string input;
  } cases[] = {
      {"opens on the newest", "", "3"},
      {"Up gives the one before", "<Up>", "2"},
      {"Up again the one before that", "<Up><Up>", "1"},
      {"Down right away gives an empty field", "<Down>", ""},
      {"Up past the oldest goes through the empty slots", "<Up><Up><Up>", ""},
      {"the ring goes round", "<Up><Up><Up><Up><Up><Up>", "3"},
      {"Down from the last slot comes to the first", "<Down><Down><Down><Down>", "1"},
      {"a recalled entry can be edited", "<Up><End>9", "29"},
  };
  for (const RecallCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = run(stored + c.keys);
    EXPECT_EQ(std::string(goto_line_prompt.input), c.input);
    EXPECT_EQ(field_text(r), c.input);
    int end = static_cast<int>(c.input.size());
    // A recall puts the cursor on the first character; only the case that presses End has it after
    // the text, at column 22 for "29".
    EXPECT_EQ(r.cursor_col, kField + (c.keys.find("<End>") != std::string::npos ? end : 0));
  }
}

TEST(PromptKeys, ARecallShowsTheWholeSlotOverALongerInput) {
  // Seven characters are on the row when Up recalls the single "1". If the rest of the field were
  // not blanked, "1345678" would be left showing.
  RunResult r = run(kSet1 + kLine + "1<Enter>" + kLine + "<Down>" + "2345678<Up>");
  EXPECT_EQ(std::string(goto_line_prompt.input), "1");
  EXPECT_EQ(field_text(r), "1");
}

TEST(PromptKeys, AResizeShowsThePromptAgainOnTheNewStatusRow) {
  RunSpec spec;
  spec.args = {"t.txt"};
  spec.files = {{"t.txt", lines(40)}};
  spec.keys = with_default_123("<End>4<Resize>5");
  spec.resize_to = {{30, 100}};
  RunResult r = run_editor(spec);
  // The status row is the last but one, as row 23 is on 25 rows.
  const int status_row = 30 - 2;
  // The 5 typed after the resize lands behind the 4, so both the input and the cursor index have
  // to survive the redraw.
  EXPECT_EQ(std::string(goto_line_prompt.input), "12345");
  EXPECT_EQ(r.row_text(status_row).substr(0, 25), std::string(kQuestion) + " 12345");
  EXPECT_EQ(r.cursor_row, status_row);
  EXPECT_EQ(r.cursor_col, kField + 5);
  EXPECT_EQ(r.beeps, 0);
}

}  // namespace
