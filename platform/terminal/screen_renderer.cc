#include "platform/terminal/screen_renderer.h"

#include <bit>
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

  // Most puts are a few bytes into room there is, or only counted.
  void put(const char* bytes, size_t n) {
    ByteSink& s = *sink;
    if (!s.data) {
      s.total += n;
    } else if (s.capacity - s.length >= n) {
      std::memcpy(s.data + s.length, bytes, n);
      s.length += n;
      s.total += n;
    } else {
      sink_put(s, bytes, n);
    }
  }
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
  if (e.at.pen != key >> 8) set_pen(e, static_cast<uint8_t>(key >> 8));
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
  // A step of one or two one-byte cells in the pen: writing them again
  // is cheaper than any motion (three bytes at least).
  if (at.row == row && row_shown && at.region_bottom >= 0 && at.col < col && col - at.col <= 2) {
    bool rewrite = true;
    for (int j = at.col; j < col; ++j)
      rewrite = rewrite && (row_shown[j] >> 8) == at.pen && g.length[row_shown[j] & 0xFF] == 1;
    if (rewrite) {
      for (int j = at.col; j < col; ++j) put_cell(e, row_shown[j]);
      return;
    }
  }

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
    if (e.at.row != row || e.at.col != c) move_to(e, row, c, next, next[c] >> 8);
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
      // Writing the rest costs its glyphs at least: only when that is
      // less than the erase is it costed in full.
      size_t erase = cost_of(e, [&](Emitter& x) { erase_rest(x, row, c, next); });
      const GlyphTable& g = glyphs();
      size_t least = 0;
      for (int j = c; j < e.columns && least < erase; ++j)
        if (old[j] != next[j]) least += g.length[next[j] & 0xFF];
      if (erase <= least || erase <= cost_of(e, [&](Emitter& x) { write_rest(x, row, c, old, next); }))
        erase_rest(e, row, c, next);
      else
        write_rest(e, row, c, old, next);
      return;
    }
    if (e.at.row != row || e.at.col != c) move_to(e, row, c, next, next[c] >> 8);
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

// Whether a shift of the row's characters that takes the old cell
// from_old to from_next lines up a few cells there: only such shifts are
// worth costing.
template <typename Cell>
bool shift_lines_up(const Cell* old, const uint16_t* next, int cols, int from_next, int from_old) {
  for (int j = 0; j < 3 && from_next + j < cols && from_old + j < cols; ++j)
    if (next[from_next + j] != old[from_old + j]) return false;
  return true;
}

// `bound` plus the cells first..tail-1 that the shift leaves wrong, each
// a byte at least to put right; counting stops at `limit`.
template <typename Cell>
size_t left_wrong(const Cell* old, const uint16_t* next, int cols, int first, int tail, int from_next,
                  int from_old, size_t bound, size_t limit) {
  for (int j = first; j < tail && bound < limit; ++j) {
    int source = j < from_next ? -1 : j - from_next + from_old;  // -1: a cell inserted
    if (source >= cols)
      bound += next[j] != BLANK;  // pulled in at the right: blank at best
    else
      bound += source < 0 || old[source] != next[j];
  }
  return bound;
}

// A way of drawing a row, drawn for its cost: its bytes (as many as
// fit) and where it leaves the terminal, so that the way chosen is sent
// as drawn rather than drawn again.
struct RowTrial {
  uint8_t bytes[8192];  // far more than a row of the widest screen takes
  ByteSink sink;
  size_t length = 0;  // the row's own bytes, before the cursor's final move
  Cursor at;
};

// The bytes of a way of drawing a row, as row_cost counts them.
template <typename F>
size_t try_row(RowTrial& t, const Emitter& e, int row, const uint16_t* next, F&& emit) {
  t.sink = ByteSink{t.bytes, sizeof t.bytes, 0, 0, nullptr, nullptr};
  Emitter x = e;
  x.sink = &t.sink;
  emit(x);
  t.length = t.sink.total;
  t.at = x.at;
  if (x.final_row == row) move_to(x, row, x.final_col, next, -1);
  return t.sink.total;
}

