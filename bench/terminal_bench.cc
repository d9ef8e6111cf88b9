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

const char* const WORDS[] = {"the",   "quick",  "brown",  "fox",    "jumps", "over",   "lazy",
                             "dog",   "window", "garden", "letter", "river", "silver", "engine"};

// An editor's screen: text lines from `first_line` on, an inverse status
// row and the key bar.
std::vector<uint8_t> editor_screen(int first_line) {
  std::vector<uint8_t> cells(2 * ROWS * COLUMNS);
  for (int i = 0; i < ROWS * COLUMNS; ++i) {
    cells[2 * i] = ' ';
    cells[2 * i + 1] = 0x07;
  }
  auto put = [&](int row, const std::string& text, uint8_t attr) {
    for (int c = 0; c < COLUMNS && c < static_cast<int>(text.size()); ++c) {
      cells[2 * (row * COLUMNS + c)] = static_cast<uint8_t>(text[static_cast<size_t>(c)]);
      cells[2 * (row * COLUMNS + c) + 1] = attr;
    }
  };
  for (int r = 0; r < ROWS - 2; ++r) {
    int line = first_line + r;
    char number[16];
    std::snprintf(number, sizeof number, "L%d", line);
    std::string s = number;
    unsigned x = static_cast<unsigned>(line) * 2654435761u;
    int length = 20 + static_cast<int>(x % 55);
    while (static_cast<int>(s.size()) < length) {
      x = x * 1103515245u + 12345u;
      s += ' ';
      s += WORDS[(x >> 16) % 14];
    }
    put(r, s.substr(0, static_cast<size_t>(length)), 0x07);
  }
  put(ROWS - 2, std::string(COLUMNS, ' '), 0x70);
  put(ROWS - 2, " Buffer: big.txt", 0x70);
  put(ROWS - 1, "1Help  2Spawn 3Buffer 4Include 5Rename 6Show 7Write 8Backup 9Quit 10Exit", 0x07);
  return cells;
}

Frame frame_of(const std::vector<uint8_t>& cells, int cursor_row, int cursor_col) {
  Frame f;
  f.cells = cells.data();
  f.rows = ROWS;
  f.columns = COLUMNS;
  f.window_rows = ROWS - 2;
  f.cursor_row = cursor_row;
  f.cursor_col = cursor_col;
  return f;
}

// Flushes the frames in turn, round and round; reports bytes per flush.
void flush_in_turn(benchmark::State& state, const std::vector<std::vector<uint8_t>>& screens,
                   bool synchronized, int cursor_row) {
  auto renderer = std::make_unique<RendererState>();
  TerminalCaps caps;
  caps.synchronized_output = synchronized;
  static uint8_t buffer[1 << 16];
  ByteSink sink{buffer, sizeof buffer, 0, 0, nullptr, nullptr};
  renderer_reset(*renderer, ROWS, COLUMNS);
  render_update(*renderer, frame_of(screens.back(), cursor_row, 0), caps, sink);
  size_t bytes = 0;
  size_t flushes = 0;
  for (auto _ : state) {
    sink.length = 0;
    bytes += render_update(*renderer, frame_of(screens[flushes % screens.size()], cursor_row, 0), caps, sink);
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

}  // namespace
