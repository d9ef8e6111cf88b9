// The renderer's bytes are fed to a terminal emulator (libvterm); the
// emulated screen must then show exactly the cells, attributes and cursor
// of the frame, whatever the difference was. Byte counts are checked for
// the updates that happen on every key.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/shared/cp437.h"
#include "platform/terminal/screen_renderer.h"
#include "tests/terminal/emulator.h"

namespace {

// A frame with its own cells.
struct Picture {
  int rows;
  int columns;
  std::vector<uint8_t> cells;
  int cursor_row = 0;
  int cursor_col = 0;

  Picture(int r, int c) : rows(r), columns(c), cells(static_cast<size_t>(r * c * 2)) {
    for (int i = 0; i < r * c; ++i) {
      cells[2 * i] = ' ';
      cells[2 * i + 1] = 0x07;
    }
  }
  uint8_t& ch(int r, int c) { return cells[static_cast<size_t>(2 * (r * columns + c))]; }
  uint8_t& attr(int r, int c) { return cells[static_cast<size_t>(2 * (r * columns + c) + 1)]; }
  void text(int r, int c, const std::string& s, uint8_t a = 0x07) {
    for (size_t i = 0; i < s.size() && c + static_cast<int>(i) < columns; ++i) {
      ch(r, c + static_cast<int>(i)) = static_cast<uint8_t>(s[i]);
      attr(r, c + static_cast<int>(i)) = a;
    }
  }
  Frame frame(int window_rows) const {
    Frame f;
    f.cells = cells.data();
    f.rows = rows;
    f.columns = columns;
    f.window_rows = window_rows;
    f.cursor_row = cursor_row;
    f.cursor_col = cursor_col;
    return f;
  }
};

void collect(void* context, const uint8_t* bytes, size_t length) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), length);
}

// The renderer, its terminal and the emulator that stands for it.
struct Screen {
  std::unique_ptr<RendererState> state = std::make_unique<RendererState>();
  TerminalCaps caps;
  Emulator emu;
  int window_rows;
  std::string last;  // bytes of the last update
  uint8_t buffer[4096];

  Screen(int rows, int columns, bool colour = true) : emu(rows, columns), window_rows(rows - 2) {
    caps.colour = colour;
    renderer_reset(*state, rows, columns);
  }

  std::string update(const Picture& p, bool bell = false) {
    last.clear();
    ByteSink sink{buffer, sizeof buffer, 0, 0, collect, &last};
    Frame f = p.frame(window_rows);
    f.bell = bell;
    size_t n = render_update(*state, f, caps, sink);
    collect(&last, buffer, sink.length);
    EXPECT_EQ(n, last.size());
    emu.feed(last);
    return last;
  }

  // The start-up's take-over of a terminal with lines_in_use lines of the user's.
  void take_over(int lines_in_use) {
    std::string bytes;
    uint8_t small[256];
    ByteSink sink{small, sizeof small, 0, 0, collect, &bytes};
    renderer_take_over(*state, lines_in_use, sink);
    collect(&bytes, small, sink.length);
    emu.feed(bytes);
  }

  // Every cell, the cursor and its visibility as the picture has them.
  ::testing::AssertionResult shows(const Picture& p) const {
    std::string difference =
        screen_difference(emu, p.cells.data(), p.rows, p.columns, p.cursor_row, p.cursor_col, caps.colour);
    if (!difference.empty()) return ::testing::AssertionFailure() << difference;
    return ::testing::AssertionSuccess();
  }
};

// A screen of the editor's shape: text rows, an inverse status row and
// a key bar.
Picture editor_screen(int rows, int columns, int first_line) {
  Picture p(rows, columns);
  for (int r = 0; r < rows - 2; ++r) {
    int line = first_line + r;
    std::string s = "Line " + std::to_string(line) + ": the quick brown fox";
    if (line % 3 == 0) s += " jumps over the lazy dog";
    p.text(r, 0, s);
  }
  for (int c = 0; c < columns; ++c) p.attr(rows - 2, c) = 0x70;
  p.text(rows - 2, 0, " Buffer: notes.txt", 0x70);
  p.text(rows - 1, 0, "1Help  2Spawn 3Buffer 4Include 5Rename");
  return p;
}