// One row: the plain difference, or characters inserted or deleted in
// the terminal (a typed character shifts the rest of its line) when
// that costs fewer bytes.
void emit_row(Emitter& e, int row, const int32_t* old, bool known, const uint16_t* next) {
  int cols = e.columns;
  int first = 0;
  while (first < cols && old[first] == next[first]) ++first;
  if (first == cols) return;
  // The plain difference is costed only when a shift is there to beat it.
  size_t best = SIZE_MAX;
  int best_kind = 0;  // 0 plain, 1 insert, 2 delete
  int best_count = 0;
  bool plain_costed = false;
  static RowTrial trials[2];
  RowTrial* best_trial = nullptr;
  RowTrial* trying = &trials[0];
  auto take = [&](size_t c, int kind, int count) {
    if (c >= best) return;
    best = c, best_kind = kind, best_count = count;
    best_trial = trying;
    trying = trying == &trials[0] ? &trials[1] : &trials[0];
  };
  auto plain = [&](Emitter& x) { emit_direct(x, row, old, next, first); };
  auto to_beat = [&]() {
    if (!plain_costed) take(try_row(*trying, e, row, next, plain), 0, 0);
    plain_costed = true;
    return best;
  };
  // After hopeless(), which has the plain difference costed.
  auto consider = [&](auto&& shift, int kind, int count) { take(try_row(*trying, e, row, next, shift), kind, count); };
  // Some terminals insert and delete characters only inside the scroll
  // region, so rows below it are not shifted.
  if (known && row <= e.at.region_bottom) {
    auto lines_up = [&](int from_next, int from_old) { return shift_lines_up(old, next, cols, from_next, from_old); };
    // A shift costs the move to the first cell that differs, its own
    // three bytes at least, and a byte at least for every cell before the
    // row's blank end that it leaves wrong: a shift that cannot beat the
    // best so far is not costed.
    int tail = cols;
    while (tail > first && next[tail - 1] == BLANK) --tail;
    size_t reach = SIZE_MAX;
    auto least = [&]() {
      if (reach == SIZE_MAX) reach = cost_of(e, [&](Emitter& x) { move_to(x, row, first, next); }) + 3;
      return reach;
    };
    auto hopeless = [&](int from_next, int from_old) {
      size_t limit = to_beat();
      return left_wrong(old, next, cols, first, tail, from_next, from_old, least(), limit) >= limit;
    };
    bool inserts = true;
    for (int k = 1; k <= MAX_SHIFT_TRIED && first + k < cols; ++k) {
      // The k cells inserted are written whatever follows: more cannot do better.
      int inserted = k < tail - first ? k : tail - first;
      bool insert = inserts && lines_up(first + k, first);
      if (insert && least() + static_cast<size_t>(inserted) >= to_beat()) insert = inserts = false;
      if (insert && !hopeless(first + k, first))
        consider([&](Emitter& x) { emit_insert(x, row, old, next, first, k); }, 1, k);
      if (lines_up(first, first + k) && !hopeless(first, first + k))
        consider([&](Emitter& x) { emit_delete(x, row, old, next, first, k); }, 2, k);
    }
  }
  if (best_trial && best_trial->length <= sizeof best_trial->bytes) {
    e.put(reinterpret_cast<const char*>(best_trial->bytes), best_trial->length);
    e.at = best_trial->at;
  } else if (best_kind == 1)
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
  const uint16_t* next;       // the frame's cells as keys
  const uint64_t* next_hash;  // the fingerprint of each of its rows
  const uint16_t* weight;     // 1 + the cells of each row that are not blank
  const bool* same;           // row r is what the terminal shows at row r
  int window_rows;
  int cursor_row;
  int cursor_col;
  bool bell;
};

// The shown row the terminal has at `row` once the plan's clear or
// scroll is done; -1 for a blank row.
int source_row(const Update& u, const Plan& plan, int row) {
  if (plan.clear) return -1;
  int source = row;
  if (plan.shift != 0 && row < u.window_rows && row >= plan.from_row) {
    source = row + plan.shift;
    if (plan.shift < 0 && row < plan.from_row - plan.shift) source = -1;
    if (source >= u.window_rows) source = -1;
  }
  return source;
}

// Whether the frame's row is already what the terminal has there: one
// comparison of fingerprints, and the cells only where they agree (two
// rows may share a fingerprint, so the cells decide).
bool row_unchanged(const Update& u, int row, int source) {
  const RendererState& s = *u.state;
  if (source < 0) return u.weight[row] == 1;
  if (source == row) return u.same[row];
  if (!s.row_known[source] || u.next_hash[row] != s.row_hash[source]) return false;
  return std::memcmp(u.next + row * s.columns, s.shown + source * s.columns,
                     sizeof(uint16_t) * static_cast<size_t>(s.columns)) == 0;
}

