// Random frames through the renderer, its bytes fed to a terminal
// emulator (libvterm) that stands for the user's terminal. The input
// picks the screen's size and the terminal's capabilities, then edits
// the cells (runs, scrolls of part of the window, inserted and deleted
// characters), moves the cursor, changes the window, renders, and makes
// parts of what the renderer knows unknown while the terminal is
// scribbled on, as a shell or another program would. Checked after every
// update: the terminal shows exactly the frame (cells, attributes,
// cursor and its visibility), the byte count returned is the bytes sent,
// nothing went into the scrollback, and the bell rang once for each
// frame that asked for it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/screen_renderer.h"
#include "tests/terminal/emulator.h"

namespace {

constexpr int MAX_ROWS = 40;
constexpr int MAX_COLUMNS = 100;
constexpr int MAX_STEPS = 64;

void check(bool ok, const std::string& why, const std::string& bytes) {
  if (ok) return;
  fprintf(stderr, "%s\nlast update (%zu bytes):", why.c_str(), bytes.size());
  for (unsigned char b : bytes) fprintf(stderr, b >= 0x20 && b < 0x7F ? "%c" : "\\x%02x", b);
  fprintf(stderr, "\n");
  abort();
}

// The fuzz input, read a byte at a time; zeros once it runs out.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t next() { return at < size ? data[at++] : 0; }
  int below(int n) { return n > 0 ? next() % n : 0; }
};

struct World {
  int rows;
  int columns;
  TerminalCaps caps;
  Emulator emu;
  std::vector<uint8_t> cells;
  Frame frame;
  int bells = 0;
  std::string bytes;  // of the last update

  World(int r, int c) : rows(r), columns(c), emu(r, c), cells(static_cast<size_t>(2 * r * c)) {
    for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
    frame.cells = cells.data();
    frame.rows = r;
    frame.columns = c;
  }
  uint8_t* cell(int r, int c) { return &cells[static_cast<size_t>(2 * (r * columns + c))]; }
};

RendererState state;

void collect(void* context, const uint8_t* bytes, size_t length) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), length);
}

void render(World& w, bool bell) {
  w.bytes.clear();
  uint8_t buffer[512];
  ByteSink sink{buffer, sizeof buffer, 0, 0, collect, &w.bytes};
  w.frame.bell = bell;
  w.bells += bell;
  size_t sent = render_update(state, w.frame, w.caps, sink);
  collect(&w.bytes, buffer, sink.length);
  check(sent == w.bytes.size(), "byte count " + std::to_string(sent), w.bytes);
  w.emu.feed(w.bytes);
  check(w.emu.lines_pushed == 0, "a line went into the scrollback", w.bytes);
  check(w.emu.bells == w.bells, "bells " + std::to_string(w.emu.bells), w.bytes);
  std::string difference = screen_difference(w.emu, w.cells.data(), w.rows, w.columns, w.frame.cursor_row,
                                             w.frame.cursor_col, w.caps.colour);
  check(difference.empty(), difference, w.bytes);
}

// A run of cells in one row: each its own, or all one.
void set_run(World& w, Reader& in, bool each) {
  int r = in.below(w.rows), c = in.below(w.columns);
  int n = 1 + in.below(w.columns - c);
  uint8_t ch = in.next(), attr = in.next();
  for (int i = 0; i < n; ++i) {
    uint8_t* cell = w.cell(r, c + i);
    cell[0] = each ? in.next() : ch;
    cell[1] = each ? in.next() : attr;
  }
}

// Rows from..window-1 move up or down by n; the rows left over get a
// fresh line of one character.
void scroll(World& w, Reader& in) {
  int window = w.frame.window_rows;
  if (window <= 0) return;
  int from = in.below(window);
  int n = 1 + in.below(window - from);
  bool up = in.next() & 1;
  uint8_t ch = in.next(), attr = in.next();
  size_t row_bytes = static_cast<size_t>(2 * w.columns);
  std::vector<uint8_t> old = w.cells;
  for (int r = from; r < window; ++r) {
    int source = up ? r + n : r - n;
    if (source >= from && source < window) {
      memcpy(w.cell(r, 0), &old[static_cast<size_t>(source) * row_bytes], row_bytes);
    } else {
      for (int c = 0; c < w.columns; ++c) w.cell(r, c)[0] = ch, w.cell(r, c)[1] = attr;
    }
  }
}

