// "Width" (F2 of set 1) and "Fill" (F3 of set 1) through the real main
// loop: the prompt and its refusals, and the paragraph Fill rewrites.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "text/text_buffer.h"

namespace {

// From set 2 (the start) two steps reach set 1; it stays current after.
const std::string kSet1 = "<M-F1><M-F1>";
// The leading blank is part of what the screen shows, and the tests compare from column 0, so
// these texts must keep it.
const char kInvalid[] = " Invalid value for width.";
const char kTooLarge[] = " File is too large to complete gather.";
// Messages and prompts take the status row's place.
constexpr int kStatusRow = 23;
constexpr int kMessageRow = 23;

// Reads the editor's global state as the last run left it, so it must be called before another run
// replaces that text.
std::string buffer_text() {
  return std::string(reinterpret_cast<const char*>(text()), edit.text_end);
}

// Wrap width goes in through the /W argument, so a test starts from a known width without using
// the prompt.
RunResult run_text(const std::string& content, int width, const std::string& keys) {
  RunSpec spec;
  spec.args = {"/W" + std::to_string(width), "t.txt"};
  spec.files = {{"t.txt", content}};
  spec.keys = keys;
  return run_editor(spec);
}

bool starts_with(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

struct WidthCase {
  const char* answer;
  uint16_t want;  // the width afterwards (it starts at 40)
  bool refused;
};

// Both edges of 3 to 30000 are tried from each side. 65536 is there because it would become 0 in
// 16 bits, and 65535 because it fits 16 bits yet is out of range. An empty answer keeps 40 without
// counting as a refusal.
TEST(Width, AcceptsTheRangeAndRefusesTheRest) {
  const WidthCase cases[] = {
      {"3", 3, false},         {"30000", 30000, false}, {"72", 72, false},
      {"2", 40, true},         {"0", 40, true},         {"30001", 40, true},
      {"65535", 40, true},     {"65536", 40, true},     {"99999", 40, true},
      {"1x", 40, true},        {"abc", 40, true},       {"", 40, false},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.answer);
    const RunResult r = run_text("abc\r\n", 40, kSet1 + "<F2>" + c.answer + "<Enter>");
    EXPECT_EQ(edit.wrap_width, c.want);
    // Compared with the flag rather than just expected, so a message shown for an accepted width
    // fails too.
    EXPECT_EQ(starts_with(r.row_text(kMessageRow), kInvalid), c.refused) << r.row_text(kMessageRow);
    if (!c.refused) {
      EXPECT_TRUE(starts_with(r.row_text(kStatusRow), " Buffer: ")) << r.row_text(kStatusRow);
    }
    // The typed answer must not leak into the text.
    EXPECT_EQ(buffer_text(), "abc\r\n");
  }
}

TEST(Width, ShowsItsPromptAndTheNewWidthGovernsFill) {
  // The keys stop at F2, which leaves the prompt open for the screen to be checked.
  const RunResult asking = run_text("abc\r\n", 80, kSet1 + "<F2>");
  EXPECT_TRUE(starts_with(asking.row_text(kMessageRow), " Set width to:")) << asking.row_text(kMessageRow);
  // "aaaa " takes columns 1 to 5 and the last b reaches column 10, which equals the width, so the
  // break goes in after the blank, at offset 5.
  run_text("aaaa bbbbb cc", 80, kSet1 + "<F2>10<Enter><F3>");
  EXPECT_EQ(buffer_text(), "aaaa \r\nbbbbb cc");
}

struct FillCase {
  const char* what;
  std::string before;
  int width;
  std::string moves;  // keys that place the cursor before Fill
  std::string after;
  Offset cursor;
};

// The last value of a case is the offset where filling stopped, counted in the new text: "aaaa
// \r\nbbbbb cc" is 5 + 2 + 8 = 15 bytes.
TEST(Fill, FillsTheParagraphAtTheCursor) {
  const FillCase cases[] = {
      {"reaching the width breaks", "aaaa bbbbb cc", 10, "", "aaaa \r\nbbbbb cc", 15},
      {"a filled paragraph stays", "aaaa \r\nbbbbb cc", 10, "", "aaaa \r\nbbbbb cc", 15},
      {"a long word keeps a line of its own", "ab abcdefghijklmn cd", 10, "",
       "ab \r\nabcdefghijklmn \r\ncd", 24},
      {"a line ending in a letter joins with a blank", "aaa\r\nbbb", 80, "", "aaa bbb", 7},
      {"a line ending in a blank joins without one", "aaa \r\nbbb", 80, "", "aaa bbb", 7},
      {"two blanks at the end stay two", "aaa  \r\nbbb", 80, "", "aaa  bbb", 8},
      {"a TAB at the end joins without a blank", "aaa\t\r\nbbb", 80, "", "aaa\tbbb", 7},
      {"a TAB counts to the next multiple of 8", "a\tbb cc", 10, "", "a\t\r\nbb cc", 9},
      {"a blank in its place counts one", "a bb cc", 10, "", "a bb cc", 7},
      {"an empty line ends it", "aaa\r\nbbb\r\n\r\nccc\r\nddd", 80, "",
       "aaa bbb\r\n\r\nccc\r\nddd", 7},
      {"an indented line ends it", "aaa\r\nbbb\r\n ccc\r\nddd", 80, "", "aaa bbb\r\n ccc\r\nddd", 7},
      {"a TAB-indented line ends it", "aaa\r\nbbb\r\n\tccc", 80, "", "aaa bbb\r\n\tccc", 7},
      {"an empty bare-CR line ends it", "aaa\r\rbbb", 80, "", "aaa\r\rbbb", 3},
      {"a lone CR joins as a blank", "aaa\rbbb\r\n", 80, "", "aaa bbb\r\n", 7},
      {"CR LF LF joins as one blank", "aaa\r\n\nbbb", 80, "", "aaa bbb", 7},
      {"CR LF LF LF keeps one LF", "aaa\r\n\n\nbbb", 80, "", "aaa \nbbb", 8},
      {"a final line break is left", "aaa\r\nbbb\r\n", 80, "", "aaa bbb\r\n", 7},
      {"the second paragraph alone", "aaa\r\nbbb\r\n\r\nccc\r\nddd", 80, "<Down><Down><Down>",
       "aaa\r\nbbb\r\n\r\nccc ddd", 19},
      {"an empty line works on the paragraph above", "aaa\r\nbbb\r\n\r\nccc\r\nddd", 80,
       "<Down><Down>", "aaa bbb\r\n\r\nccc\r\nddd", 7},
      {"an indented first line keeps its indent", "  aaaa bbbb", 8, "", "  aaaa \r\nbbbb", 13},
      {"a CR at the start of the text goes", "\rabc\r\ndef", 80, "", "abc def", 7},
      {"a CR LF at the start of the text goes", "\r\nabc\r\ndef", 80, "<Down>", "abc def", 7},
      {"the first four bytes belong to the first paragraph", "\r\n\r\nab\r\ncd", 80,
       "<Down><Down>", "\r\n\r\nab\r\ncd", 0},
      {"near the start the paragraph starts at 0", " ab\r\ncd", 80, "<Down><Right>", " ab cd", 6},
      {"the smallest width", "a b c", 3, "", "a \r\nb \r\nc", 9},
      {"an empty text", "", 80, "", "", 0},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The moves come before the change of key set, so the cursor is already in its paragraph when
    // Fill starts.
    const RunResult r = run_text(c.before, c.width, c.moves + kSet1 + "<F3>");
    EXPECT_EQ(buffer_text(), c.after);
    EXPECT_EQ(edit.cursor_offset, c.cursor);
    EXPECT_EQ(r.beeps, 0);
    EXPECT_EQ(r.file("t.txt"), c.before);  // nothing saved
  }
}

// At width 20 the 40 words make 18 lines, enough to have text above row 12. The last line is
// "word38 word39" and the one above it starts with "word36".
TEST(Fill, PutsTheCursorLineOnRow12) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + "\r\n";
  const RunResult r = run_text(text, 20, kSet1 + "<F3>");
  EXPECT_EQ(r.cursor_row, 12);
  // The final CR LF is not joined, so the cursor stops just before it.
  EXPECT_EQ(edit.cursor_offset, edit.text_end - 2);
  // The lines above the cursor's are the filled paragraph's.
  EXPECT_TRUE(starts_with(r.row_text(11), "word3")) << r.grid();
}