TEST(Renderer, UnchangedFrameSendsNothing) {
  Screen s(25, 80);
  Picture p = editor_screen(25, 80, 1);
  s.update(p);
  EXPECT_TRUE(s.shows(p));
  EXPECT_EQ(s.update(p), "");
}

TEST(Renderer, FirstScreenOverUnknownContentIsExact) {
  Screen s(25, 80);
  // Whatever the user had on the terminal.
  s.emu.feed("\x1b[31;44mjunk junk junk\r\n\x1b[7mmore junk\x1b[5;20Hx\x1b[3;5r");
  Picture p = editor_screen(25, 80, 1);
  s.update(p);
  EXPECT_TRUE(s.shows(p));
}

TEST(Renderer, TakeOverMovesTheUsersLinesIntoTheScrollback) {
  struct Case {
    int lines_in_use;
    int pushed;
  } cases[] = {{3, 3}, {25, 25}, {0, 0}, {-1, 25}, {40, 25}};
  for (const Case& k : cases) {
    Screen s(25, 80);
    s.emu.feed("\x1b[Hone\r\ntwo\r\nthree");
    s.take_over(k.lines_in_use);
    EXPECT_EQ(s.emu.lines_pushed, k.pushed) << k.lines_in_use;
    Picture p = editor_screen(25, 80, 1);
    s.update(p);
    EXPECT_TRUE(s.shows(p)) << k.lines_in_use;
  }
}

// Terminals keep in their history what a scroll takes off the screen's
// top row. Scrolling the window, whichever way the renderer draws it,
// must leave none of the editor's rows there; only the take-over puts
// the user's own lines there, on purpose.
TEST(Renderer, ScrollingTheWindowPushesNothingIntoTheScrollback) {
  struct Case {
    const char* name;
    int shift;     // lines the text moves up (negative: down) at each step
    int from_row;  // the window's rows above it stay
    bool cheap;    // drawn as a scroll, at well under a redraw's cost
  } cases[] = {
      {"one up", 1, 0, true},           {"three up", 3, 0, true},    {"a page up", 17, 0, false},
      {"one down", -1, 0, true},        {"three down", -3, 0, true}, {"a page down", -17, 0, false},
      {"one up below row 5", 1, 5, true}, {"two down below row 5", -2, 5, true},
  };
  for (bool sequences : {true, false}) {
    for (const Case& k : cases) {
      std::string name = std::string(k.name) + (sequences ? "" : ", no scroll sequences");
      Screen s(25, 80);
      s.caps.scroll_sequences = sequences;
      s.emu.feed("\x1b[Hone\r\ntwo\r\nthree");
      s.take_over(3);
      ASSERT_EQ(s.emu.lines_pushed, 3) << name;
      int first_line = 100;
      Picture p = editor_screen(25, 80, first_line);
      p.cursor_row = 10;
      size_t redraw = s.update(p).size();
      for (int step = 0; step < 3; ++step) {
        first_line += k.shift;
        Picture q = editor_screen(25, 80, first_line);
        for (int r = 0; r < k.from_row; ++r)
          for (int c = 0; c < 80; ++c) q.ch(r, c) = p.ch(r, c);
        q.cursor_row = 10;
        std::string out = s.update(q);
        EXPECT_TRUE(s.shows(q)) << name << " step " << step;
        EXPECT_EQ(s.emu.lines_pushed, 3) << name << " step " << step << ": "
                                         << ::testing::PrintToString(out);
        if (k.cheap) {
          EXPECT_LT(out.size() * 4, redraw) << name << " step " << step;
        }
        p = q;
      }
    }
  }
}

TEST(Renderer, EveryAttributeShowsAsTheRulesSay) {
  for (bool colour : {true, false}) {
    Screen s(18, 80, colour);
    Picture p(18, 80);
    for (int a = 0; a < 256; ++a) p.text(a / 16, (a % 16) * 5, "Ab ", static_cast<uint8_t>(a));
    s.update(p);
    EXPECT_TRUE(s.shows(p)) << "colour " << colour;
    // And back from every attribute to every other.
    Picture q(18, 80);
    for (int a = 0; a < 256; ++a) q.text(a / 16, (a % 16) * 5, "Ab ", static_cast<uint8_t>(255 - a));
    s.update(q);
    EXPECT_TRUE(s.shows(q)) << "colour " << colour;
  }
}

