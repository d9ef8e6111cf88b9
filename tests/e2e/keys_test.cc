// Keys reach their commands through real terminal encoders: tmux's (with
// TERM screen and tmux-256color in the pane) and libvterm's. Each case
// starts the editor afresh on the same file, presses its keys and waits
// for what the command must show.
//
// These cases need the cursor-movement and typing commands and Ins/Del of
// the core; until those have landed, the cases for them time out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e.h"

namespace {

using namespace e2e;

// 40 lines "line NN alpha beta", no line break after the last.
std::string forty_lines() {
  std::string text;
  for (int n = 1; n <= 40; ++n) {
    if (n > 1) text += "\r\n";
    text += std::string("line ") + (n < 10 ? "0" : "") + std::to_string(n) + " alpha beta";
  }
  return text;
}

// One key press for PtyTerminal. When key is VTERM_KEY_NONE the test types ch, otherwise it
// presses key and ignores ch.
struct VKey {
  VTermKey key = VTERM_KEY_NONE;  // or a character:
  uint32_t ch = 0;
  VTermModifier mods = VTERM_MOD_NONE;
};
// mods is an int because or-ing two VTermModifier values gives an int in C++, hence the cast back.
VKey K(VTermKey key, int mods = VTERM_MOD_NONE) {
  return {key, 0, static_cast<VTermModifier>(mods)};
}
VKey F(int n, int mods = VTERM_MOD_NONE) {
  return {static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), 0, static_cast<VTermModifier>(mods)};
}
VKey C(uint32_t ch, int mods = VTERM_MOD_NONE) {
  return {VTERM_KEY_NONE, ch, static_cast<VTermModifier>(mods)};
}

// What the screen must show after the keys: the cursor at (row, col)
// when row >= 0, and `text` at the start of screen row `text_row` (or
// anywhere in it).
struct Expect {
  Expect(int cursor_row, int cursor_col, int row_of_text = -1, std::string prefix = "",
         bool anywhere_in_row = false)
      : row(cursor_row),
        col(cursor_col),
        text_row(row_of_text),
        text(std::move(prefix)),
        anywhere(anywhere_in_row) {}
  int row, col;
  // A negative row skips the text check, so {0, 1} checks the cursor alone and {-1, -1, 0, "alpha
  // beta"} the text alone.
  int text_row;
  std::string text;
  bool anywhere;  // text anywhere in the row rather than at its start
};

// The same key presses are spelled twice, as tmux key names and as VKeys. Both test suites check
// them against the one expect, so the two lists must stay in step.
struct KeyCase {
  const char* name;
  std::vector<std::string> tmux_keys;
  std::vector<VKey> vterm_keys;
  Expect expect;
};

const int STATUS = 23, BAR = 24;