TEST(Fill, StopsWholeWhenTheTextIsFull) {
  const std::string paragraph = "aa bb cc dd\r\n\r\n";
  std::string text = paragraph;
  while (text.size() + 80 <= 65533) text += std::string(78, 'z') + "\r\n";
  // Tops the text up to 65,533 bytes exactly, which leaves room for one CR LF and no more.
  text += std::string(65533 - text.size() - 2, 'y') + "\r\n";
  ASSERT_EQ(text.size(), 65533u);
  const RunResult r = run_text(text, 4, kSet1 + "<F3>");
  EXPECT_TRUE(starts_with(r.row_text(kMessageRow), kTooLarge)) << r.row_text(kMessageRow);
  EXPECT_EQ(edit.text_end, 65535);
  // The first break fits and stays. The second, wanted before "cc", would need 65,537 bytes, so
  // the rest of the paragraph is left as it was.
  EXPECT_EQ(buffer_text(), "aa \r\nbb cc dd\r\n\r\n" + text.substr(paragraph.size()));
  EXPECT_EQ(edit.cursor_offset, 9);  // just after the letter that found no room
}

// Three Downs select to offset 15. Joining two line breaks leaves 13 bytes, so an offset kept from
// before would lie past the end.
TEST(Fill, KeepsTheSelectionInsideTheShorterText) {
  const RunResult r = run_text("aaa\r\nbbb\r\nccc\r\n", 80, kSet1 + "<F1><Down><Down><Down><F3>");
  EXPECT_EQ(buffer_text(), "aaa bbb ccc\r\n");
  EXPECT_NE(edit.select_mode, 0);
  EXPECT_LE(edit.selection_end, edit.text_end);
  EXPECT_LE(edit.select_anchor, edit.text_end);
  EXPECT_FALSE(r.ended);
}