TEST(Renderer, MonochromeSendsNoColours) {
  Screen s(18, 80, false);
  Picture p(18, 80);
  for (int a = 0; a < 256; ++a) p.text(a / 16, (a % 16) * 5, "Ab ", static_cast<uint8_t>(a));
  std::string out = s.update(p);
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b' || out[i + 1] != '[') continue;
    size_t j = i + 2;
    std::string params;
    while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';')) params += out[j++];
    if (j < out.size() && out[j] == 'm') {
      size_t p0 = 0;
      while (p0 <= params.size()) {
        size_t p1 = params.find(';', p0);
        if (p1 == std::string::npos) p1 = params.size();
        int v = p1 > p0 ? std::stoi(params.substr(p0, p1 - p0)) : 0;
        EXPECT_FALSE((v >= 30 && v <= 49) || (v >= 90 && v <= 107)) << "SGR " << v;
        p0 = p1 + 1;
      }
    }
  }
}

// Content never reaches the terminal as a control: the only C0 bytes
// are those of the renderer's own sequences, and no C1 code point is
// ever sent.
TEST(Renderer, NoByteOfContentIsAControl) {
  Screen s(25, 80);
  Picture p(25, 80);
  for (int i = 0; i < 256 * 7; ++i) p.ch(i / 80, i % 80) = static_cast<uint8_t>(i);
  std::string out = s.update(p);
  EXPECT_TRUE(s.shows(p));
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    if (b == 0x1b) {
      ASSERT_LT(i + 1, out.size());
      if (out[i + 1] == 'M') {  // reverse index
        ++i;
        continue;
      }
      ASSERT_EQ(out[i + 1], '[') << "at " << i;
      size_t j = i + 2;
      while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';' || out[j] == '?')) ++j;
      ASSERT_LT(j, out.size());
      ASSERT_NE(std::strchr("HABCDGdmKJrSTLM@Phl", out[j]), nullptr) << "final " << out[j];
      i = j;
      continue;
    }
    EXPECT_TRUE(b >= 0x20 || b == '\r' || b == '\n' || b == '\b' || b == '\a') << "byte " << int(b) << " at " << i;
    if (b == 0xC2 && i + 1 < out.size()) {
      unsigned char n = static_cast<unsigned char>(out[i + 1]);
      EXPECT_FALSE(n >= 0x80 && n <= 0x9F) << "C1 control at " << i;
    }
  }
}

TEST(Renderer, TypedCharacterCostsAFewBytes) {
  struct Case {
    const char* name;
    std::string before;
    int col;
    size_t most;
  } cases[] = {
      {"middle of a line", "The quick brown fox jumps over the lazy dog", 10, 5},
      {"end of a line", "The quick brown fox", 19, 2},
      {"start of a line", "The quick brown fox jumps", 0, 5},
  };
  for (const Case& k : cases) {
    Screen s(25, 80);
    Picture p = editor_screen(25, 80, 1);
    p.text(5, 0, std::string(80, ' '));
    p.text(5, 0, k.before);
    p.cursor_row = 5;
    p.cursor_col = k.col;
    s.update(p);
    std::string after = k.before;
    after.insert(static_cast<size_t>(k.col), "x");
    p.text(5, 0, after);
    p.cursor_col = k.col + 1;
    std::string out = s.update(p);
    EXPECT_TRUE(s.shows(p)) << k.name;
    EXPECT_LE(out.size(), k.most) << k.name << ": " << ::testing::PrintToString(out);
  }
}

