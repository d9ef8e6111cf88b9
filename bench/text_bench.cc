// What the text primitives and the vertical moves cost: opening a one-byte
// gap at the start of a nearly full text, and Down and PgDn through a
// 64 KB text on the whole per-key path of the real main loop (dispatch,
// the move, the redraw of the scrolled window). Start-up is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "screen/display.h"
#include "tests/harness/harness.h"
#include "tests/harness/texts.h"
#include "text/text_buffer.h"

namespace {

using Clock = std::chrono::steady_clock;

// make_room(1) at offset 0 of a 65,534-byte text: one move of the whole text.
void BM_MakeRoomAtStartOfFullText(benchmark::State& state) {
  std::vector<uint8_t> block(TEXT_BLOCK_SIZE, 'x');
  edit = EditState{};
  edit.text_block = block.data();
  edit.cursor_offset = 0;
  for (auto _ : state) {
    edit.text_end = 65534;
    const bool ok = make_room(1);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  edit.text_block = nullptr;
  state.SetBytesProcessed(state.iterations() * 65534);
}
BENCHMARK(BM_MakeRoomAtStartOfFullText);

// A run of one key pressed many times, timed from the first key read to
// the last.
void time_per_key(benchmark::State& state, const std::string& key, int presses) {
  RunSpec setup;
  setup.files = {{"t.txt", filler(65533)}};
  setup.args = {"t.txt"};
  setup.keys = repeat(key, presses);
  setup.type_ahead = false;  // every key finds the window drawn
  std::vector<Clock::time_point> reads;
  reads.reserve(static_cast<size_t>(presses) + 2);
  setup.at_key_read = [&reads] { reads.push_back(Clock::now()); };
  for (auto _ : state) {
    reads.clear();
    run_editor(setup);
    if (reads.size() < 2) {
      state.SkipWithError("the run read no keys");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(reads.back() - reads.front()).count());
  }
  // The time of one key: the run's time shared out over its keys.
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * presses,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 809 lines: Down from the first to the last, the window scrolling one
// line per key once the cursor reaches the last row.
void BM_DownThrough64KText(benchmark::State& state) { time_per_key(state, "<Down>", 808); }
BENCHMARK(BM_DownThrough64KText)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PageDownThrough64KText(benchmark::State& state) { time_per_key(state, "<PgDn>", 47); }
BENCHMARK(BM_PageDownThrough64KText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
