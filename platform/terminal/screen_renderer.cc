#include "platform/terminal/screen_renderer.h"

#include <cstring>

#include "platform/shared/cp437.h"
#include "platform/terminal/decimal.h"

// The terminal is assumed to be in raw mode with output post-processing
// off, so that LF moves straight down and CR straight to column 0.

namespace {

constexpr uint8_t DEFAULT_ATTR = 0x07;
constexpr uint16_t BLANK = 0x20 | (DEFAULT_ATTR << 8);
constexpr int32_t UNKNOWN = -1;
constexpr int MAX_SHIFT_TRIED = 32;  // characters inserted or deleted in one row
constexpr int MAX_GAP_REWRITE = 8;   // cells rewritten rather than skipped over

constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The UTF-8 form of each CP437 byte, made once.
struct GlyphTable {
  char bytes[256][3];
  uint8_t length[256];
  GlyphTable() {
    for (int b = 0; b < 256; ++b) length[b] = static_cast<uint8_t>(cp437_to_utf8(static_cast<uint8_t>(b), bytes[b]));
  }
};
const GlyphTable& glyphs() {
  static const GlyphTable table;
  return table;
}

// Monochrome terminals show an attribute as reverse, underline, bold and
// blink only; attributes that look the same there compare equal.
uint8_t mono_attr(uint8_t a) {
  bool reverse = (a & 0x70) != 0;
  bool underline = !reverse && (a & 0x07) == 0x01;
  return static_cast<uint8_t>((reverse ? 0x70 : underline ? 0x01 : 0x07) | (a & 0x88));
}

uint16_t cell_key(uint8_t ch, uint8_t attr, bool colour) {
  if (ch == 0) ch = 0x20;  // NUL shows as a blank
  if (!colour) attr = mono_attr(attr);
  return static_cast<uint16_t>(ch | (attr << 8));
}

struct Style {
  int fg = 0;  // 0: the terminal's default, else the SGR code
  int bg = 0;
  bool reverse = false;
  bool blink = false;
  bool bold = false;
  bool underline = false;
};

Style style_of(uint8_t attr, bool colour) {
  Style s;
  s.blink = (attr & 0x80) != 0;
  uint8_t base = attr & 0x7F;
  if (!colour) {
    s.reverse = (base & 0x70) != 0;
    s.bold = (base & 0x08) != 0;
    s.underline = !s.reverse && (base & 0x07) == 0x01;
    return s;
  }
  // 07h and 70h follow the user's own colour scheme.
  if (base == 0x07) return s;
  if (base == 0x70) {
    s.reverse = true;
    return s;
  }
  int fg = base & 0x0F;
  s.fg = fg < 8 ? 30 + PC_TO_ANSI[fg] : 90 + PC_TO_ANSI[fg & 7];
  s.bg = 40 + PC_TO_ANSI[(base >> 4) & 7];
  return s;
}

struct SgrBuilder {
  char* out;
  int length = 2;
  bool first = true;
  explicit SgrBuilder(char* o) : out(o) {
    out[0] = '\x1b';
    out[1] = '[';
  }
  void param(int v) {
    if (!first) out[length++] = ';';
    first = false;
    length += put_decimal(out + length, v);
  }
  int finish() {
    out[length++] = 'm';
    return length;
  }
};

// Everything that differs from the terminal's defaults, after a reset.
int sgr_full(const Style& b, char* out) {
  SgrBuilder sgr(out);
  bool plain = b.fg == 0 && b.bg == 0 && !b.reverse && !b.blink && !b.bold && !b.underline;
  if (plain) return sgr.finish();  // ESC [ m
  sgr.param(0);
  if (b.bold) sgr.param(1);
  if (b.underline) sgr.param(4);
  if (b.blink) sgr.param(5);
  if (b.reverse) sgr.param(7);
  if (b.fg) sgr.param(b.fg);
  if (b.bg) sgr.param(b.bg);
  return sgr.finish();
}

// Only what changes.
int sgr_change(const Style& a, const Style& b, char* out) {
  SgrBuilder sgr(out);
  if (a.bold != b.bold) sgr.param(b.bold ? 1 : 22);
  if (a.underline != b.underline) sgr.param(b.underline ? 4 : 24);
  if (a.blink != b.blink) sgr.param(b.blink ? 5 : 25);
  if (a.reverse != b.reverse) sgr.param(b.reverse ? 7 : 27);
  if (a.fg != b.fg) sgr.param(b.fg ? b.fg : 39);
  if (a.bg != b.bg) sgr.param(b.bg ? b.bg : 49);
  if (sgr.first) return 0;
  return sgr.finish();
}

// ESC [ n final, with n left out when it is 1.
int csi_count(char* out, int n, char final) {
  int len = 0;
  out[len++] = '\x1b';
  out[len++] = '[';
  if (n != 1) len += put_decimal(out + len, n);
  out[len++] = final;
  return len;
}

int csi_cup(char* out, int row, int col) {
  int len = 0;
  out[len++] = '\x1b';
  out[len++] = '[';
  if (row > 0 || col > 0) len += put_decimal(out + len, row + 1);
  if (col > 0) {
    out[len++] = ';';
    len += put_decimal(out + len, col + 1);
  }
  out[len++] = 'H';
  return len;
}

struct Cursor {
  int row = -1;
  int col = -1;
  int pen = -1;
  int region_bottom = -1;
  int visible = -1;
};

struct Emitter {
  ByteSink* sink;
  const TerminalCaps* caps;
  int rows;
  int columns;
  Cursor at;
  int final_row = -1;  // where the cursor goes once all is drawn
  int final_col = -1;