const std::vector<KeyCase>& cases() {
  static const std::vector<KeyCase> all = {
      {"Right", {"Right"}, {K(VTERM_KEY_RIGHT)}, {0, 1}},
      {"Down", {"Down"}, {K(VTERM_KEY_DOWN)}, {1, 0}},
      {"Up",
       {"Down", "Down", "Up"},
       {K(VTERM_KEY_DOWN), K(VTERM_KEY_DOWN), K(VTERM_KEY_UP)},
       {1, 0}},
      {"Left", {"End", "Left"}, {K(VTERM_KEY_END), K(VTERM_KEY_LEFT)}, {0, 17}},
      {"End", {"End"}, {K(VTERM_KEY_END)}, {0, 18}},
      {"Home", {"End", "Home"}, {K(VTERM_KEY_END), K(VTERM_KEY_HOME)}, {0, 0}},
      {"Shift-Down is Down", {"S-Down"}, {K(VTERM_KEY_DOWN, VTERM_MOD_SHIFT)}, {1, 0}},
      {"Ctrl-Right", {"C-Right"}, {K(VTERM_KEY_RIGHT, VTERM_MOD_CTRL)}, {0, 5}},
      {"Ctrl-Left",
       {"End", "C-Left"},
       {K(VTERM_KEY_END), K(VTERM_KEY_LEFT, VTERM_MOD_CTRL)},
       {0, 14}},
      {"PgDn", {"PgDn"}, {K(VTERM_KEY_PAGEDOWN)}, {17, 0, 0, "line 01"}},
      {"PgUp",
       {"PgDn", "Down", "PgUp"},
       {K(VTERM_KEY_PAGEDOWN), K(VTERM_KEY_DOWN), K(VTERM_KEY_PAGEUP)},
       {1, 0, 0, "line 01"}},
      {"Ctrl-PgDn", {"C-PgDn"}, {K(VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL)}, {22, 0, 22, "line 40"}},
      {"Ctrl-PgUp",
       {"C-PgDn", "C-PgUp"},
       {K(VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL), K(VTERM_KEY_PAGEUP, VTERM_MOD_CTRL)},
       {0, 0, 0, "line 01"}},
      {"Ctrl-End", {"C-End"}, {K(VTERM_KEY_END, VTERM_MOD_CTRL)}, {-1, -1, 0, "alpha beta"}},
      {"Ctrl-Home",
       {"C-End", "C-Home"},
       {K(VTERM_KEY_END, VTERM_MOD_CTRL), K(VTERM_KEY_HOME, VTERM_MOD_CTRL)},
       {-1, -1, 0, "line 01"}},
      {"Alt-2", {"M-2"}, {C('2', VTERM_MOD_ALT)}, {22, 0}},
      {"Alt-1", {"M-2", "M-1"}, {C('2', VTERM_MOD_ALT), C('1', VTERM_MOD_ALT)}, {0, 0}},
      {"typed characters", {"x", "Y"}, {C('x'), C('Y')}, {0, 2, 0, "xYline 01"}},
      {"control keys are typed, not signals",
       {"C-c", "C-s", "C-q", "C-z", "C-\\"},
       {C('c', VTERM_MOD_CTRL), C('s', VTERM_MOD_CTRL), C('q', VTERM_MOD_CTRL),
        C('z', VTERM_MOD_CTRL), C('\\', VTERM_MOD_CTRL)},
       {0, 5, 0, "\u2665\u203c\u25c4\u2192\u221fline 01"}},
      {"Esc is typed", {"Escape"}, {K(VTERM_KEY_ESCAPE)}, {0, 1, 0, "\u2190line 01"}},
      {"Enter", {"Enter"}, {K(VTERM_KEY_ENTER)}, {1, 0, 1, "line 01"}},
      {"Tab", {"Tab"}, {K(VTERM_KEY_TAB)}, {0, 8, 0, "        line 01"}},
      {"Backspace",
       {"Right", "BSpace"},
       {K(VTERM_KEY_RIGHT), K(VTERM_KEY_BACKSPACE)},
       {0, 0, 0, "ine 01"}},
      {"Del", {"DC"}, {K(VTERM_KEY_DEL)}, {0, 0, 0, "ine 01"}},
      {"Ins", {"IC"}, {K(VTERM_KEY_INS)}, {-1, -1, STATUS, "Overstrike", true}},
      {"Alt-F1", {"M-F1"}, {F(1, VTERM_MOD_ALT)}, {-1, -1, BAR, " 1Select 2Cut"}},
      {"Alt-F10", {"M-F10"}, {F(10, VTERM_MOD_ALT)}, {-1, -1, BAR, " 1Select 2Cut"}},
      {"Shift-F1 has no command",
       {"S-F1", "Right"},
       {F(1, VTERM_MOD_SHIFT), K(VTERM_KEY_RIGHT)},
       {0, 1, STATUS, " Buffer: lines.txt"}},
  };
  return all;
}

// A row shorter than the text compares unequal without throwing, since the comparison starts at
// position 0. Whatever follows the prefix in the row is ignored.
bool shows(const std::string& row_text, const Expect& e) {
  if (e.anywhere) return contains(row_text, e.text);
  return row_text.compare(0, e.text.size(), e.text) == 0;
}

class KeysThroughLibvterm : public ::testing::TestWithParam<size_t> {};

TEST_P(KeysThroughLibvterm, ReachTheirCommand) {
  const KeyCase& c = cases()[GetParam()];
  TempDir dir;
  dir.write("lines.txt", forty_lines());
  PtyOptions options;
  options.dir = dir.path();
  options.args = {"lines.txt"};
  PtyTerminal t(options);
  // The key bar is awaited first, so that no key is sent before the editor has drawn its screen.
  ASSERT_TRUE(t.wait_for_text("9Quit")) << t.screen_text();
  for (const VKey& k : c.vterm_keys) {
    if (k.key != VTERM_KEY_NONE)
      t.press(k.key, k.mods);
    else
      t.type(std::string(1, static_cast<char>(k.ch)), k.mods);
  }
  const Expect& e = c.expect;
  // Cursor and text are tested in the same pass, so one being right before the other is not
  // enough.
  EXPECT_TRUE(t.wait_until([&] {
    if (e.row >= 0 && t.cursor() != std::make_pair(e.row, e.col)) return false;
    return e.text_row < 0 || shows(t.row_text(e.text_row), e);
  })) << c.name
      << "\n"
      << t.screen_text() << "\ncursor " << t.cursor().first << "," << t.cursor().second;
}