TEST(Renderer, BackspaceAndDeleteCostAFewBytes) {
  Screen s(25, 80);
  Picture p = editor_screen(25, 80, 1);
  std::string line = "The quick brown fox jumps over the lazy dog";
  p.text(7, 0, line);
  p.cursor_row = 7;
  p.cursor_col = 10;
  s.update(p);
  line.erase(9, 1);
  p.text(7, 0, line + " ");
  p.cursor_col = 9;
  std::string out = s.update(p);
  EXPECT_TRUE(s.shows(p));
  EXPECT_LE(out.size(), 5u) << ::testing::PrintToString(out);
}

TEST(Renderer, OneLineScrollCostsTheNewLineAndAFewBytes) {
  for (bool up : {true, false}) {
    Screen s(25, 80);
    Picture p = editor_screen(25, 80, 10);
    p.cursor_row = up ? 22 : 0;
    p.cursor_col = 4;
    s.update(p);
    for (int step = 0; step < 3; ++step) {
      Picture q = editor_screen(25, 80, up ? 11 + step : 9 - step);
      q.cursor_row = p.cursor_row;
      q.cursor_col = 4;
      std::string out = s.update(q);
      EXPECT_TRUE(s.shows(q)) << up << " " << step;
      auto text_of = [&](int row) {
        size_t text = 0;
        for (int c = 0; c < 80; ++c)
          if (q.ch(row, c) != ' ') text = static_cast<size_t>(c) + 1;
        return text;
      };
      // The new line; going up, the top row is written afresh too, as
      // nothing is scrolled off the top of the screen. The first scroll
      // also sets the scroll region.
      size_t text = up ? text_of(22) + text_of(0) : text_of(0);
      size_t extra = (step == 0 ? 20 : 12) + (up ? 10 : 0);
      EXPECT_LE(out.size(), text + extra) << up << " " << step << ": " << ::testing::PrintToString(out);
    }
  }
}

TEST(Renderer, LinesDeletedAndInsertedInTheMiddleOfTheWindow) {
  Screen s(25, 80);
  Picture p = editor_screen(25, 80, 1);
  s.update(p);
  // Line 6 deleted: rows 5.. move up by one.
  Picture q(25, 80);
  q = p;
  for (int r = 5; r < 22; ++r) {
    q.text(r, 0, std::string(80, ' '));
    std::string t;
    for (int c = 0; c < 80; ++c) t += static_cast<char>(p.ch(r + 1, c));
    q.text(r, 0, t);
  }
  q.text(22, 0, std::string(80, ' '));
  q.text(22, 0, "a new last line");
  std::string out = s.update(q);
  EXPECT_TRUE(s.shows(q));
  EXPECT_LT(out.size(), 60u) << ::testing::PrintToString(out);
  // And back.
  out = s.update(p);
  EXPECT_TRUE(s.shows(p));
  EXPECT_LT(out.size(), 80u) << ::testing::PrintToString(out);
}

TEST(Renderer, LargeUpdatesAreSynchronizedOrDrawnWithTheCursorHidden) {
  for (bool sync : {true, false}) {
    Screen s(25, 80);
    s.caps.synchronized_output = sync;
    Picture p = editor_screen(25, 80, 1);
    p.cursor_row = 3;
    s.update(p);
    Picture q(25, 80);
    for (int r = 0; r < 25; ++r) q.text(r, 0, std::string(79, static_cast<char>('a' + r)));
    q.cursor_row = 3;
    std::string out = s.update(q);
    EXPECT_TRUE(s.shows(q));
    const std::string begin = sync ? "\x1b[?2026h" : "\x1b[?25l";
    const std::string end = sync ? "\x1b[?2026l" : "\x1b[?25h";
    EXPECT_EQ(out.substr(0, begin.size()), begin) << sync;
    EXPECT_EQ(out.substr(out.size() - end.size()), end) << sync;
    // A small one goes bare.
    q.text(4, 2, "Z");
    out = s.update(q);
    EXPECT_TRUE(s.shows(q));
    EXPECT_EQ(out.find("\x1b[?"), std::string::npos) << ::testing::PrintToString(out);
  }
}

TEST(Renderer, CursorOutsideTheScreenIsHidden) {
  Screen s(25, 80);
  Picture p = editor_screen(25, 80, 1);
  p.cursor_row = 25;
  s.update(p);
  EXPECT_TRUE(s.shows(p));
  EXPECT_FALSE(s.emu.cursor_visible);
  p.cursor_row = 2;
  s.update(p);
  EXPECT_TRUE(s.shows(p));
}