  void put(const char* bytes, size_t n) { sink_put(*sink, bytes, n); }
  void put(const char* text) { sink_put(*sink, text); }
};

// Bytes an emission would cost, without sending anything.
template <typename F>
size_t cost_of(const Emitter& e, F&& emit) {
  ByteSink counter;
  Emitter copy = e;
  copy.sink = &counter;
  emit(copy);
  return counter.total;
}

void move_to(Emitter& e, int row, int col, const uint16_t* row_shown, int next_attr = -1);

// Bytes of a way of drawing a row, with the cursor's final move when it
// ends on this row, so that ways leaving it in different places compare fairly.
template <typename F>
size_t row_cost(const Emitter& e, int row, const uint16_t* next, F&& emit) {
  return cost_of(e, [&](Emitter& x) {
    emit(x);
    if (x.final_row == row) move_to(x, row, x.final_col, next, -1);
  });
}

void set_pen(Emitter& e, uint8_t attr) {
  if (e.at.pen == attr) return;
  char full[40];
  char change[40];
  Style b = style_of(attr, e.caps->colour);
  int full_len = sgr_full(b, full);
  int change_len = 0;
  if (e.at.pen >= 0) change_len = sgr_change(style_of(static_cast<uint8_t>(e.at.pen), e.caps->colour), b, change);
  if (e.at.pen >= 0 && change_len < full_len)
    e.put(change, static_cast<size_t>(change_len));
  else
    e.put(full, static_cast<size_t>(full_len));
  e.at.pen = attr;
}

void put_cell(Emitter& e, uint16_t key) {
  set_pen(e, static_cast<uint8_t>(key >> 8));
  const GlyphTable& g = glyphs();
  uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  e.put(g.bytes[ch], g.length[ch]);
  if (e.at.col < e.columns) ++e.at.col;  // at the right edge a wrap is pending
}

// Rows 0..region_bottom and the rows below it are separate bands: relative
// vertical motion stops at the margin, so it is used only within a band.
int band(const Cursor& at, int row) { return row > at.region_bottom ? 1 : 0; }

struct Motion {
  char bytes[48];
  int length = 0;
  int gap_from = -1;  // then rewrite the cells gap_from..gap_to-1
  int gap_to = -1;
  int cost = 0;
};

// Moves the cursor the cheapest way. row_shown, when given, holds cells
// of the target row that the terminal already shows, so that skipping
// over a few of them can be done by writing them again: in the pen in
// force, or in the attribute of the cell about to be written (next_attr),
// which needs that pen anyway.
void move_to(Emitter& e, int row, int col, const uint16_t* row_shown, int next_attr) {
  Cursor& at = e.at;
  if (at.row == row && at.col == col) return;
  const GlyphTable& g = glyphs();

  Motion best;
  best.length = csi_cup(best.bytes, row, col);
  best.cost = best.length;
  auto consider = [&](const char* a, int a_len, const char* b, int b_len, int gap_from, int gap_to) {
    int cost = a_len + b_len;
    if (gap_from >= 0)
      for (int j = gap_from; j < gap_to; ++j) cost += g.length[row_shown[j] & 0xFF];
    if (cost >= best.cost) return;
    best.cost = cost;
    std::memcpy(best.bytes, a, static_cast<size_t>(a_len));
    std::memcpy(best.bytes + a_len, b, static_cast<size_t>(b_len));
    best.length = a_len + b_len;
    best.gap_from = gap_from;
    best.gap_to = gap_to;
  };

  if (at.row >= 0 && at.col >= 0 && at.region_bottom >= 0) {
    int r0 = at.row;
    int c0 = at.col;
    char pre[2];
    int pre_len = 0;
    char h[16];
    if (c0 >= e.columns) {
      // A wrap is pending: only CR and absolute column motion are exact.
      if (r0 == row) consider(h, csi_count(h, col + 1, 'G'), "", 0, -1, -1);
      // The next character itself wraps to the next row's start, unless the
      // wrap would scroll (at the region's bottom or the screen's last row).
      bool wrap_stays = r0 < at.region_bottom || (r0 > at.region_bottom && r0 < e.rows - 1);
      if (next_attr >= 0 && row == r0 + 1 && wrap_stays) {
        if (col == 0) {
          consider("", 0, "", 0, -1, -1);
        } else if (row_shown && col <= MAX_GAP_REWRITE) {
          int gap_attr = row_shown[0] >> 8;
          bool one_attr = gap_attr == at.pen || gap_attr == next_attr;
          for (int j = 0; j < col; ++j) one_attr = one_attr && (row_shown[j] >> 8) == gap_attr;
          if (one_attr) consider("", 0, "", 0, 0, col);
        }
      }
      pre[pre_len++] = '\r';
      c0 = 0;
    }
    // Vertical choices, each followed by every horizontal choice.
    char v[4][16];
    int v_len[4];
    int v_count = 0;
    if (r0 == row) {
      v_len[v_count++] = 0;
    } else {
      v_len[v_count] = csi_count(v[v_count], row + 1, 'd');
      ++v_count;
      if (band(at, r0) == band(at, row)) {
        int n = row > r0 ? row - r0 : r0 - row;
        v_len[v_count] = csi_count(v[v_count], n, row > r0 ? 'B' : 'A');
        ++v_count;
        if (row > r0 && n <= 4) {
          for (int i = 0; i < n; ++i) v[v_count][i] = '\n';
          v_len[v_count++] = n;
        }
      }
    }
    for (int vi = 0; vi < v_count; ++vi) {
      char a[24];
      std::memcpy(a, pre, static_cast<size_t>(pre_len));
      std::memcpy(a + pre_len, v[vi], static_cast<size_t>(v_len[vi]));
      int a_len = pre_len + v_len[vi];
      if (col == c0) {
        consider(a, a_len, "", 0, -1, -1);
        continue;
      }
      consider(a, a_len, h, csi_count(h, col + 1, 'G'), -1, -1);
      if (col == 0) consider(a, a_len, "\r", 1, -1, -1);
      if (col < c0) {
        int n = c0 - col;
        consider(a, a_len, h, csi_count(h, n, 'D'), -1, -1);
        if (n <= 4) consider(a, a_len, "\b\b\b\b", n, -1, -1);
      } else {
        consider(a, a_len, h, csi_count(h, col - c0, 'C'), -1, -1);
        if (row_shown && col - c0 <= MAX_GAP_REWRITE) {
          int gap_attr = row_shown[c0] >> 8;
          bool one_attr = gap_attr == at.pen || gap_attr == next_attr;
          for (int j = c0; j < col; ++j) one_attr = one_attr && (row_shown[j] >> 8) == gap_attr;
          if (one_attr) consider(a, a_len, "", 0, c0, col);
        }
      }
    }
  }

  e.put(best.bytes, static_cast<size_t>(best.length));
  at.row = row;
  at.col = col;
  if (best.gap_from >= 0) {
    at.col = best.gap_from;
    for (int j = best.gap_from; j < best.gap_to; ++j) put_cell(e, row_shown[j]);
  }
}

// Writes every cell of the row from col on that the terminal does not
// already show.
void write_rest(Emitter& e, int row, int col, const int32_t* old, const uint16_t* next) {
  for (int c = col; c < e.columns; ++c) {
    if (old[c] == next[c]) continue;
    move_to(e, row, c, next, next[c] >> 8);
    put_cell(e, next[c]);
  }
}

void erase_rest(Emitter& e, int row, int col, const uint16_t* next) {
  move_to(e, row, col, next);
  set_pen(e, DEFAULT_ATTR);  // erased cells take the pen's background on some terminals
  e.put("\x1b[K");
}

// Plain difference of one row: changed cells, and the blank end of the
// row by erase-to-end-of-line where that is cheaper.
void emit_in_order(Emitter& e, int row, const int32_t* old, const uint16_t* next, int from_col) {
  int tail = e.columns;
  while (tail > 0 && next[tail - 1] == BLANK) --tail;
  for (int c = from_col; c < e.columns; ++c) {
    if (old[c] == next[c]) continue;
    if (c >= tail) {
      size_t erase = cost_of(e, [&](Emitter& x) { erase_rest(x, row, c, next); });
      size_t write = cost_of(e, [&](Emitter& x) { write_rest(x, row, c, old, next); });
      if (erase <= write)
        erase_rest(e, row, c, next);
      else
        write_rest(e, row, c, old, next);
      return;
    }
    move_to(e, row, c, next, next[c] >> 8);
    put_cell(e, next[c]);
  }
}

// The cells, left to right; or first those in the pen in force and then
// the rest, where that saves attribute changes (the continuation mark at
// the right edge, say, after a character typed into a long line).
void emit_direct(Emitter& e, int row, const int32_t* old, const uint16_t* next, int from_col) {
  int tail = e.columns;
  while (tail > 0 && next[tail - 1] == BLANK) --tail;
  int pen = e.at.pen;
  bool other_before = false;
  bool worth_trying = false;
  for (int c = from_col; c < tail; ++c) {
    if (old[c] == next[c]) continue;
    if ((next[c] >> 8) != pen)
      other_before = true;
    else if (other_before)
      worth_trying = true;
  }
  auto pen_first = [&](Emitter& x) {
    int32_t shown[RENDER_MAX_COLUMNS];
    for (int c = 0; c < x.columns; ++c) shown[c] = old[c];
    for (int c = from_col; c < tail; ++c) {
      if (old[c] == next[c] || (next[c] >> 8) != pen) continue;
      move_to(x, row, c, next, pen);
      put_cell(x, next[c]);
      shown[c] = next[c];
    }
    emit_in_order(x, row, shown, next, from_col);
  };
  if (worth_trying &&
      row_cost(e, row, next, pen_first) <
          row_cost(e, row, next, [&](Emitter& x) { emit_in_order(x, row, old, next, from_col); }))
    pen_first(e);
  else
    emit_in_order(e, row, old, next, from_col);
}

void emit_insert(Emitter& e, int row, const int32_t* old, const uint16_t* next, int at, int count) {
  int32_t shifted[RENDER_MAX_COLUMNS];
  for (int j = 0; j < e.columns; ++j)
    shifted[j] = j < at ? old[j] : j < at + count ? UNKNOWN : old[j - count];
  move_to(e, row, at, next);
  char seq[16];
  e.put(seq, static_cast<size_t>(csi_count(seq, count, '@')));
  emit_direct(e, row, shifted, next, at);
}

void emit_delete(Emitter& e, int row, const int32_t* old, const uint16_t* next, int at, int count) {
  move_to(e, row, at, next);
  // Cells pulled in at the right are blanks of the pen's background.
  int32_t fill = e.at.pen == DEFAULT_ATTR ? BLANK : UNKNOWN;
  int32_t shifted[RENDER_MAX_COLUMNS];
  for (int j = 0; j < e.columns; ++j)
    shifted[j] = j < at ? old[j] : j + count < e.columns ? old[j + count] : fill;
  char seq[16];
  e.put(seq, static_cast<size_t>(csi_count(seq, count, 'P')));
  emit_direct(e, row, shifted, next, at);
}

// One row: the plain difference, or characters inserted or deleted in
// the terminal (a typed character shifts the rest of its line) when
// that costs fewer bytes.
void emit_row(Emitter& e, int row, const int32_t* old, bool known, const uint16_t* next) {
  int cols = e.columns;
  int first = 0;
  while (first < cols && old[first] == next[first]) ++first;
  if (first == cols) return;
  size_t best = row_cost(e, row, next, [&](Emitter& x) { emit_direct(x, row, old, next, first); });
  int best_kind = 0;  // 0 plain, 1 insert, 2 delete
  int best_count = 0;
  // Some terminals insert and delete characters only inside the scroll
  // region, so rows below it are not shifted.
  if (known && row <= e.at.region_bottom) {
    // Only shifts that line up a few cells are worth costing.
    auto lines_up = [&](int from_next, int from_old) {
      for (int j = 0; j < 3 && from_next + j < cols && from_old + j < cols; ++j)
        if (next[from_next + j] != old[from_old + j]) return false;
      return true;
    };
    for (int k = 1; k <= MAX_SHIFT_TRIED && first + k < cols; ++k) {
      if (lines_up(first + k, first)) {
        size_t c = row_cost(e, row, next, [&](Emitter& x) { emit_insert(x, row, old, next, first, k); });
        if (c < best) best = c, best_kind = 1, best_count = k;
      }
      if (lines_up(first, first + k)) {
        size_t c = row_cost(e, row, next, [&](Emitter& x) { emit_delete(x, row, old, next, first, k); });
        if (c < best) best = c, best_kind = 2, best_count = k;
      }
    }
  }
  if (best_kind == 1)
    emit_insert(e, row, old, next, first, best_count);
  else if (best_kind == 2)
    emit_delete(e, row, old, next, first, best_count);
  else
    emit_direct(e, row, old, next, first);
}

// How an update goes about it: first clear the screen, or first scroll
// rows from_row..window_rows-1 by shift lines (up when positive).
struct Plan {
  bool clear = false;
  int shift = 0;
  int from_row = 0;
};

struct Update {
  const RendererState* state;
  const uint16_t* next;  // the frame's cells as keys
  int window_rows;
  int cursor_row;
  int cursor_col;
  bool bell;
};

// The row as the terminal shows it once the plan's clear or scroll is done.
bool old_row(const Update& u, const Plan& plan, int row, int32_t* out) {
  const RendererState& s = *u.state;
  int source = row;
  if (plan.clear) {
    source = -1;
  } else if (plan.shift != 0 && row < u.window_rows && row >= plan.from_row) {
    source = row + plan.shift;
    if (plan.shift < 0 && row < plan.from_row - plan.shift) source = -1;
    if (source >= u.window_rows) source = -1;
  }
  if (source < 0) {
    for (int c = 0; c < s.columns; ++c) out[c] = BLANK;
    return true;
  }
  if (!s.row_known[source]) {
    for (int c = 0; c < s.columns; ++c) out[c] = UNKNOWN;
    return false;
  }
  const uint16_t* shown = s.shown + source * s.columns;
  for (int c = 0; c < s.columns; ++c) out[c] = shown[c];
  return true;
}

void set_region(Emitter& e, int bottom) {
  char seq[24];
  int len = 0;
  if (bottom == e.rows - 1) {
    len = csi_count(seq, 1, 'r');  // ESC [ r: the whole screen
  } else {
    seq[len++] = '\x1b';
    seq[len++] = '[';
    seq[len++] = '1';
    seq[len++] = ';';
    len += put_decimal(seq + len, bottom + 1);
    seq[len++] = 'r';
  }
  e.put(seq, static_cast<size_t>(len));
  e.at.region_bottom = bottom;
  e.at.row = 0;  // setting the region homes the cursor
  e.at.col = 0;
}

// Terminals keep a copy of every line that a scroll or a line delete
// takes off the screen's top row (xterm when the region starts there or
// the cursor stands there, libvterm likewise; tmux for a scroll), so the
// window is never scrolled up from its first row: find_scroll leaves that
// row out and it is written afresh. Lines coming in at the top feed no
// history, so a scroll down may use the whole window.
void scroll_window(Emitter& e, const Update& u, const Plan& plan) {
  int w = u.window_rows;
  if (e.at.region_bottom != w - 1) set_region(e, w - 1);
  set_pen(e, DEFAULT_ATTR);  // new lines take the pen's background on some terminals
  bool up = plan.shift > 0;
  int n = up ? plan.shift : -plan.shift;
  int keep_col = e.at.col >= 0 && e.at.col < e.columns ? e.at.col : 0;
  char seq[16];
  auto by_lines = [&](Emitter& x) {
    move_to(x, plan.from_row, 0, nullptr);
    x.put(seq, static_cast<size_t>(csi_count(seq, n, up ? 'M' : 'L')));
    x.at.col = 0;
  };
  auto by_sequence = [&](Emitter& x) { x.put(seq, static_cast<size_t>(csi_count(seq, n, 'T'))); };
  auto by_index = [&](Emitter& x) {
    move_to(x, 0, keep_col, nullptr);
    for (int i = 0; i < n; ++i) x.put("\x1bM");
  };
  size_t best = cost_of(e, by_lines);
  int choice = 0;
  if (!up && plan.from_row == 0) {
    if (e.caps->scroll_sequences) {
      size_t c = cost_of(e, by_sequence);
      if (c < best) best = c, choice = 1;
    }
    size_t c = cost_of(e, by_index);
    if (c < best) best = c, choice = 2;
  }
  if (choice == 1)
    by_sequence(e);
  else if (choice == 2)
    by_index(e);
  else
    by_lines(e);
}

void emit_update(Emitter& e, const Update& u, const Plan& plan) {
  if (e.at.region_bottom < 0) set_region(e, e.rows - 1);
  if (plan.clear) {
    set_pen(e, DEFAULT_ATTR);
    move_to(e, 0, 0, nullptr);
    e.put("\x1b[J");
  }
  // The rows above a scroll are not moved by it: they are drawn first,
  // which leaves the cursor just above the scroll's first row.
  int scroll_at = plan.shift != 0 ? plan.from_row : -1;
  int32_t old[RENDER_MAX_COLUMNS];
  for (int r = 0; r < e.rows; ++r) {
    if (r == scroll_at) scroll_window(e, u, plan);
    bool known = old_row(u, plan, r, old);
    emit_row(e, r, old, known, u.next + r * e.columns);
  }
  bool on_screen =
      u.cursor_row >= 0 && u.cursor_row < e.rows && u.cursor_col >= 0 && u.cursor_col < e.columns;
  if (on_screen) {
    move_to(e, u.cursor_row, u.cursor_col, u.next + u.cursor_row * e.columns);
    if (e.at.visible != 1) e.put("\x1b[?25h");
    e.at.visible = 1;
  } else {
    if (e.at.visible != 0) e.put("\x1b[?25l");
    e.at.visible = 0;
  }
  if (u.bell) e.put("\a");
}

uint64_t row_hash(const uint16_t* cells, int n) {
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < n; ++i) {
    h ^= cells[i];
    h *= 1099511628211ull;
  }
  return h;
}

