// "Fill" of one paragraph that is the whole text, on the real main loop
// with the window drawn afterwards: short lines joined and broken again at
// 72 columns, so every line of the text changes. Only the Fill key is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lines of three words: a paragraph of exactly `size` bytes.
std::string short_lines(size_t size) {
  const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur"};
  std::string s;
  for (size_t i = 0; s.size() < size; ++i) {
    s += words[i % 6];
    s += i % 3 == 2 ? "\r\n" : " ";
  }
  s.resize(size);
  if (s.back() == '\r') s.back() = 'x';
  return s;
}

void BM_FillWholeText(benchmark::State& state) {
  RunSpec spec;
  spec.files = {{"t.txt", short_lines(static_cast<size_t>(state.range(0)))}};
  spec.args = {"/W72", "t.txt"};
  spec.keys = "<M-F1><M-F1><F3>";
  std::vector<Clock::time_point> reads;
  reads.reserve(16);
  spec.at_key_read = [&reads] { reads.push_back(Clock::now()); };
  const RunResult first = run_editor(spec);
  if (first.row_text(23).find("too large") != std::string::npos) {
    state.SkipWithError("the filled text did not fit");
    return;
  }
  for (auto _ : state) {
    reads.clear();
    run_editor(spec);
    if (reads.size() < 2) {
      state.SkipWithError("the run read no keys");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(reads[reads.size() - 1] - reads[reads.size() - 2]).count());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillWholeText)->Arg(16384)->Arg(32768)->Arg(65000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