TEST(Renderer, BellRingsOnce) {
  Screen s(25, 80);
  Picture p = editor_screen(25, 80, 1);
  s.update(p, true);
  EXPECT_EQ(s.emu.bells, 1);
  s.update(p);
  EXPECT_EQ(s.emu.bells, 1);
}

TEST(Renderer, LeavingRestoresTheTerminalsOwnSettings) {
  Screen s(25, 80);
  Picture p = editor_screen(25, 80, 1);
  p.cursor_row = 23;
  p.cursor_col = 0;
  p.text(23, 0, "Kovra", 0x1E);
  s.update(p);
  // Make sure a scroll region is in force.
  Picture q = editor_screen(25, 80, 2);
  q.cursor_row = 23;
  q.text(23, 0, "Kovra", 0x1E);
  s.update(q);
  std::string bytes;
  uint8_t buffer[64];
  ByteSink sink{buffer, sizeof buffer, 0, 0, collect, &bytes};
  render_leave(*s.state, sink);
  collect(&bytes, buffer, sink.length);
  s.emu.feed(bytes);
  EXPECT_TRUE(s.emu.cursor_visible);
  VTermPos pos = s.emu.cursor();
  EXPECT_EQ(pos.row, 23);
  EXPECT_EQ(pos.col, 0);
  // Text written now has the default colours, and a line feed at the
  // bottom scrolls the whole screen.
  int pushed = s.emu.lines_pushed;
  s.emu.feed("\x1b[25;1Hz\n");
  Look l = seen_look(s.emu, 23, 0);
  EXPECT_EQ(l.glyph, static_cast<uint32_t>('z'));
  EXPECT_EQ(l.fg, -1);
  EXPECT_EQ(l.bg, -1);
  EXPECT_FALSE(l.reverse);
  EXPECT_EQ(s.emu.lines_pushed, pushed + 1);
}

TEST(Renderer, AnySizeDownToOneCell) {
  struct Size {
    int rows, columns;
  } sizes[] = {{1, 1}, {1, 80}, {3, 1}, {2, 2}, {24, 80}, {255, 255}};
  for (const Size& z : sizes) {
    Screen s(z.rows, z.columns);
    s.window_rows = z.rows - 2 > 0 ? z.rows - 2 : 0;
    Picture p(z.rows, z.columns);
    for (int r = 0; r < z.rows; ++r)
      for (int c = 0; c < z.columns; ++c) p.ch(r, c) = static_cast<uint8_t>('a' + (r * 7 + c) % 26);
    p.cursor_row = z.rows - 1;
    p.cursor_col = z.columns - 1;
    s.update(p);
    EXPECT_TRUE(s.shows(p)) << z.rows << "x" << z.columns;
    p.ch(0, 0) = 'Q';
    s.update(p);
    EXPECT_TRUE(s.shows(p)) << z.rows << "x" << z.columns;
  }
}

TEST(Renderer, SizeChangeRedrawsEverything) {
  Screen s(25, 80);
  Picture p = editor_screen(25, 80, 1);
  s.update(p);
  Emulator bigger(30, 100);
  bigger.feed("garbage everywhere\x1b[10;10Hmore");
  Picture q = editor_screen(30, 100, 1);
  std::string bytes;
  uint8_t buffer[1 << 14];
  ByteSink sink{buffer, sizeof buffer, 0, 0, collect, &bytes};
  Frame f = q.frame(28);
  render_update(*s.state, f, s.caps, sink);
  collect(&bytes, buffer, sink.length);
  bigger.feed(bytes);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 100; ++c) {
      Look want = expected_look(q.ch(r, c), q.attr(r, c), true);
      Look got = seen_look(bigger, r, c);
      ASSERT_EQ(want.glyph, got.glyph) << r << "," << c;
      ASSERT_EQ(want.reverse, got.reverse) << r << "," << c;
    }
}

