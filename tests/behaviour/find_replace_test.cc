// "Find" (F4 of set 0), "Replace" and "Direction" (F8, F9 of set 1) through
// the real main loop: the search rules, the Replace question and its
// answers, the messages and where the cursor ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "tests/behaviour/edit_outcome.h"
#include "tests/behaviour/file_runs.h"
#include "text/text_buffer.h"

namespace {

const char kNotFound[] = " String not found.";
const char kQuestion[] = " Replace?  Yes, Skip, All, or Cancel (Y, S, A, or C)?";
constexpr int kStatusRow = 23;

std::string status_text(const RunResult& r, size_t n) { return r.row_text(kStatusRow).substr(0, n); }
// The count stands right-aligned in five columns after one blank: "3" gets four more blanks, "12"
// gets three. More than five digits would wrap the unsigned subtraction and ask for a huge string.
std::string count_message(const std::string& count) {
  return " " + std::string(4 - (count.size() - 1), ' ') + count + " occurrence(s) replaced.";
}
// Reads the editor's global state as the last run left it, so it must be called before another
// run. The length comes from text_end because the block can hold stale bytes beyond it.
std::string text_now() { return std::string(reinterpret_cast<const char*>(edit.text_block), edit.text_end); }

// A key script that steps round the function-key sets (2 -> 0 -> 1 -> 2 on
// Alt-F1, starting in 2) only as far as each command needs.
struct Keys {
  // Mirrors the set the editor is in. Keys passed to raw() must not switch sets, or later commands
  // would press function keys of the wrong one.
  int set = 2;
  std::string s;
  Keys& in_set(int want) {
    // From set 2, set 1 takes two presses (2 -> 0 -> 1) and set 0 takes one; a set already reached
    // takes none.
    for (; set != want; set = (set + 1) % 3) s += "<M-F1>";
    return *this;
  }
  Keys& raw(const std::string& keys) {
    s += keys;
    return *this;
  }
  // The pattern is part of the key script, so "<Tab>" in it is a key. An empty pattern is a bare
  // Enter, which accepts the last search as the default.
  Keys& find(const std::string& pattern) { return in_set(0).raw("<F4>" + pattern + "<Enter>"); }
  // Answers follow the second Enter directly. Without any, the script ends while the editor asks
  // about the first occurrence, if there is one.
  Keys& replace(const std::string& old_string, const std::string& new_string,
                const std::string& answers = "") {
    return in_set(1).raw("<F8>" + old_string + "<Enter>" + new_string + "<Enter>" + answers);
  }
  // The key toggles: a second press, given with raw("<F9>"), restores the old direction.
  Keys& direction() { return in_set(1).raw("<F9>"); }
  Keys& select() { return in_set(0).raw("<F1>"); }
  // Lets a chain of calls stand wherever a key string is expected.
  operator std::string() const { return s; }
};

std::string find_keys(const std::string& pattern) { return Keys().find(pattern); }
std::string replace_keys(const std::string& old_string, const std::string& new_string) {
  return Keys().replace(old_string, new_string);
}
std::string rev() { return Keys().direction(); }

struct FindCase {
  const char* what;
  std::string text;
  std::string keys;  // from the start of the text
  Offset cursor;
  bool not_found;
};

// A search begins one byte beyond the cursor in its direction and doesn't wrap. In "abc abc" a
// forward Find from 0 therefore lands on 4, and a second one fails and leaves the cursor at 4.
TEST(Find, SearchesFromTheCursorInTheDirection) {
  const FindCase cases[] = {
      {"forward passes over the cursor", "abc abc", find_keys("abc"), 4, false},
      {"a second Find finds no more", "abc abc", Keys().find("abc").find(""), 4, true},
      {"case counts", "abc Abc", find_keys("Abc"), 4, false},
      {"no lower-case match for upper case", "abc abc", find_keys("Abc"), 0, true},
      {"reverse at offset 0", "abc abc", Keys().direction().find("abc"), 0, true},
      {"reverse from the end", "abc abc", Keys().raw("<End>").direction().find("abc"), 4, false},
      {"reverse twice", "abc abc", Keys().raw("<End>").direction().find("abc").find(""), 0,
       false},
      {"a match must end inside the text", "xxab", find_keys("abc"), 0, true},
      {"the last bytes of the text", "xxabc", find_keys("abc"), 2, false},
      {"a TAB is a byte like others", "a\tb a b", find_keys("a<Tab>b"), 0, true},
      {"direction twice is forward again", "abc abc", Keys().direction().raw("<F9>").find("abc"), 4,
       false},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(c.text, c.keys);
    // The cursor is checked after a failure as well: it must not have moved.
    EXPECT_EQ(edit.cursor_offset, c.cursor);
    if (c.not_found)
      EXPECT_EQ(status_text(r, sizeof kNotFound - 1), kNotFound);
    else
      EXPECT_EQ(status_text(r, 9), " Buffer: ");
  }
}

TEST(Find, BytesPastTheTextAreNeverMatched) {
  // Deleting the tail leaves its bytes in the block beyond the text's end.
  const RunResult r = run_on_file("xab", "<End><BS>" + find_keys("ab"));
  // The text is now "xa". A search that ran on into the stale "b" would match at offset 1 and end
  // at 3, past the end at 2.
  EXPECT_EQ(edit.text_end, 2);
  EXPECT_EQ(status_text(r, sizeof kNotFound - 1), kNotFound);
}

TEST(Find, TheLastSearchIsReplacesDefault) {
  // Find stops at offset 1 and the empty old string takes "bc" over. Replace, unlike Find, tries
  // the cursor's own position first, or the first "bc" would stay.
  const RunResult r = run_on_file("abc abc", Keys().find("bc").replace("", "X", "a"));
  EXPECT_EQ(text_now(), "aX aX");  // from the cursor, on the found "bc"
}

// An LF (Ctrl-J) can be typed into the search text; a match on the LF of a
// line break, or a replacement that joins a lone CR to an LF, leaves the
// cursor after the break, never between its CR and LF.
TEST(Find, TheCursorNeverStopsInsideALineBreak) {
  // In "ab\r\ncd" the LF is at 3, so a match there moves the cursor on to 4. Deleting the "x" of
  // "a\rx\nb" would leave it at 2, between CR and LF, so it goes to 3. Each case ends at the start
  // of the second row.
  const struct {
    const char* what;
    std::string text;
    std::string keys;
    std::string result;
    Offset cursor;
  } cases[] = {
      {"Find of an LF", "ab\r\ncd", Keys().find("<0x240A>c"), "ab\r\ncd", 4},
      {"Replace that joins CR and LF", "a\rx\nb", Keys().replace("x", "", "a"), "a\r\nb", 3},
      {"Cancel on an LF", "ab\r\ncd", Keys().replace("<0x240A>", "", "c"), "ab\r\ncd", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(c.text, c.keys);
    EXPECT_EQ(text_now(), c.result);
    EXPECT_EQ(edit.cursor_offset, c.cursor);
    EXPECT_EQ(r.cursor_row, 1);
    EXPECT_EQ(r.cursor_col, 0);
  }
}

TEST(Find, AnEmptyAnswerRestoresTheStatusLine) {
  // Nothing has been searched for yet, so there is no default that the bare Enter could accept.
  const RunResult r = run_on_file("abc abc", Keys().find(""));
  EXPECT_EQ(edit.cursor_offset, 0);
  EXPECT_EQ(status_text(r, 9), " Buffer: ");
}

TEST(Find, ThePromptNamesTheDirection) {
  // The script stops inside the prompt, which is therefore still on the status row when the run
  // ends.
  EXPECT_EQ(status_text(run_on_file("abc", Keys().in_set(0).raw("<F4>")), 14), " Forward Find:");
  EXPECT_EQ(status_text(run_on_file("abc", Keys().direction().in_set(0).raw("<F4>")), 14), " Reverse Find:");
}

TEST(Find, AnOccurrenceOffScreenComesToRow12) {
  const std::string text = numbered_lines(100) + "needle";
  const RunResult r = run_on_file(text, find_keys("needle"));
  // The word follows 100 lines, far below the first screen, and is 6 bytes long, so it starts 6
  // before the end.
  EXPECT_EQ(edit.cursor_offset, text.size() - 6);
  EXPECT_EQ(r.cursor_row, 12);
  EXPECT_EQ(r.row_text(12).substr(0, 6), "needle");
}

TEST(Find, InSelectModeExtendsTheSelection) {
  const RunResult r = run_on_file("abc abc", Keys().select().find("abc"));
  EXPECT_EQ(edit.selection_start, 0);
  // The end is exclusive: the selection covers offsets 0 to 3, and the character at 4, where the
  // cursor stands, keeps the normal attribute.
  EXPECT_EQ(edit.selection_end, 4);
  EXPECT_EQ(r.attr(0, 0), 0x70);
  EXPECT_EQ(r.attr(0, 4), 0x07);
}

TEST(Direction, ShowsOnTheStatusRowAndIsPerBuffer) {
  const RunResult r = run_on_file("abc", rev());
  EXPECT_EQ(r.row_text(kStatusRow).substr(59, 7), "Reverse");
  EXPECT_EQ(edit.search_direction, 0xFF);
  // This run has to start forward again: with Reverse carried over from the run above, two presses
  // would end on Reverse.
  const RunResult back = run_on_file("abc", Keys().direction().raw("<F9>"));
  EXPECT_EQ(back.row_text(kStatusRow).substr(59, 7), "Forward");
}

struct ReplaceCase {
  const char* what;
  std::string text;
  std::string keys;
  std::string result;
  Offset cursor;
  std::string message;
};

TEST(Replace, AnswersAndResults) {
  // Forward, the cursor passes over each replacement: "aaa" with "a" by "aa" goes 0, 2, 4, 6 and
  // ends, where rescanning would find new matches without end. In reverse it stays at the start of
  // the replacement. A search that runs out with nothing replaced reports "not found", while a
  // cancel reports its count even when that is 0.
  const ReplaceCase cases[] = {
      {"all, growing, never rescanned", "aaa", replace_keys("a", "aa") + "a", "aaaaaa", 6,
       count_message("3")},
      {"yes, skip, then all", "x.x.x.x.x", replace_keys("x", "Y") + "ysyA", "Y.x.Y.Y.Y", 9,
       count_message("4")},
      {"skip every one", "ab ab ab", replace_keys("ab", "z") + "sss", "ab ab ab", 7, kNotFound},
      {"an empty replacement deletes", "a-b-c", replace_keys("-", "") + "a", "abc", 2,
       count_message("2")},
      {"cancel at the first", "a-b-c", replace_keys("-", "+") + "c", "a-b-c", 1, count_message("0")},
      {"Esc at the first", "a-b-c", replace_keys("-", "+") + "<Esc>", "a-b-c", 1,
       count_message("0")},
      {"cancel after one", "a-b-c", replace_keys("-", "+") + "YC", "a+b-c", 3, count_message("1")},
      {"nothing to replace", "abc", replace_keys("x", "y"), "abc", 0, kNotFound},
      {"from the cursor on", "x x x", "<Right>" + replace_keys("x", "y") + "a", "x y y", 5,
       count_message("2")},
      {"reverse, all", "x x x", Keys().raw("<End>").direction().replace("x", "yy", "a"), "yy yy yy", 0,
       count_message("3")},
      {"reverse, yes then cancel", "x x x", Keys().raw("<End>").direction().replace("x", "y", "yc"),
       "x x y", 2, count_message("1")},
      {"reverse, skip all", "x x x", Keys().raw("<End>").direction().replace("x", "y", "sss"), "x x x",
       0, kNotFound},
      {"an empty old string cancels", "abc", Keys().in_set(1).raw("<F8><Enter>"), "abc", 0, " Replace cancelled."},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_on_file(c.text, c.keys);
    EXPECT_EQ(text_now(), c.result);
    EXPECT_EQ(edit.cursor_offset, c.cursor);
    EXPECT_EQ(r.row_text(kStatusRow).substr(0, c.message.size()), c.message);
    EXPECT_EQ(r.beeps, 0);
  }
}

TEST(Replace, OtherKeysBeepAndAskAgain) {
  // "x", Enter, "1" and Down are four wrong answers with one beep each, and none of them may reach
  // the text.
  const RunResult r = run_on_file("a-b", replace_keys("-", "+") + "x<Enter>1<Down>");
  EXPECT_EQ(r.beeps, 4);
  EXPECT_EQ(r.row_text(kStatusRow).substr(0, sizeof kQuestion - 1), kQuestion);
  // The question fills columns 0 to 52 and an underscore marks the place of the answer, because
  // the real cursor stays in the text on the occurrence being asked about.
  EXPECT_EQ(r.ch(kStatusRow, 53), '_');
  EXPECT_EQ(r.cursor_row, 0);
  EXPECT_EQ(r.cursor_col, 1);
  EXPECT_EQ(text_now(), "a-b");
}

TEST(Replace, TheFileHoldsTheReplacements) {
  // Replace leaves the script in set 1; the last step returns to the set it began with.
  const Outcome o = edit_file("one two one\r\n", Keys().replace("one", "three", "a").in_set(2));
  EXPECT_EQ(o.file, "three two three\r\n");
}

TEST(Replace, ReverseStopsWhenTheTextWouldGrowPastTheLimit) {
  const std::string text = std::string(65529, '.') + "xxxx";
  // The limit must hold when "all" runs through as well as when each occurrence is confirmed
  // singly.
  for (const std::string answers : {"a", "yyy"}) {
    SCOPED_TRACE(answers);
    const RunResult r =
        run_on_file(text, Keys().raw("<End>").direction().replace("x", "XY", answers));
    EXPECT_EQ(edit.text_end, 65535);
    // From 65,533 bytes the last two "x" grow the text to 65,535. The third from the end would
    // make it 65,536, so it stays, with the cursor on it at 65,530.
    EXPECT_EQ(text_now().substr(65527), "..xxXYXY");
    EXPECT_EQ(edit.cursor_offset, 65530);
    const std::string stop = " The file has become too large to finish the Replace command.";
    EXPECT_EQ(r.row_text(kStatusRow).substr(0, stop.size()), stop);
  }
}

TEST(Replace, StopsWhenTheTextWouldGrowPastTheLimit) {
  // 65,533 bytes: two 1-byte growths fit, the third does not.
  const std::string text = "xxxx" + std::string(65529, '.');
  for (const std::string answers : {"a", "yyy"}) {
    SCOPED_TRACE(answers);
    const RunResult r = run_on_file(text, replace_keys("x", "XY") + answers);
    EXPECT_EQ(edit.text_end, 65535);
    EXPECT_EQ(text_now().substr(0, 8), "XYXYxx..");
    // The cursor went 0, 2, 4 and rests on the first "x" that was not replaced.
    EXPECT_EQ(edit.cursor_offset, 4);
    const std::string stop = " The file has become too large to finish the Replace command.";
    EXPECT_EQ(r.row_text(kStatusRow).substr(0, stop.size()), stop);
  }
}

TEST(Replace, InSelectModeTheSelectionStaysInTheText) {
  // Selecting at the end and then going Home puts the anchor at 4 and the cursor at 0. Deleting
  // every "a" empties the text, so the anchor has to be pulled back with it; the Right afterwards
  // has the editor handle a key in that state.
  const RunResult r = run_on_file("aaaa", Keys().raw("<End>").select().raw("<Home>").replace("a", "", "a<Right>"));
  EXPECT_EQ(edit.text_end, 0);
  EXPECT_LE(edit.select_anchor, edit.text_end);
  EXPECT_LE(edit.selection_end, edit.text_end);
}

}  // namespace

namespace {

// The Replace dialogue worked out on a plain string, one occurrence at a
// time, giving the answers it would be asked for.
struct ReplaceModel {
  std::string text;
  size_t cursor;
  bool reverse;
  int count = 0;
  std::string answers;

