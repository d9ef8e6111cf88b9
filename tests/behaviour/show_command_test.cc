// "Show" (F6 of the start set): the table of every buffer, until any key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/buffers.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/program_exit.h"

namespace {

constexpr int STATUS_ROW = 23;
constexpr int KEY_BAR_ROW = 24;
const std::string TO_EDITING_SET = "<M-F1>";
const std::string FROM_EDITING_SET = "<M-F1><M-F1>";
const std::string SHOW = "<F6>";
const char PRESS_ANY_KEY[] = " Press any key to resume editing.";

std::string buffer(const std::string& name) { return "<F3><Down>" + name + "<Enter>"; }

// A row of the table as the user reads it: blanks, with texts laid at
// their columns.
struct Row {
  std::string text = std::string(80, ' ');
  Row& at(size_t column, const std::string& s) {
    text.replace(column, s.size(), s);
    return *this;
  }
  // Five cells, right-aligned.
  Row& number(size_t column, int value) {
    std::string digits = std::to_string(value);
    return at(column + 5 - digits.size(), digits);
  }
};

std::string slot_row(const std::string& name, int line, int lines, int characters, int width,
                     bool modified) {
  return Row()
      .at(0, name.substr(0, 28))
      .number(35, line)
      .number(43, lines)
      .number(56, characters)
      .number(64, width)
      .at(77, modified ? "Yes" : " No")
      .text;
}

std::vector<std::string> table_screen(const std::vector<std::string>& slot_rows) {
  std::vector<std::string> rows(STATUS_ROW, std::string(80, ' '));
  rows[0] = Row().at(2, BANNER).text;
  rows[2] = Row().at(20, "\xAE\xAE INFORMATION ABOUT FILE BUFFERS \xAF\xAF").text;
  rows[5] = Row().at(33, "Current   Total        Total    Wrap").text;
  rows[6] = "File name                           Line   Lines   Characters   Width   Modified";
  rows[7] = "-----------------------------    -------   -----   ----------   -----   --------";
  for (size_t k = 0; k < slot_rows.size(); ++k) {
    if (!slot_rows[k].empty()) rows[8 + k] = slot_rows[k];
  }
  return rows;
}

void expect_table(const RunResult& r, const std::vector<std::string>& slot_rows) {
  std::vector<std::string> rows = table_screen(slot_rows);
  for (int row = 0; row < STATUS_ROW; ++row) {
    EXPECT_EQ(r.row_text(row), rows[static_cast<size_t>(row)]) << "row " << row << "\n" << r.grid();
    for (int col = 0; col < 80; ++col) ASSERT_EQ(r.attr(row, col), 0x07) << row << "," << col;
  }
  EXPECT_EQ(r.row_text(STATUS_ROW), padded(PRESS_ANY_KEY));
  EXPECT_EQ(r.attr(STATUS_ROW, 0), 0x70);
  EXPECT_EQ(r.cursor_row, STATUS_ROW);
  EXPECT_EQ(r.cursor_col, 33);
}

RunSpec two_files(const std::string& keys) {
  RunSpec spec;
  spec.args = {"a.txt", "b.txt"};
  // a.txt holds CR LF (a DOS file, byte for byte); b.txt is a Linux file,
  // whose two LFs become CR LF breaks in the buffer.
  spec.files = {{"a.txt", "abc\r\ndef\r\n"}, {"b.txt", "one\ntwo\n"}};
  spec.keys = keys;
  return spec;
}

TEST(ShowCommand, TheWholeTableScreen) {
  // b.txt: typed into, left at its third line; a.txt: width 60, the
  // cursor on its second line, unmodified.
  std::string keys = buffer("b") + TO_EDITING_SET + "x<Down><Down>" + FROM_EDITING_SET +
                     buffer("a") + "<M-F1><M-F1><F2><Down>60<Enter><M-F1>" + TO_EDITING_SET +
                     "<Down>" + FROM_EDITING_SET + SHOW;
  RunResult r = run_editor(two_files(keys));
  RunResult editing = run_editor(two_files(""));
  expect_table(r, {slot_row("a.txt", 2, 3, 10, 60, false), slot_row("b.txt", 3, 3, 11, 80, true)});
  EXPECT_EQ(r.row_text(KEY_BAR_ROW), editing.row_text(KEY_BAR_ROW));
  EXPECT_EQ(r.beeps, 0);
}

TEST(ShowCommand, AnEmptyBufferAndATextWithoutABreak) {
  RunSpec spec = two_files(buffer("new.txt") + buffer("c.txt") + SHOW);
  spec.files.push_back({"c.txt", "no break"});
  RunResult r = run_editor(spec);
  expect_table(r, {slot_row("a.txt", 1, 3, 10, 80, false), slot_row("b.txt", 1, 3, 10, 80, false),
                   slot_row("new.txt", 1, 0, 0, 80, false), slot_row("c.txt", 1, 1, 8, 80, false)});
}

// A slot given up after a failed load has no row.
TEST(ShowCommand, OnlySlotsInUseHaveARow) {
  RunSpec spec;
  for (int k = 0; k < MAX_BUFFERS; ++k) spec.args.push_back("f" + std::to_string(k) + ".txt");
  for (int k = 0; k < MAX_BUFFERS; ++k) {
    if (k != 1) spec.files.push_back({spec.args[static_cast<size_t>(k)], "text\r\n"});
  }
  // f1.txt is new and empty: the ninth name takes it over, fails, and
  // gives the slot up.
  spec.keys = buffer("nodir/x.txt") + SHOW;
  RunResult r = run_editor(spec);
  std::vector<std::string> rows;
  for (int k = 0; k < MAX_BUFFERS; ++k) {
    rows.push_back(k == 1 ? std::string(80, ' ')
                          : slot_row("f" + std::to_string(k) + ".txt", 1, 2, 6, 80, false));
  }
  expect_table(r, rows);
}

TEST(ShowCommand, ALongNameShowsItsFirst28Characters) {
  std::string name = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40
  RunResult r = run_editor(two_files(buffer(name) + SHOW));
  EXPECT_EQ(r.row_text(10), slot_row(name, 1, 0, 0, 80, false));
  EXPECT_EQ(r.row_text(10).substr(0, 35), padded(name.substr(0, 28), 35));
}

TEST(ShowCommand, ModifiedUntilBackupWritesIt) {
  std::string typed = TO_EDITING_SET + "x" + FROM_EDITING_SET;
  RunResult changed = run_editor(two_files(typed + SHOW));
  EXPECT_EQ(changed.row_text(8).substr(77), "Yes");
  // Backup writes a.txt and asks about nothing else (b.txt is unmodified).
  RunResult written = run_editor(two_files(typed + "<F8>" + SHOW));
  EXPECT_EQ(written.row_text(8).substr(77), " No");
  EXPECT_EQ(written.file("a.txt"), "xabc\r\ndef\r\n");
}

// The key that ends Show is used up: whatever it is, the editing screen
// comes back as it was and nothing else happens.
TEST(ShowCommand, AnyKeyReturnsWithoutActing) {
  const std::string before = buffer("b") + TO_EDITING_SET + "<Right>" + FROM_EDITING_SET;
  RunResult editing = run_editor(two_files(before));
  for (const char* key : {"x", "<Enter>", "<Esc>", "<F10>", "<F3>", "<Down>", "<Del>", "<M-F1>",
                          "<Alt>", "<C-a>", "<Paste:zz>"}) {
    SCOPED_TRACE(key);
    RunResult r = run_editor(two_files(before + SHOW + key));
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(r.grid(), editing.grid());
    EXPECT_EQ(r.beeps, 0);
    EXPECT_EQ(r.file("a.txt"), "abc\r\ndef\r\n");
    EXPECT_EQ(r.file("b.txt"), "one\ntwo\n");
  }
}

// A resize is no key: the table is laid out again and still waits.
TEST(ShowCommand, AResizeKeepsTheTable) {
  RunSpec spec = two_files(SHOW + "<Resize>");
  spec.resize_to = {{30, 100}};
  RunResult r = run_editor(spec);
  EXPECT_EQ(trimmed(r.row_text(28)), PRESS_ANY_KEY);
  EXPECT_EQ(r.cursor_row, 28);
  EXPECT_EQ(r.cursor_col, 33);
  EXPECT_EQ(trimmed(r.row_text(8)), trimmed(slot_row("a.txt", 1, 3, 10, 80, false)));
  spec.keys += "x";
  RunResult back = run_editor(spec);
  EXPECT_EQ(trimmed(back.row_text(0)), "abc");
  EXPECT_EQ(back.row_text(28).substr(0, 15), " Buffer: a.txt ");
}

// Whatever the size, the table draws what fits and nothing outside the
// screen, and the key still brings the editing screen back.
TEST(ShowCommand, AnyScreenSizeIsSurvived) {
  for (std::pair<int, int> size : {std::pair{1, 1}, {5, 20}, {12, 40}, {24, 79}, {60, 200}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    RunSpec spec = two_files(SHOW);
    spec.rows = size.first;
    spec.columns = size.second;
    spec.any_size = true;
    RunResult shown = run_editor(spec);
    EXPECT_EQ(shown.keys_left, 0);
    spec.keys += "x";
    RunResult back = run_editor(spec);
    EXPECT_EQ(back.keys_left, 0);
    // The same screen as after a command that only restores the status row.
    spec.keys = buffer("");
    EXPECT_EQ(back.grid(), run_editor(spec).grid());
    EXPECT_EQ(back.file("a.txt"), "abc\r\ndef\r\n");
  }
}

}  // namespace