// The scroll of the window that lines up the most text with what is
// already shown, found by comparing row hashes.
Plan find_scroll(const Update& u) {
  const RendererState& s = *u.state;
  int w = u.window_rows;
  int cols = s.columns;
  Plan none;
  if (w < 2) return none;
  uint64_t next_hash[RENDER_MAX_ROWS];
  uint64_t shown_hash[RENDER_MAX_ROWS];
  int weight[RENDER_MAX_ROWS];
  bool same[RENDER_MAX_ROWS];
  int first = -1;
  for (int r = 0; r < w; ++r) {
    next_hash[r] = row_hash(u.next + r * cols, cols);
    shown_hash[r] = row_hash(s.shown + r * cols, cols);
    weight[r] = 1;
    for (int c = 0; c < cols; ++c) weight[r] += u.next[r * cols + c] != BLANK;
    same[r] = s.row_known[r] && next_hash[r] == shown_hash[r];
    if (first < 0 && !same[r]) first = r;
  }
  if (first < 0) return none;
  // Up, the window's first row stays where it is (see scroll_window).
  int first_up = first > 0 ? first : 1;
  Plan best;
  int best_score = 0;
  for (int shift = -(w - 1 - first); shift <= w - 1 - first_up; ++shift) {
    if (shift == 0) continue;
    int from = shift > 0 ? first_up : first;
    int score = 0;
    for (int r = from; r < w; ++r) {
      int source = r + shift;
      if (shift < 0 && r < from - shift) source = -1;
      if (source >= w) source = -1;
      if (source >= 0 && s.row_known[source] && next_hash[r] == shown_hash[source]) score += weight[r];
      if (same[r]) score -= weight[r];
    }
    if (score > best_score) {
      best_score = score;
      best.shift = shift;
      best.from_row = from;
    }
  }
  return best;
}

}  // namespace