  // Positions are signed because a reverse search from cursor 0 starts at -1, and size - n is
  // negative when the pattern is longer than the text. Both must give "not found" and not wrap
  // round.
  bool search(const std::string& pattern, long start, size_t* found) const {
    const long n = static_cast<long>(pattern.size());
    const long size = static_cast<long>(text.size());
    if (!reverse) {
      for (long p = start; p + n <= size; ++p)
        if (text.compare(static_cast<size_t>(p), pattern.size(), pattern) == 0) return *found = p, true;
      return false;
    }
    if (start < 0 || start > size) return false;
    // A match may reach over the cursor as long as it ends inside the text: in "abab" with the
    // cursor at 3, start is 2 and "ab" matches at 2.
    for (long p = std::min(start, size - n); p >= 0; --p)
      if (text.compare(static_cast<size_t>(p), pattern.size(), pattern) == 0) return *found = p, true;
    return false;
  }

  void run(const std::string& old_string, const std::string& new_string, std::mt19937& random) {
    bool all = false;
    for (;;) {
      size_t p = 0;
      // Forward, the cursor's own position is the first candidate; in reverse it is the byte
      // before.
      const long start = static_cast<long>(cursor) - (reverse ? 1 : 0);
      if (!search(old_string, start, &p)) return;
      cursor = p;
      if (!all) {
        // Yes and skip come up two times in six each, all and cancel once, so that most dialogues
        // go on for several questions.
        const char answer = "yyssac"[random() % 6];
        answers += answer;
        if (answer == 'c') return;
        if (answer == 's') {
          // A skip moves by one byte and not by the whole match, so overlapping occurrences are
          // offered too: with "aa" in "aaa", skipping 0 leads to 1. In reverse the next start
          // already lies one lower.
          if (!reverse) ++cursor;
          continue;
        }
        all = answer == 'a';
      }
      text.replace(cursor, old_string.size(), new_string);
      // Forward, new text is never searched again. In reverse it can still complete a match that
      // begins before it: "ab" by "b" turns "aab" into "ab", then the match at 0 turns that into
      // "b", a count of 2.
      if (!reverse) cursor += new_string.size();
      ++count;
    }
  }
};

std::string random_string(std::mt19937& random, size_t max_length, const char* alphabet) {
  // Lengths run from 0 to max_length inclusive. The alphabet must not be empty, since its length
  // is a divisor.
  std::string s(random() % (max_length + 1), ' ');
  const size_t letters = std::strlen(alphabet);
  for (char& c : s) c = alphabet[random() % letters];
  return s;
}

}  // namespace

// Random texts, strings, directions and answers: the editor's text, cursor
// and count agree with the model, and (in the test build) the text model's
// invariants hold before every key, in select mode too.
TEST(Replace, RandomDialoguesAgreeWithTheModel) {
  // A fixed seed and plain remainders give the same 300 rounds with every standard library, so a
  // failing round can be repeated.
  std::mt19937 random(20261221);
  for (int round = 0; round < 300; ++round) {
    ReplaceModel model;
    // The second "a" in the alphabet doubles its share, which makes matches more frequent.
    model.text = random_string(random, 30, "ab a");
    const size_t start = random() % (model.text.size() + 1);
    model.cursor = start;
    model.reverse = random() % 2 == 1;
    std::string old_string = random_string(random, 2, "ab ");
    // An empty old string would ask for the default and not search, which the model doesn't cover.
    // An empty new string is allowed and deletes.
    if (old_string.empty()) old_string = "a";
    const std::string new_string = random_string(random, 3, "ab");
    // Copied before run() changes it: the editor must be given the original text.
    const std::string text = model.text;
    // Runs ahead of the editor because the key script needs the answers it produces.
    model.run(old_string, new_string, random);
    Keys keys;
    if (random() % 2 == 1) keys.select();
    // The alphabets hold no line breaks, so each Right moves one byte. In select mode the anchor
    // was set at 0 before these steps.
    keys.raw(repeat("<Right>", static_cast<int>(start)));
    if (model.reverse) keys.direction();
    keys.replace(old_string, new_string, model.answers);
    SCOPED_TRACE("'" + text + "' at " + std::to_string(start) + ": '" + old_string + "' by '" +
                 new_string + "', answers " + model.answers + (model.reverse ? ", reverse" : ""));
    const RunResult r = run_on_file(text, keys);
    EXPECT_EQ(text_now(), model.text);
    EXPECT_EQ(edit.cursor_offset, model.cursor);
    EXPECT_EQ(r.beeps, 0);
    // Together with the beeps and the text this shows that the editor asked as often as the model
    // did: a surplus answer would be typed into the text.
    EXPECT_EQ(r.keys_left, 0);
    // With a count of 0 the message depends on whether the dialogue was cancelled or ran out, so
    // it is left unchecked.
    if (model.count > 0) {
      // The whole message is 30 characters: a blank, five columns for the count and 24 of text.
      EXPECT_EQ(r.row_text(kStatusRow).substr(0, 30), count_message(std::to_string(model.count)));
    }
  }
}

// At offset 0 a reverse step would wrap round to 65,535, which on a full
// text is a candidate of its own: it must still find nothing.
TEST(Find, ReverseAtTheStartOfAFullTextFindsNothing) {
  // Replacing both "z" by "zz" grows these 65,533 bytes to the full 65,535. The "ab" stands at
  // offset 0 itself, so a start wrapped round to the top would search down the whole text and find
  // it.
  const std::string text = "ab" + std::string(65529, '.') + "zz";
  const RunResult r =
      run_on_file(text, Keys().replace("z", "zz", "a").raw("<Home>").direction().find("ab"));
  EXPECT_EQ(edit.text_end, 65535);
  EXPECT_EQ(edit.cursor_offset, 0);
  EXPECT_EQ(status_text(r, sizeof kNotFound - 1), kNotFound);
}