// The rules written out as plainly as they read, line break by line break
// in the text itself: the command must come to the same bytes.
struct PlainFill {
  std::string t;
  size_t cursor;
  int width;
  bool stopped = false;

  // Past the end this gives 0, which is neither a blank nor a line break, so the rules can look
  // ahead without checking bounds.
  uint8_t at(size_t p) const { return p < t.size() ? static_cast<uint8_t>(t[p]) : 0; }
  static bool blank(uint8_t c) { return c == ' ' || c == '\t'; }
  // Walks back from the cursor to a position after an empty line, or to an indented line. Stopping
  // at 4 or less also keeps p - 4 from going below zero.
  size_t start() const {
    for (size_t p = cursor;; --p) {
      if (p <= 4) return 0;
      if (at(p - 2) == '\r' && at(p - 1) == '\r') return p;
      if (at(p - 2) == '\r' && at(p - 1) == '\n' &&
          ((at(p - 4) == '\r' && at(p - 3) == '\n') || at(p - 3) == '\r' || blank(at(p))))
        return p;
    }
  }
  // A CR LF with at most one byte after it ends the paragraph too, so a final line break is not
  // joined.
  bool ends_at(size_t p) const {
    if (p >= t.size()) return true;
    if (at(p) == '\r' && at(p + 1) == '\r') return true;
    return at(p) == '\r' && at(p + 1) == '\n' &&
           (p + 3 >= t.size() || at(p + 2) == '\r' || blank(at(p + 2)));
  }
  // Turns the break at p into one blank, or into nothing at the text's start or after a blank.
  // After a letter, up to two LFs go with the CR: CR LF LF LF leaves "aaa \nbbb".
  void join(size_t p) {
    t[p] = ' ';
    if (p == 0 || blank(at(p - 1)))
      t.erase(p, at(p + 1) == '\n' ? 2 : 1);
    else if (at(p + 1) == '\n')
      t.erase(p + 1, at(p + 2) == '\n' ? 2 : 1);
  }
  size_t run() {
    // brk is the offset just after the last blank. It counts only while pending is true, that is,
    // while a blank has been met since the last break.
    size_t pos = start(), brk = 0;
    int column = 0;
    bool pending = false;
    while (!ends_at(pos)) {
      const uint8_t c = at(pos);
      if (c == '\r') {
        // pos stays put, so a blank put in by the join is read next and counted like any other.
        join(pos);
        continue;
      }
      ++pos;
      // A TAB moves to the next multiple of 8: from column 1, (1 | 7) + 1 = 8.
      column = c == '\t' ? (column | 7) + 1 : column + 1;
      if (blank(c)) {
        brk = pos;
        pending = true;
        continue;
      }
      // Blanks have already been dealt with, so they can pass the width without a break. A word
      // with no blank before it on its line runs on until the next word starts.
      if (column < width || !pending) continue;
      pending = false;
      if (t.size() + 2 > 65535) {
        stopped = true;
        break;
      }
      t.insert(brk, "\r\n");
      // Goes back to the start of the word moved down, so its letters count again from column 0.
      pos = brk + 2;
      column = 0;
    }
    return pos;
  }
};