TEST(Renderer, SpillsAHugeUpdateWithoutLosingBytes) {
  Screen s(255, 255);
  Picture p(255, 255);
  std::mt19937 rng(7);
  for (int r = 0; r < 255; ++r)
    for (int c = 0; c < 255; ++c) {
      p.ch(r, c) = static_cast<uint8_t>(rng());
      p.attr(r, c) = static_cast<uint8_t>(rng());
    }
  s.update(p);  // far more than the 4 KB buffer
  EXPECT_TRUE(s.shows(p));
}

// Scrolls rows from..w-1 of the picture by `by` rows (up when positive);
// the rows that come in are made by new_line.
template <typename NewLine>
void scroll_rows(Picture& p, int from, int w, int by, NewLine&& new_line) {
  std::vector<uint8_t> old = p.cells;
  size_t row_bytes = static_cast<size_t>(2 * p.columns);
  for (int row = from; row < w; ++row) {
    int src = row + by;
    if (src < from || src >= w)
      new_line(row);
    else
      std::memcpy(&p.cells[static_cast<size_t>(row) * row_bytes], &old[static_cast<size_t>(src) * row_bytes], row_bytes);
  }
}

// Random edits of the kinds an editor makes, each checked against the
// emulator: whatever the renderer chooses, the screen must be exact.
TEST(Renderer, RandomEditsAlwaysShowTheFrame) {
  const uint8_t attrs[] = {0x07, 0x70, 0x1F, 0x87, 0xF0, 0x4E, 0x08, 0x00};
  for (bool colour : {true, false}) {
    for (int seed = 1; seed <= 6; ++seed) {
      std::mt19937 rng(static_cast<unsigned>(seed));
      int rows = 10 + seed * 3;
      int columns = 40 + seed * 9;
      Screen s(rows, columns, colour);
      s.caps.synchronized_output = seed % 2 == 0;
      s.caps.scroll_sequences = seed % 3 != 0;
      Picture p(rows, columns);
      auto random_line = [&](int r) {
        int len = static_cast<int>(rng() % static_cast<unsigned>(columns + 1));
        for (int c = 0; c < columns; ++c) {
          p.ch(r, c) = c < len ? static_cast<uint8_t>(rng() % 4 ? 'a' + rng() % 26 : rng() % 256) : ' ';
          p.attr(r, c) = c < len && rng() % 5 == 0 ? attrs[rng() % 8] : 0x07;
        }
      };
      for (int r = 0; r < rows; ++r) random_line(r);
      for (int step = 0; step < 300; ++step) {
        int w = rows - 2;
        int r = static_cast<int>(rng() % static_cast<unsigned>(rows));
        int c = static_cast<int>(rng() % static_cast<unsigned>(columns));
        switch (rng() % 9) {
          case 0:  // type a character: the rest of the row shifts right
            for (int j = columns - 1; j > c; --j) {
              p.ch(r, j) = p.ch(r, j - 1);
              p.attr(r, j) = p.attr(r, j - 1);
            }
            p.ch(r, c) = static_cast<uint8_t>('A' + rng() % 26);
            break;
          case 1: {  // delete some characters
            int k = 1 + static_cast<int>(rng() % 5);
            for (int j = c; j < columns; ++j) {
              p.ch(r, j) = j + k < columns ? p.ch(r, j + k) : ' ';
              p.attr(r, j) = j + k < columns ? p.attr(r, j + k) : 0x07;
            }
            break;
          }
          case 2:  // a new line
            random_line(r);
            break;
          case 3:
          case 4: {  // scroll the window up or down, maybe from the middle
            int n = 1 + static_cast<int>(rng() % 4);
            int from = rng() % 2 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(w));
            bool up = rng() % 2;
            scroll_rows(p, from, w, up ? n : -n, random_line);
            break;
          }
          case 5:  // selection-like attribute change
            for (int j = c; j < columns && j < c + 10; ++j) p.attr(r, j) ^= 0x77;
            break;
          case 6:  // cursor only
            break;
          case 7:  // a blank row
            for (int j = 0; j < columns; ++j) p.ch(r, j) = ' ', p.attr(r, j) = 0x07;
            break;
          case 8:  // the last cell of a row
            p.ch(r, columns - 1) = static_cast<uint8_t>(rng());
            break;
        }
        if (rng() % 40 == 0) {
          // Someone else wrote to the terminal (a shell, a resize): what
          // it shows is no longer known.
          s.emu.feed("\x1b[2;5r\x1b[33;41m\x1b[?25lgarbage\r\n\x1b[7mmore");
          renderer_reset(*s.state, rows, columns);
        }
        p.cursor_row = static_cast<int>(rng() % static_cast<unsigned>(rows + 1));  // rows: hidden
        p.cursor_col = static_cast<int>(rng() % static_cast<unsigned>(columns));
        s.update(p, rng() % 50 == 0);
        ASSERT_TRUE(s.shows(p)) << "colour " << colour << " seed " << seed << " step " << step << " bytes "
                                << ::testing::PrintToString(s.last);
        // Nor does any update leave a row in the terminal's history.
        ASSERT_EQ(s.emu.lines_pushed, 0) << "colour " << colour << " seed " << seed << " step " << step
                                         << " bytes " << ::testing::PrintToString(s.last);
      }
    }
  }
}

}  // namespace

