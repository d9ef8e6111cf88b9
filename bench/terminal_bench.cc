// The terminal host's flush: the renderer turning a changed screen into
// the bytes for the terminal. Time per flush, and bytes per flush as a
// counter, for a full-screen change (as PgDn makes) and for the updates
// that follow single keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/screen_renderer.h"

namespace {

constexpr int ROWS = 25;
constexpr int COLUMNS = 80;

struct Size {
  int rows;
  int columns;
};
constexpr Size SIZES[] = {{25, 80}, {60, 200}, {255, 255}};

const char* const WORDS[] = {"the",   "quick",  "brown",  "fox",    "jumps", "over",   "lazy",
                             "dog",   "window", "garden", "letter", "river", "silver", "engine"};

// An editor's screen: text lines from `first_line` on, an inverse status
// row and the key bar.
std::vector<uint8_t> editor_screen(int first_line, Size size = {ROWS, COLUMNS}) {
  int rows = size.rows;
  int columns = size.columns;
  std::vector<uint8_t> cells(static_cast<size_t>(2 * rows * columns));
  for (int i = 0; i < rows * columns; ++i) {
    cells[2 * i] = ' ';
    cells[2 * i + 1] = 0x07;
  }
  auto put = [&](int row, const std::string& text, uint8_t attr) {
    for (int c = 0; c < columns && c < static_cast<int>(text.size()); ++c) {
      cells[2 * (row * columns + c)] = static_cast<uint8_t>(text[static_cast<size_t>(c)]);
      cells[2 * (row * columns + c) + 1] = attr;
    }
  };
  for (int r = 0; r < rows - 2; ++r) {
    int line = first_line + r;
    char number[16];
    std::snprintf(number, sizeof number, "L%d", line);
    std::string s = number;
    unsigned x = static_cast<unsigned>(line) * 2654435761u;
    int length = 20 + static_cast<int>(x % static_cast<unsigned>(columns * 11 / 16));
    while (static_cast<int>(s.size()) < length) {
      x = x * 1103515245u + 12345u;
      s += ' ';
      s += WORDS[(x >> 16) % 14];
    }
    put(r, s.substr(0, static_cast<size_t>(length)), 0x07);
  }
  put(rows - 2, std::string(static_cast<size_t>(columns), ' '), 0x70);
  put(rows - 2, " Buffer: big.txt", 0x70);
  put(rows - 1, "1Help  2Spawn 3Buffer 4Include 5Rename 6Show 7Write 8Backup 9Quit 10Exit", 0x07);
  return cells;
}

Frame frame_of(const std::vector<uint8_t>& cells, int cursor_row, int cursor_col, Size size = {ROWS, COLUMNS}) {
  Frame f;
  f.cells = cells.data();
  f.rows = size.rows;
  f.columns = size.columns;
  f.window_rows = size.rows - 2;
  f.cursor_row = cursor_row;
  f.cursor_col = cursor_col;
  return f;
}

// Flushes the frames in turn, round and round; reports bytes per flush.
// With `repaint`, what the terminal shows is forgotten before each flush
// (as after a resize or a return from a shell).
void flush_in_turn(benchmark::State& state, const std::vector<std::vector<uint8_t>>& screens,
                   bool synchronized, int cursor_row, Size size = {ROWS, COLUMNS}, bool repaint = false) {
  auto renderer = std::make_unique<RendererState>();
  TerminalCaps caps;
  caps.synchronized_output = synchronized;
  static uint8_t buffer[1 << 16];
  ByteSink sink{buffer, sizeof buffer, 0, 0, nullptr, nullptr};
  renderer_reset(*renderer, size.rows, size.columns);
  render_update(*renderer, frame_of(screens.back(), cursor_row, 0, size), caps, sink);
  size_t bytes = 0;
  size_t flushes = 0;
  for (auto _ : state) {
    sink.length = 0;
    if (repaint) renderer_reset(*renderer, size.rows, size.columns);
    bytes += render_update(*renderer, frame_of(screens[flushes % screens.size()], cursor_row, 0, size), caps, sink);
    benchmark::DoNotOptimize(buffer);
    ++flushes;
  }
  state.counters["bytes_per_flush"] = static_cast<double>(bytes) / static_cast<double>(flushes ? flushes : 1);
}

// Every row different, as after PgDn.
void BM_FlushFullScreenChange(benchmark::State& state) {
  flush_in_turn(state, {editor_screen(1), editor_screen(24)}, state.range(0) != 0, 0);
}
BENCHMARK(BM_FlushFullScreenChange)->Arg(0)->Arg(1)->ArgName("synchronized");

// The window scrolled by one line, as after Down on its last row.
void BM_FlushOneLineScroll(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> screens;
  for (int i = 0; i < 64; ++i) screens.push_back(editor_screen(1 + i));
  flush_in_turn(state, screens, false, ROWS - 3);
}
BENCHMARK(BM_FlushOneLineScroll);

// One character typed into the middle of a line, and taken out again.
void BM_FlushTypedCharacter(benchmark::State& state) {
  std::vector<uint8_t> before = editor_screen(1);
  std::vector<uint8_t> after = before;
  int row = 5;
  int col = 10;
  for (int c = COLUMNS - 1; c > col; --c) after[2 * (row * COLUMNS + c)] = after[2 * (row * COLUMNS + c - 1)];
  after[2 * (row * COLUMNS + col)] = 'x';
  flush_in_turn(state, {after, before}, false, row);
}
BENCHMARK(BM_FlushTypedCharacter);

// The renderer alone at the sizes a terminal may have, the argument an
// index into SIZES: the updates of single keys and of whole screens.
Size size_arg(const benchmark::State& state) { return SIZES[state.range(0)]; }

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("size");
  for (int i = 0; i < 3; ++i) b->Arg(i);
}