// Characters inserted at a column (the rest of the row moves right) or
// deleted there (it moves left, blanks come in at the end).
void insert_or_delete(World& w, Reader& in) {
  int r = in.below(w.rows), at = in.below(w.columns);
  int n = 1 + in.below(w.columns - at);
  bool insert = in.next() & 1;
  uint8_t* row = w.cell(r, 0);
  size_t width = static_cast<size_t>(w.columns);
  std::vector<uint8_t> old(row, row + 2 * width);
  for (int c = at; c < w.columns; ++c) {
    int source = insert ? c - n : c + n;
    bool moved = insert ? source >= at : source < w.columns;
    row[2 * c] = moved ? old[static_cast<size_t>(2 * source)] : (insert ? 'X' : ' ');
    row[2 * c + 1] = moved ? old[static_cast<size_t>(2 * source + 1)] : 0x07;
  }
}

std::string csi(int a, char final) { return "\x1b[" + std::to_string(a) + final; }
std::string csi(int a, int b, char final) {
  return "\x1b[" + std::to_string(a) + ";" + std::to_string(b) + final;
}

// Some attribute the terminal may be left in.
std::string random_sgr(Reader& in) {
  static const int PARAMETERS[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  22,  24,  25,  27,
                                   31, 32, 37, 39, 41, 44, 47, 49, 90, 97, 100, 107};
  std::string s;
  int n = 1 + in.below(3);
  for (int i = 0; i < n; ++i)
    s += csi(PARAMETERS[in.below(static_cast<int>(sizeof PARAMETERS / sizeof PARAMETERS[0]))], 'm');
  return s;
}

// Another program writes to the terminal; each part of what the renderer
// knows that the writing changes becomes unknown.
void forget(World& w, Reader& in) {
  uint8_t what = in.next();
  if (what & 1 && w.rows > 1) {  // a scroll region (and the cursor, which it homes)
    int top = in.below(w.rows - 1);
    int bottom = top + 1 + in.below(w.rows - top - 1);
    w.emu.feed(csi(top + 1, bottom + 1, 'r'));
    state.region_bottom = -1;
    state.cursor_row = state.cursor_col = -1;
  }
  if (what & 2) {  // rows written over (never reaching the last column, so nothing scrolls)
    int n = 1 + in.below(4);
    for (int i = 0; i < n; ++i) {
      int r = in.below(w.rows), c = in.below(w.columns);
      std::string s = csi(r + 1, c + 1, 'H') + random_sgr(in);
      int length = in.below(w.columns - c);
      for (int k = 0; k < length; ++k) s += static_cast<char>('a' + in.below(26));
      if (in.next() & 1) s += "\x1b[K";
      w.emu.feed(s);
      state.row_known[r] = false;
    }
    state.pen = -1;
    state.cursor_row = state.cursor_col = -1;
  }
  if (what & 4) {  // the attributes
    w.emu.feed(random_sgr(in));
    state.pen = -1;
  }
  if (what & 8) {  // the cursor
    w.emu.feed(csi(in.below(w.rows) + 1, in.below(w.columns) + 1, 'H'));
    state.cursor_row = state.cursor_col = -1;
  }
  if (what & 16) {  // its visibility
    w.emu.feed(in.next() & 1 ? "\x1b[?25h" : "\x1b[?25l");
    state.cursor_visible = -1;
  }
  if (what & 32) renderer_reset(state, w.rows, w.columns);  // all of it
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  int rows = 1 + in.below(MAX_ROWS);
  // Two columns at least: in a one-column libvterm a CR, which moves
  // nowhere there, leaves a pending wrap in force, unlike the terminals.
  int columns = 2 + in.below(MAX_COLUMNS - 1);
  World w(rows, columns);
  uint8_t caps = in.next();
  w.caps.colour = !(caps & 1);
  w.caps.synchronized_output = caps & 2;
  w.caps.scroll_sequences = !(caps & 4);
  w.frame.window_rows = in.below(rows + 1);
  renderer_reset(state, rows, columns);
  // The terminal starts with whatever the user left on it.
  if (caps & 8) forget(w, in);

  for (int step = 0; step < MAX_STEPS && in.more(); ++step) {
    switch (in.below(8)) {
      case 0: set_run(w, in, true); break;
      case 1: set_run(w, in, false); break;
      case 2: scroll(w, in); break;
      case 3: insert_or_delete(w, in); break;
      case 4: w.frame.window_rows = in.below(rows + 1); break;
      case 5: forget(w, in); break;
      case 6:
        // One past the edges: a cursor outside the screen is hidden.
        w.frame.cursor_row = in.below(rows + 2) - 1;
        w.frame.cursor_col = in.below(columns + 2) - 1;
        break;
      case 7: render(w, in.next() & 1); break;
    }
  }
  render(w, false);
  return 0;
}