void sink_put(ByteSink& sink, const char* bytes, size_t length) {
  sink.total += length;
  if (!sink.data) return;
  while (length > 0) {
    if (sink.length == sink.capacity) {
      if (!sink.spill) return;
      sink.spill(sink.context, sink.data, sink.length);
      sink.length = 0;
    }
    size_t room = sink.capacity - sink.length;
    size_t n = length < room ? length : room;
    std::memcpy(sink.data + sink.length, bytes, n);
    sink.length += n;
    bytes += n;
    length -= n;
  }
}

void sink_put(ByteSink& sink, const char* text) { sink_put(sink, text, std::strlen(text)); }

void renderer_reset(RendererState& state, int rows, int columns) {
  state.rows = rows < 0 ? 0 : rows > RENDER_MAX_ROWS ? RENDER_MAX_ROWS : rows;
  state.columns = columns < 0 ? 0 : columns > RENDER_MAX_COLUMNS ? RENDER_MAX_COLUMNS : columns;
  for (bool& k : state.row_known) k = false;
  state.cursor_row = -1;
  state.cursor_col = -1;
  state.pen = -1;
  state.region_bottom = -1;
  state.cursor_visible = -1;
}

void renderer_take_over(RendererState& state, int lines_in_use, ByteSink& sink) {
  int rows = state.rows;
  if (rows == 0) return;
  int n = lines_in_use < 0 || lines_in_use > rows ? rows : lines_in_use;
  sink_put(sink, "\x1b[r\x1b[m");
  state.region_bottom = rows - 1;
  state.pen = DEFAULT_ATTR;
  if (n == 0) {
    // Nothing of the user's is on the screen and the cursor is home: the
    // first update only has to clear what may stand below.
    state.cursor_row = 0;
    state.cursor_col = 0;
    return;
  }
  char seq[24];
  sink_put(sink, seq, static_cast<size_t>(csi_cup(seq, rows - 1, 0)));
  // Line feeds at the bottom move the lines into the scrollback.
  for (int i = 0; i < n; ++i) sink_put(sink, "\n", 1);
  for (int r = 0; r < rows; ++r) {
    state.row_known[r] = r >= rows - n;
    if (state.row_known[r])
      for (int c = 0; c < state.columns; ++c) state.shown[r * state.columns + c] = BLANK;
  }
  state.cursor_row = rows - 1;
  state.cursor_col = 0;
}