// The cells the terminal has at a row, from the source row; false when
// they are not known.
bool old_row(const RendererState& s, int source, int32_t* out) {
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

// Emits the update by the plan; stops early, with the rows left undone,
// once more than `limit` bytes are out (the plan has lost to a cheaper one).
void emit_update(Emitter& e, const Update& u, const Plan& plan, size_t limit = SIZE_MAX) {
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
    if (e.sink->total > limit) return;
    int source = source_row(u, plan, r);
    if (row_unchanged(u, r, source)) continue;
    bool known = old_row(*u.state, source, old);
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

// A fingerprint of a row's cells, four cells at a time.
uint64_t row_fingerprint(const uint16_t* cells, int n) {
  constexpr uint64_t MIX = UINT64_C(0xff51afd7ed558ccd);
  uint64_t h = UINT64_C(0x9e3779b97f4a7c15) ^ static_cast<uint64_t>(n);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t word;
    std::memcpy(&word, cells + i, sizeof word);
    h = (h ^ word) * MIX;
    h ^= h >> 32;
  }
  for (; i < n; ++i) {
    h = (h ^ cells[i]) * MIX;
    h ^= h >> 32;
  }
  return h;
}

constexpr int MATCHES_PER_ROW = 16;   // shown rows a new row is tried against
constexpr int SHIFTS_SCORED = 4;      // the most promising scrolls, scored in full
constexpr int FINGERPRINT_SLOTS = 512;  // a power of two above RENDER_MAX_ROWS

// What a scroll by `shift` from row `from` gains: the weight of the rows
// it lines up with what is shown, less that of the rows already in place.
int scroll_score(const Update& u, int shift, int from) {
  const RendererState& s = *u.state;
  int w = u.window_rows;
  int score = 0;
  for (int r = from; r < w; ++r) {
    int source = r + shift;
    if (shift < 0 && r < from - shift) source = -1;
    if (source >= w) source = -1;
    if (source >= 0 && s.row_known[source] && u.next_hash[r] == s.row_hash[source]) score += u.weight[r];
    if (u.same[r]) score -= u.weight[r];
  }
  return score;
}

// The scroll of the window that lines up the most text with what is
// already shown. Each new row is looked up among the shown rows by its
// fingerprint, which votes for the scrolls that would bring a copy of it
// into place; only the few scrolls with the most votes are scored.
Plan find_scroll(const Update& u) {
  const RendererState& s = *u.state;
  int w = u.window_rows;
  Plan none;
  if (w < 2) return none;
  int first = 0;
  while (first < w && u.same[first]) ++first;
  if (first == w) return none;
  // Up, the window's first row stays where it is (see scroll_window).
  int first_up = first > 0 ? first : 1;

  int16_t head[FINGERPRINT_SLOTS];
  int16_t chain[RENDER_MAX_ROWS];
  for (int16_t& h : head) h = -1;
  for (int r = w - 1; r >= 0; --r) {
    if (!s.row_known[r]) continue;
    int slot = static_cast<int>(s.row_hash[r] & static_cast<uint64_t>(FINGERPRINT_SLOTS - 1));
    chain[r] = head[slot];
    head[slot] = static_cast<int16_t>(r);
  }
  int votes[2 * RENDER_MAX_ROWS];  // by shift + w
  for (int i = 0; i < 2 * w; ++i) votes[i] = 0;
  for (int r = first; r < w; ++r) {
    if (u.same[r]) continue;
    int tried = 0;
    for (int src = head[u.next_hash[r] & static_cast<uint64_t>(FINGERPRINT_SLOTS - 1)]; src >= 0 && tried < MATCHES_PER_ROW;
         src = chain[src]) {
      if (s.row_hash[src] != u.next_hash[r]) continue;
      ++tried;
      int shift = src - r;
      bool fits = shift > 0 ? r >= first_up : shift < 0 && src >= first;
      if (fits) votes[shift + w] += u.weight[r];
    }
  }
  // The best few by votes, in the order of their shifts.
  int chosen[SHIFTS_SCORED];
  int count = 0;
  for (int i = 0; i < 2 * w; ++i) {
    if (votes[i] == 0) continue;
    if (count < SHIFTS_SCORED) {
      chosen[count++] = i;
      continue;
    }
    int weakest = 0;
    for (int k = 1; k < count; ++k)
      if (votes[chosen[k]] < votes[chosen[weakest]]) weakest = k;
    if (votes[i] <= votes[chosen[weakest]]) continue;
    for (int k = weakest; k + 1 < count; ++k) chosen[k] = chosen[k + 1];
    chosen[count - 1] = i;
  }
  Plan best;
  int best_score = 0;
  for (int k = 0; k < count; ++k) {
    int shift = chosen[k] - w;
    int from = shift > 0 ? first_up : first;
    int score = scroll_score(u, shift, from);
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
    if (!state.row_known[r]) continue;
    for (int c = 0; c < state.columns; ++c) {
      state.shown[r * state.columns + c] = BLANK;
      state.next[r * state.columns + c] = BLANK;
    }
    state.row_hash[r] = row_fingerprint(state.shown + r * state.columns, state.columns);
    state.row_weight[r] = 1;
  }
  state.cursor_row = rows - 1;
  state.cursor_col = 0;
}

namespace {

// Takes the frame's cells as keys into state.next, with each row's
// fingerprint and weight, and whether it is what the terminal shows
// there. Rows whose bytes are those shown are taken as they are: where
// a key is the cell's two bytes (little-endian), equal bytes mean equal
// keys (a NUL or a colour a monochrome terminal cannot show never equals
// a shown key made in the same colour mode), and state.next already
// holds them.
void take_frame(RendererState& state, const Frame& frame, const TerminalCaps& caps, uint64_t* hash,
                uint16_t* weight, bool* same) {
  constexpr bool KEY_IS_CELL = std::endian::native == std::endian::little;
  bool as_bytes = KEY_IS_CELL && state.colour == static_cast<int>(caps.colour);
  int cols = state.columns;
  size_t row_bytes = sizeof(uint16_t) * static_cast<size_t>(cols);
  for (int r = 0; r < state.rows; ++r) {
    const uint8_t* cells = frame.cells + 2 * r * cols;
    const uint16_t* shown = state.shown + r * cols;
    bool known = state.row_known[r];
    if (as_bytes && known && std::memcmp(cells, shown, row_bytes) == 0) {
      hash[r] = state.row_hash[r];
      weight[r] = state.row_weight[r];
      same[r] = true;
      continue;
    }
    uint16_t* next = state.next + r * cols;
    int w = 1;
    for (int c = 0; c < cols; ++c) {
      next[c] = cell_key(cells[2 * c], cells[2 * c + 1], caps.colour);
      w += next[c] != BLANK;
    }
    weight[r] = static_cast<uint16_t>(w);
    hash[r] = row_fingerprint(next, cols);
    same[r] = known && hash[r] == state.row_hash[r] && std::memcmp(next, shown, row_bytes) == 0;
  }
}

// The fewest bytes any way of drawing a row over the one shown there can
// cost: a byte for each cell before its blank end that is left wrong,
// plainly or after a shift of characters (and three for the shift, of
// those that emit_row tries), and one for a wrong blank end.
size_t least_row_cost(const uint16_t* old, const uint16_t* next, int cols) {
  int first = 0;
  while (first < cols && old[first] == next[first]) ++first;
  if (first == cols) return 0;
  int tail = cols;
  while (tail > first && next[tail - 1] == BLANK) --tail;
  auto wrong = [&](int from_next, int from_old, size_t bound, size_t limit) {
    return left_wrong(old, next, cols, first, tail, from_next, from_old, bound, limit);
  };
  size_t best = wrong(first, first, 0, SIZE_MAX);
  for (int j = tail; j < cols; ++j)
    if (old[j] != next[j]) {
      ++best;
      break;
    }
  auto lines_up = [&](int from_next, int from_old) { return shift_lines_up(old, next, cols, from_next, from_old); };
  for (int k = 1; k <= MAX_SHIFT_TRIED && first + k < cols && best > 3; ++k) {
    if (lines_up(first + k, first)) best = wrong(first + k, first, 3, best);
    if (lines_up(first, first + k)) best = wrong(first, first + k, 3, best);
  }
  return best;
}

// Whether the update without a scroll costs more than `bytes` whatever
// it does: the sum of its rows' least costs says so without drawing them.
bool plain_costs_more(const Update& u, size_t bytes) {
  const RendererState& s = *u.state;
  size_t least = 0;
  for (int r = 0; r < s.rows && least <= bytes; ++r) {
    if (u.same[r]) continue;
    least += s.row_known[r] ? least_row_cost(s.shown + r * s.columns, u.next + r * s.columns, s.columns) : 1;
  }
  return least > bytes;
}

// An update tried out by a plan: its bytes (as many as fit) and where it
// leaves the terminal.
struct Trial {
  uint8_t bytes[1 << 16];  // a full repaint of the largest screen fits
  ByteSink sink;
  Cursor at;
};

void try_plan(Trial& t, const Emitter& e, const Update& u, const Plan& plan, size_t limit) {
  t.sink = ByteSink{t.bytes, sizeof t.bytes, 0, 0, nullptr, nullptr};
  Emitter x = e;
  x.sink = &t.sink;
  emit_update(x, u, plan, limit);
  t.at = x.at;
}

}  // namespace

size_t render_update(RendererState& state, const Frame& frame, const TerminalCaps& caps,
                     ByteSink& sink) {
  int rows = frame.rows < 0 ? 0 : frame.rows > RENDER_MAX_ROWS ? RENDER_MAX_ROWS : frame.rows;
  int cols = frame.columns < 0 ? 0 : frame.columns > RENDER_MAX_COLUMNS ? RENDER_MAX_COLUMNS : frame.columns;
  if (rows != state.rows || cols != state.columns) renderer_reset(state, rows, cols);
  if (rows == 0 || cols == 0) return 0;

  uint64_t hash[RENDER_MAX_ROWS];
  uint16_t weight[RENDER_MAX_ROWS];
  bool same[RENDER_MAX_ROWS];
  take_frame(state, frame, caps, hash, weight, same);

  Update u{&state, state.next, hash, weight, same, frame.window_rows <= rows ? frame.window_rows : rows,
           frame.cursor_row, frame.cursor_col, frame.bell};
  Emitter e{&sink, &caps, rows, cols, {}};
  e.at = {state.cursor_row, state.cursor_col, state.pen, state.region_bottom, state.cursor_visible};
  if (frame.cursor_row >= 0 && frame.cursor_row < rows && frame.cursor_col >= 0 && frame.cursor_col < cols) {
    e.final_row = frame.cursor_row;
    e.final_col = frame.cursor_col;
  }

  int unknown = 0;
  for (int r = 0; r < rows; ++r) unknown += !state.row_known[r];
  // The plain update and the best scroll are tried; the plain one is cut
  // short once it costs more than the scroll. A small update is then sent
  // as it was tried.
  static Trial trials[2];
  Plan plan;
  plan.clear = unknown > 0 && unknown * 2 >= rows;
  Plan scroll = plan.clear ? Plan{} : find_scroll(u);
  Trial* chosen = &trials[0];
  if (scroll.shift != 0) {
    try_plan(trials[1], e, u, scroll, SIZE_MAX);
    size_t by_scroll = trials[1].sink.total;
    bool scroll_wins = plain_costs_more(u, by_scroll);
    if (!scroll_wins) {
      try_plan(trials[0], e, u, plan, by_scroll);
      scroll_wins = by_scroll < trials[0].sink.total;
    }
    if (scroll_wins) plan = scroll, chosen = &trials[1];
  } else {
    try_plan(trials[0], e, u, plan, SIZE_MAX);
  }

  size_t before = sink.total;
  size_t cost = chosen->sink.total;
  bool large = cost > RENDER_LARGE_UPDATE;
  bool synchronized = large && caps.synchronized_output;
  // Without synchronized output the cursor would be seen running about.
  bool hide = large && !synchronized && e.at.visible == 1;
  // Hidden for the update, the cursor is shown again at its end (before
  // any bell); an update that ends with it hidden, or with a bell, is
  // drawn afresh instead.
  bool as_tried = cost <= sizeof chosen->bytes && !(hide && (chosen->at.visible == 0 || frame.bell));
  if (synchronized) e.put("\x1b[?2026h");
  if (hide) {
    e.put("\x1b[?25l");
    e.at.visible = 0;
  }
  if (as_tried) {
    e.put(reinterpret_cast<const char*>(chosen->bytes), cost);
    e.at = chosen->at;
    if (hide) e.put("\x1b[?25h");
  } else {
    emit_update(e, u, plan);
  }
  if (synchronized) e.put("\x1b[?2026l");

  size_t row_bytes = sizeof(uint16_t) * static_cast<size_t>(cols);
  for (int r = 0; r < rows; ++r) {
    if (!same[r]) std::memcpy(state.shown + r * cols, state.next + r * cols, row_bytes);
    state.row_hash[r] = hash[r];
    state.row_weight[r] = weight[r];
    state.row_known[r] = true;
  }
  state.colour = caps.colour;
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