// Scrolls of windows whose lines repeat (blank rows, copies of a few
// lines), at the largest sizes, with NUL cells and in monochrome: many
// rows share a fingerprint, and a row's bytes may differ from what it
// shows as. Whatever scroll the renderer picks, the screen must be exact.
TEST(Renderer, RandomScrollsOfRepeatedLinesShowTheFrame) {
  struct Case {
    int rows;
    int columns;
    bool colour;
  };
  const Case cases[] = {{60, 200, true}, {255, 255, true}, {40, 120, false}};
  for (const Case& k : cases) {
    std::mt19937 rng(static_cast<unsigned>(k.rows * 1000 + k.columns));
    Screen s(k.rows, k.columns, k.colour);
    Picture p(k.rows, k.columns);
    const uint8_t attrs[] = {0x07, 0x70, 0x1F, 0x00};
    auto pool_line = [&](int r) {
      unsigned which = rng() % 6;  // 0: blank; 1..5: one of five lines
      for (int c = 0; c < k.columns; ++c) {
        bool text = which != 0 && c < static_cast<int>(which * 7);
        p.ch(r, c) = text ? static_cast<uint8_t>(c % 5 == 4 ? 0 : 'a' + (which + c) % 26) : ' ';
        p.attr(r, c) = text ? attrs[which % 4] : 0x07;
      }
    };
    for (int r = 0; r < k.rows; ++r) pool_line(r);
    int w = k.rows - 2;
    for (int step = 0; step < 60; ++step) {
      int n = 1 + static_cast<int>(rng() % 5);
      int from = rng() % 3 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(w));
      bool up = rng() % 2;
      scroll_rows(p, from, w, up ? n : -n, pool_line);
      if (rng() % 4 == 0) pool_line(static_cast<int>(rng() % static_cast<unsigned>(k.rows)));
      p.cursor_row = static_cast<int>(rng() % static_cast<unsigned>(k.rows));
      p.cursor_col = static_cast<int>(rng() % static_cast<unsigned>(k.columns));
      s.update(p);
      ASSERT_TRUE(s.shows(p)) << k.rows << "x" << k.columns << " step " << step;
      ASSERT_EQ(s.emu.lines_pushed, 0) << k.rows << "x" << k.columns << " step " << step;
    }
  }
}

// Rows whose bytes have not changed are still drawn again when the
// colours are given up (or taken): what they show depends on the mode.
TEST(Renderer, AChangeOfColourModeRedrawsTheRowsItChanges) {
  for (bool colour_first : {true, false}) {
    Screen s(25, 80, colour_first);
    Picture p = editor_screen(25, 80, 1);
    p.text(3, 0, "in colour", 0x1F);
    p.text(4, 0, "blinking", 0x8E);
    s.update(p);
    ASSERT_TRUE(s.shows(p));
    s.caps.colour = !colour_first;
    s.update(p);
    EXPECT_TRUE(s.shows(p)) << "colour first " << colour_first;
  }
}