size_t render_update(RendererState& state, const Frame& frame, const TerminalCaps& caps,
                     ByteSink& sink) {
  int rows = frame.rows < 0 ? 0 : frame.rows > RENDER_MAX_ROWS ? RENDER_MAX_ROWS : frame.rows;
  int cols = frame.columns < 0 ? 0 : frame.columns > RENDER_MAX_COLUMNS ? RENDER_MAX_COLUMNS : frame.columns;
  if (rows != state.rows || cols != state.columns) renderer_reset(state, rows, cols);
  if (rows == 0 || cols == 0) return 0;

  static uint16_t next[RENDER_MAX_ROWS * RENDER_MAX_COLUMNS];
  for (int i = 0; i < rows * cols; ++i)
    next[i] = cell_key(frame.cells[2 * i], frame.cells[2 * i + 1], caps.colour);

  Update u{&state, next, frame.window_rows <= rows ? frame.window_rows : rows, frame.cursor_row,
           frame.cursor_col, frame.bell};
  Emitter e{&sink, &caps, rows, cols, {}};
  e.at = {state.cursor_row, state.cursor_col, state.pen, state.region_bottom, state.cursor_visible};
  if (frame.cursor_row >= 0 && frame.cursor_row < rows && frame.cursor_col >= 0 && frame.cursor_col < cols) {
    e.final_row = frame.cursor_row;
    e.final_col = frame.cursor_col;
  }

  int unknown = 0;
  for (int r = 0; r < rows; ++r) unknown += !state.row_known[r];
  Plan plan;
  plan.clear = unknown > 0 && unknown * 2 >= rows;
  size_t cost = cost_of(e, [&](Emitter& x) { emit_update(x, u, plan); });
  if (!plan.clear) {
    Plan scroll = find_scroll(u);
    if (scroll.shift != 0) {
      size_t c = cost_of(e, [&](Emitter& x) { emit_update(x, u, scroll); });
      if (c < cost) cost = c, plan = scroll;
    }
  }

  size_t before = sink.total;
  bool large = cost > RENDER_LARGE_UPDATE;
  bool synchronized = large && caps.synchronized_output;
  if (synchronized) {
    e.put("\x1b[?2026h");
  } else if (large && e.at.visible == 1) {
    // Without synchronized output the cursor would be seen running about.
    e.put("\x1b[?25l");
    e.at.visible = 0;
  }
  emit_update(e, u, plan);
  if (synchronized) e.put("\x1b[?2026l");

  std::memcpy(state.shown, next, sizeof(uint16_t) * static_cast<size_t>(rows * cols));
  for (int r = 0; r < rows; ++r) state.row_known[r] = true;
  state.cursor_row = e.at.row;
  state.cursor_col = e.at.col;
  state.pen = e.at.pen;
  state.region_bottom = e.at.region_bottom;
  state.cursor_visible = e.at.visible;
  return sink.total - before;
}

void render_leave(RendererState& state, ByteSink& sink) {
  char seq[24];
  if (state.rows > 0 && state.region_bottom != state.rows - 1) {
    sink_put(sink, "\x1b[r");
    state.region_bottom = state.rows - 1;
    if (state.cursor_row >= 0 && state.cursor_col >= 0) {
      int col = state.cursor_col < state.columns ? state.cursor_col : state.columns - 1;
      sink_put(sink, seq, static_cast<size_t>(csi_cup(seq, state.cursor_row, col)));
      state.cursor_col = col;
    } else {
      state.cursor_row = 0;
      state.cursor_col = 0;
    }
  }
  if (state.pen != DEFAULT_ATTR) sink_put(sink, "\x1b[m");
  state.pen = DEFAULT_ATTR;
  if (state.cursor_visible != 1) sink_put(sink, "\x1b[?25h");
  state.cursor_visible = 1;
}