TEST(Fill, RandomParagraphsComeOutAsTheRulesSay) {
  std::mt19937 rng(20261221);
  // Blank and CR are listed twice to come up more often, which gives more joins and breaks.
  const char alphabet[] = {'a', 'b', 'c', ' ', ' ', '\t', '\r', '\r', '\n', 'x'};
  for (int round = 0; round < 150; ++round) {
    std::string text;
    const int length = static_cast<int>(rng() % 120);
    for (int i = 0; i < length; ++i) text += alphabet[rng() % sizeof alphabet];
    if (text.find('\r') == std::string::npos) text += "\r";  // stay a DOS file, byte for byte
    const int width = 3 + static_cast<int>(rng() % 20);
    std::string moves;
    const int downs = static_cast<int>(rng() % 6), rights = static_cast<int>(rng() % 8);
    for (int i = 0; i < downs; ++i) moves += "<Down>";
    for (int i = 0; i < rights; ++i) moves += "<Right>";
    // Where the cursor stood when Fill's key was read.
    std::vector<Offset> cursors;
    RunSpec spec;
    spec.args = {"/W" + std::to_string(width), "t.txt"};
    spec.files = {{"t.txt", text}};
    spec.keys = moves + kSet1 + "<F3><F3>";
    spec.at_key_read = [&cursors] { cursors.push_back(edit.cursor_offset); };
    const RunResult r = run_editor(spec);
    SCOPED_TRACE(::testing::PrintToString(text) + " width " + std::to_string(width));
    // The last three reads are the first F3, the second F3 and the one after them, so the entry
    // third from the end is the cursor before the first Fill.
    ASSERT_GE(cursors.size(), 3u);
    PlainFill plain{text, cursors[cursors.size() - 3], width};
    const size_t first_stop = plain.run();
    // The second Fill starts from the first one's text and stopping place, so an error in either
    // shows up in the final comparison.
    PlainFill again{plain.t, first_stop, width};
    const size_t second_stop = again.run();
    EXPECT_EQ(buffer_text(), again.t);
    EXPECT_EQ(edit.cursor_offset, second_stop);
    EXPECT_EQ(r.beeps, 0);
  }
}

}  // namespace
