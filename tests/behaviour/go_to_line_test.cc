// "Line" (F7 of set 1) through the real main loop: the prompt, the answer
// and where the cursor and the window end up.
#include <gtest/gtest.h>

#include <string>

#include "tests/behaviour/file_runs.h"
#include "text/text_buffer.h"

namespace {

// From set 2 (the start) two steps reach set 1, whose F7 is "Line".
const std::string kLine = "<M-F1><M-F1><F7>";
const char kNotFound[] = " Can't find that line number.";
constexpr int kStatusRow = 23;

std::string repeat_down(int times) { return repeat("<Down>", times); }

// rfind with position 0 tries that one position, which makes it a test for the prefix.
bool status_is_idle(const RunResult& r) { return r.row_text(kStatusRow).rfind(" Buffer: ", 0) == 0; }

struct LineCase {
  const char* what;
  std::string text;
  std::string answer;
  Offset want;
};

TEST(GoToLine, MovesToTheStartOfTheLine) {
  const std::string three = "a\r\nb\r\nc";
  const std::string twelve = numbered_lines(20);
  const LineCase cases[] = {
      {"line 1", three, "1", 0},
      {"line 3", three, "3", 6},
      {"past the last line", three, "4", 7},
      {"far past the last line", three, "99", 7},
      {"the largest number", three, "65535", 7},
      {"the empty last line", "abc\r\n", "2", 5},
      {"one past the empty last line", "abc\r\n", "3", 5},
      {"blanks and TABs are ignored", twelve, " 1 2 ", static_cast<Offset>(line_offset(twelve, 12))},
      {"a TAB between digits", twelve, "1<Tab>5", static_cast<Offset>(line_offset(twelve, 15))},
      {"leading zeros", twelve, "007", static_cast<Offset>(line_offset(twelve, 7))},
      {"a lone CR ends a line", "x\ry\rz", "3", 4},
      {"an LF alone does not", "x\ny\r\nz", "2", 5},
      {"an empty text", "", "5", 0},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(c.text, "<Right>" + kLine + c.answer + "<Enter>");
    EXPECT_EQ(edit.cursor_offset, c.want);
    EXPECT_TRUE(status_is_idle(r)) << r.row_text(kStatusRow);
    EXPECT_EQ(r.beeps, 0);
  }
}

TEST(GoToLine, BadAnswersShowTheMessageAndLeaveTheCursor) {
  const std::string text = numbered_lines(20);
  // 65535 is the largest number accepted, so 65536 is the nearest one refused. The eleven-digit
  // number must be refused too and not wrap round to a small line.
  for (const char* answer : {"12x", "-3", "65536", "x", "1.5", "99999999999"}) {
    SCOPED_TRACE(answer);
    const RunResult r = run_on_file(text, "<Down><Right>" + kLine + answer + "<Enter>");
    EXPECT_EQ(edit.cursor_offset, line_offset(text, 2) + 1);
    // The array's size counts the NUL, so one column more than the message is compared; it must be
    // blank, with nothing of the prompt left behind.
    EXPECT_EQ(r.row_text(kStatusRow).substr(0, sizeof kNotFound), std::string(kNotFound) + " ");
    EXPECT_EQ(r.cursor_row, 1);
    EXPECT_EQ(r.cursor_col, 1);
  }
}

TEST(GoToLine, TheMessageStaysUntilTheNextKey) {
  const std::string text = numbered_lines(20);
  const RunResult r = run_on_file(text, kLine + "x<Enter><Down>");
  EXPECT_TRUE(status_is_idle(r));
  EXPECT_EQ(edit.cursor_offset, line_offset(text, 2));
}

TEST(GoToLine, ZeroAndAnEmptyAnswerCancel) {
  const std::string text = numbered_lines(20);
  struct Case {
    const char* what;
    std::string keys;
  } cases[] = {
      {"0", kLine + "0<Enter>"},
      {"000", kLine + "000<Enter>"},
      {"blanks only", kLine + "   <Enter>"},
      {"an empty answer", kLine + "<Enter>"},
      {"a default emptied with Down", kLine + "3<Enter><Right><F7><Down><Enter>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(text, "<Down><Down><Right>" + c.keys);
    EXPECT_EQ(edit.cursor_offset, line_offset(text, 3) + 1);
    EXPECT_TRUE(status_is_idle(r)) << r.row_text(kStatusRow);
    EXPECT_EQ(r.beeps, 0);
  }
}

TEST(GoToLine, TheLastAnswerIsTheNextDefault) {
  const std::string text = numbered_lines(20);
  run_on_file(text, kLine + "9<Enter><C-PgUp><F7><Enter>");
  EXPECT_EQ(edit.cursor_offset, line_offset(text, 9));
}

TEST(GoToLine, ALineInTheWindowMovesOnlyTheCursor) {
  const std::string text = numbered_lines(100);
  const RunResult r = run_on_file(text, repeat_down(30) + kLine + "20<Enter>");
  EXPECT_EQ(edit.window_top, line_offset(text, 9));
  EXPECT_EQ(edit.cursor_offset, line_offset(text, 20));
  EXPECT_EQ(r.cursor_row, 11);
  EXPECT_EQ(r.cursor_col, 0);
}

TEST(GoToLine, ALineOutsideTheWindowStandsOnRow12) {
  const std::string text = numbered_lines(100);
  struct Case {
    const char* what;
    std::string before;
    std::string answer;
    int want_line;
    int want_top;
    int want_row;
  } cases[] = {
      {"below the window", "", "60", 60, 48, 12},
      {"above the window", repeat_down(80), "30", 30, 18, 12},
      {"near the top of the text", repeat_down(80), "5", 5, 1, 4},
      {"the end of the text", "", "500", 101, 89, 12},
      {"the end of the text already on screen", "<C-PgDn>", "500", 101, 89, 12},
      {"the end of the text from its last row", repeat_down(60) + "<C-PgDn><Up>", "101", 101, 89, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(text, c.before + kLine + c.answer + "<Enter>");
    EXPECT_EQ(edit.cursor_offset, line_offset(text, c.want_line));
    EXPECT_EQ(edit.window_top, line_offset(text, c.want_top));
    EXPECT_EQ(r.cursor_row, c.want_row);
    // The end of the text is drawn as a marker that begins with "[End", where other rows show
    // their line.
    EXPECT_EQ(r.row_text(c.want_row).substr(0, 4), c.want_line > 100 ? "[End" : "line");
  }
}

TEST(GoToLine, FarIntoAFullText) {
  std::string text;
  while (text.size() < 65533) text += std::string(79, 'x') + "\r\n";
  text.resize(65533);  // 810 lines, the last one of 4 bytes
  struct Case {
    const char* answer;
    size_t want;
  } cases[] = {{"700", 699 * 81}, {"810", 809 * 81}, {"811", 65533}, {"65535", 65533}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const RunResult r = run_on_file(text, kLine + c.answer + "<Enter>");
    EXPECT_EQ(edit.cursor_offset, c.want);
    EXPECT_EQ(r.cursor_row, 12);
    EXPECT_TRUE(status_is_idle(r));
  }
}

TEST(GoToLine, TheSidewaysScrollIsKept) {
  const std::string text = numbered_lines(20);
  const RunResult r = run_on_file(text, "<C-End>" + kLine + "3<Enter>");
  // The line start lies left of the first visible column, yet the scroll stays at 8 and the cursor
  // is shown at column 0.
  EXPECT_EQ(edit.scroll_columns, 8);
  EXPECT_EQ(edit.cursor_offset, line_offset(text, 3));
  EXPECT_EQ(r.cursor_col, 0);
}

}  // namespace