// The same frame again: nothing to send.
void BM_RenderUnchanged(benchmark::State& state) {
  Size size = size_arg(state);
  flush_in_turn(state, {editor_screen(1, size)}, false, 3, size);
}
BENCHMARK(BM_RenderUnchanged)->Apply(sizes);

// One cell of the middle row changes, and back.
void BM_RenderOneCell(benchmark::State& state) {
  Size size = size_arg(state);
  std::vector<uint8_t> before = editor_screen(1, size);
  std::vector<uint8_t> after = before;
  after[static_cast<size_t>(2 * (size.rows / 2 * size.columns + 3))] = '#';
  flush_in_turn(state, {after, before}, false, size.rows / 2, size);
}
BENCHMARK(BM_RenderOneCell)->Apply(sizes);

// The window scrolled up by one line, again and again.
void BM_RenderOneLineScroll(benchmark::State& state) {
  Size size = size_arg(state);
  std::vector<std::vector<uint8_t>> screens;
  for (int i = 0; i < 64; ++i) screens.push_back(editor_screen(1 + i, size));
  flush_in_turn(state, screens, false, size.rows - 3, size);
}
BENCHMARK(BM_RenderOneLineScroll)->Apply(sizes);

// The window moved by a page: all but a few of its rows are new.
void BM_RenderPage(benchmark::State& state) {
  Size size = size_arg(state);
  int page = size.rows - 8;
  std::vector<std::vector<uint8_t>> screens;
  for (int i = 0; i < 16; ++i) screens.push_back(editor_screen(1 + i * page, size));
  flush_in_turn(state, screens, false, 0, size);
}
BENCHMARK(BM_RenderPage)->Apply(sizes);

// Everything drawn over a terminal whose content is unknown.
void BM_RenderFullRepaint(benchmark::State& state) {
  Size size = size_arg(state);
  flush_in_turn(state, {editor_screen(1, size)}, true, 0, size, true);
}
BENCHMARK(BM_RenderFullRepaint)->Apply(sizes);

}  // namespace