// The parameter is an index into cases(), and the end of the range is exclusive. A case added to
// the table is picked up here without further changes.
INSTANTIATE_TEST_SUITE_P(Keys, KeysThroughLibvterm, ::testing::Range<size_t>(0, cases().size()),
                         [](const auto& info) {
                           std::string name = cases()[info.param].name;
                           // GoogleTest takes letters, digits and underscores in these names, so
                           // "Ctrl-PgDn" becomes "Ctrl_PgDn". Case names must still differ after
                           // this. The cast is needed because isalnum is undefined for negative
                           // char values.
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

struct TmuxParam {
  const char* term;
  size_t index;
};

class KeysThroughTmux : public ::testing::TestWithParam<TmuxParam> {};

TEST_P(KeysThroughTmux, ReachTheirCommand) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const KeyCase& c = cases()[GetParam().index];
  TempDir dir;
  dir.write("lines.txt", forty_lines());
  TmuxOptions options;
  options.dir = dir.path();
  options.term = GetParam().term;
  // The quotes keep a binary path with spaces in it as one word for the shell.
  options.command = std::string("'") + kovra_binary() + "' lines.txt";
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for_text("9Quit")) << tmux.capture();
  tmux.send_keys(c.tmux_keys);
  const Expect& e = c.expect;
  EXPECT_TRUE(tmux.wait_until([&](const std::vector<std::string>& rows) {
    if (e.row >= 0 && tmux.cursor() != std::make_pair(e.row, e.col)) return false;
    if (e.text_row < 0) return true;
    // The size is checked before indexing, as a capture may hold fewer rows than expected.
    return static_cast<int>(rows.size()) > e.text_row && shows(rows[e.text_row], e);
  })) << c.name
      << "\n"
      << tmux.capture() << "cursor " << tmux.cursor().first << "," << tmux.cursor().second;
}

// Pairs every case with both terminal types, all the "screen" ones first.
std::vector<TmuxParam> tmux_params() {
  std::vector<TmuxParam> params;
  for (const char* term : {"screen", "tmux-256color"})
    for (size_t i = 0; i < cases().size(); ++i) params.push_back({term, i});
  return params;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysThroughTmux, ::testing::ValuesIn(tmux_params()),
                         [](const auto& info) {
                           // The terminal type in front keeps the two runs of a case apart:
                           // "screen_Ctrl_PgDn" and "tmux_256color_Ctrl_PgDn".
                           std::string name =
                               std::string(info.param.term) + "_" + cases()[info.param.index].name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace

namespace {

// Which byte Backspace sends comes from the terminal's terminfo entry:
// 08h is Backspace under vt220 (kbs=^H) and Ctrl-H, a character to
// insert, under xterm-256color (kbs=^?).
TEST(Backspace, FollowsTheTerminfoEntry) {
  struct Case {
    const char* term;
    const char* row0;
    int col;
  };
  // Both start from column 1. As Backspace, 08h removes the "l" and leaves column 0; as a
  // character, it goes in after the "l" as its CP437 glyph and leaves column 2.
  const Case cases[] = {
      {"vt220", "ine 01", 0},
      {"xterm-256color", "l\u25d8ine 01", 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("lines.txt", forty_lines());
    PtyOptions options;
    options.dir = dir.path();
    options.args = {"lines.txt"};
    options.term = c.term;
    PtyTerminal t(options);
    ASSERT_TRUE(t.wait_for_text("9Quit")) << c.term << "\n" << t.screen_text();
    // Gives Backspace a character to its left to delete. The cursor is then at column 1, which
    // neither case expects, so the wait below cannot succeed before 08h has been handled.
    t.press(VTERM_KEY_RIGHT);
    // Sent as a raw byte rather than with press(), so that both cases get 08h whatever libvterm
    // would encode for the key.
    t.send("\x08");
    EXPECT_TRUE(t.wait_until([&] {
      return t.cursor() == std::make_pair(0, c.col) &&
             t.row_text(0).compare(0, strlen(c.row0), c.row0) == 0;
    })) << c.term << "\n" << t.screen_text();
  }
}

}  // namespace
