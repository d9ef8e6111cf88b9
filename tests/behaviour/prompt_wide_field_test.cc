// A field longer than the row has room for (60 characters from column 21
// of an 80-column screen) scrolls so the cursor stays visible, and nothing
// is drawn past the row's last column. The editor starts on the virtual
// host and the prompts run from its first key read: keys in, cells and the
// cursor out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prompt/prompt_line.h"
#include "tests/harness/harness.h"

namespace {

constexpr uint8_t kInverse = 0x70;

struct PromptRun {
  std::string input;        // the prompt's input when the run ended
  bool accepted = false;    // prompt_line returned
  std::vector<uint8_t> cells;
  int rows = 0;
  int columns = 0;
  ScreenPos cursor = 0;
  int beeps = 0;

  std::string row_text(int row) const {
    std::string s;
    for (int col = 0; col < columns; ++col) s += static_cast<char>(cells[(row * columns + col) * 2]);
    return s;
  }
  uint8_t attr(int row, int col) const { return cells[(row * columns + col) * 2 + 1]; }
};

// Runs prompts one after the other on a screen of the given size with the
// keys of a script; what is left is the last prompt's.
PromptRun run_prompts(std::vector<PromptSpec*> specs, const std::string& keys, int rows = 25,
                      int columns = 80) {
  PromptRun run;
  bool started = false;
  RunSpec editor;
  editor.rows = rows;
  editor.columns = columns;
  editor.keys = keys;
  editor.at_key_read = [&] {
    if (started) return;
    started = true;
    for (PromptSpec* spec : specs) {
      run.accepted = false;
      prompt_line(spec);
      run.accepted = true;
    }
  };
  RunResult r = run_editor(editor);
  run.input = specs.back()->input;
  run.cells = r.cells;
  run.rows = r.rows;
  run.columns = r.columns;
  run.cursor = make_pos(r.cursor_row, r.cursor_col);
  run.beeps = r.beeps;
  return run;
}

PromptRun run_prompt(PromptSpec* spec, const std::string& keys, int rows = 25,
                     int columns = 80) {
  return run_prompts({spec}, keys, rows, columns);
}

std::string digits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

TEST(WideField, AFullFieldScrollsToKeepTheCursorOnTheLastColumn) {
  const std::string sixty = digits(60);
  PromptRun r = run_prompt(&write_prompt, sixty);
  EXPECT_EQ(r.input, sixty);
  ASSERT_EQ(r.columns, 80);
  // 59 cells from column 21: the cursor after the 60th character needs
  // the last of them, so the first two characters are scrolled away.
  EXPECT_EQ(pos_row(r.cursor), 23);
  EXPECT_EQ(pos_col(r.cursor), 79);
  EXPECT_EQ(r.row_text(23), " Write to what file:" + std::string(" ") + sixty.substr(2) + " ");
  for (int col = 0; col < 80; ++col) EXPECT_EQ(r.attr(23, col), kInverse) << col;
  // The key bar below is untouched.
  EXPECT_EQ(r.row_text(24).substr(0, 6), " 1Help");
}

TEST(WideField, HomeScrollsBackAndEndForwardAgain) {
  const std::string sixty = digits(60);
  PromptRun home = run_prompt(&write_prompt, sixty + "<Home>");
  EXPECT_EQ(pos_col(home.cursor), 21);
  EXPECT_EQ(home.row_text(23).substr(21), sixty.substr(0, 59));

  // Accepted, the sixty are the next default; End goes after them.
  PromptRun end = run_prompts({&write_prompt, &write_prompt}, sixty + "<Enter><End>");
  EXPECT_EQ(end.input, sixty);
  EXPECT_EQ(pos_col(end.cursor), 79);
  EXPECT_EQ(end.row_text(23).substr(21), sixty.substr(2) + " ");
  // Moving back within the shown part does not scroll.
  end = run_prompts({&write_prompt, &write_prompt}, sixty + "<Enter><End><Left><Left>");
  EXPECT_EQ(pos_col(end.cursor), 77);
  EXPECT_EQ(end.row_text(23).substr(21), sixty.substr(2) + " ");
}

TEST(WideField, LeftScrollsWhenTheCursorReachesTheFirstShownCharacter) {
  const std::string sixty = digits(60);
  std::string keys = sixty;
  for (int i = 0; i < 59; ++i) keys += "<Left>";
  PromptRun r = run_prompt(&write_prompt, keys);
  // Index 1 is the first character still shown; one more Left shows 0.
  EXPECT_EQ(pos_col(r.cursor), 21);
  EXPECT_EQ(r.row_text(23).substr(21, 3), "123");
  r = run_prompt(&write_prompt, keys + "<Left>");
  EXPECT_EQ(pos_col(r.cursor), 21);
  EXPECT_EQ(r.row_text(23).substr(21, 3), "012");
}

TEST(WideField, AWideScreenShowsTheWholeFieldUnscrolled) {
  const std::string sixty = digits(60);
  PromptRun r = run_prompt(&write_prompt, sixty, 25, 132);
  EXPECT_EQ(pos_col(r.cursor), 81);
  std::string row = r.row_text(23);
  EXPECT_EQ(row.substr(21, 60), sixty);
  EXPECT_EQ(row.substr(81), std::string(132 - 81, ' '));
}

TEST(WideField, ASharedPairOffersWhatEitherAccepted) {
  PromptRun r = run_prompts({&find_prompt, &old_string_prompt}, "needle<Enter>");
  EXPECT_EQ(r.row_text(23).substr(0, 19), " Old string: needle");
  EXPECT_EQ(pos_col(r.cursor), 13);
  // Rename's prompt starts on the start-up name, which it shares with
  // Buffer's; Down gives an empty field.
  r = run_prompts({&new_name_prompt, &filename_prompt}, "<Down>NEW.TXT<Enter>");
  EXPECT_EQ(r.row_text(23).substr(0, 24), " Enter Filename: NEW.TXT");
  // Another prompt keeps its own default.
  r = run_prompts({&find_prompt, &new_string_prompt}, "needle<Enter>");
  EXPECT_EQ(r.input, "");
}

}  // namespace
