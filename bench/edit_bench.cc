// What an edit costs on the whole per-key path of the real main loop on
// the virtual host: dispatch, the change to the text, and the redraw that
// follows before the next key is read. Start-up is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the editor once and gives the moments at which it asked for a key:
// before each key of the script, and once more when the keys ran out.
std::vector<Clock::time_point> key_reads(RunSpec spec) {
  std::vector<Clock::time_point> reads;
  reads.reserve(4096);
  spec.at_key_read = [&reads] { reads.push_back(Clock::now()); };
  run_editor(spec);
  return reads;
}

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Characters typed at the start of a text of about 64 KB: each one moves
// the whole text up by a byte and redraws the cursor's line.
void BM_TypeCharacterInto64KText(benchmark::State& state) {
  const int keys = 500;
  RunSpec spec;
  spec.files = {{"t.txt", filler(65533 - keys)}};
  spec.args = {"t.txt"};
  spec.keys = std::string(keys, 'a');
  spec.type_ahead = false;  // every key finds the screen up to date
  for (auto _ : state) {
    std::vector<Clock::time_point> reads = key_reads(spec);
    if (reads.size() < 2) {
      state.SkipWithError("the run read no keys");
      break;
    }
    state.SetIterationTime(seconds(reads.front(), reads.back()));
  }
  // Time per typed character.
  state.counters["per_key"] =
      benchmark::Counter(keys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeCharacterInto64KText)->UseManualTime()->Unit(benchmark::kMicrosecond);

// "Paste" of 31,995 bytes (395 lines cut from the top) into the 33,000
// bytes left, with the whole window drawn afterwards.
void BM_Paste32K(benchmark::State& state) {
  const int lines = 395;
  RunSpec spec;
  spec.files = {{"t.txt", filler(lines * 81 + 33000)}};
  spec.args = {"t.txt"};
  // Alt-F1 to the editing set, Select, Down to the end of the block, Cut, Paste.
  spec.keys = "<M-F1><F1>" + repeat("<Down>", lines) + "<F2><F3>";
  // Cut and Paste at the same place give the text back: check it once.
  RunSpec check = spec;
  check.keys += "<M-F1><M-F1><F10>";
  if (run_editor(check).file("t.txt") != spec.files[0].second) {
    state.SkipWithError("Cut and Paste did not give the text back");
    return;
  }
  for (auto _ : state) {
    std::vector<Clock::time_point> reads = key_reads(spec);
    if (reads.size() < 2) {
      state.SkipWithError("the run read no keys");
      break;
    }
    state.SetIterationTime(seconds(reads[reads.size() - 2], reads.back()));
  }
  state.SetBytesProcessed(state.iterations() * lines * 81);
}
// Each iteration is a whole run of some 400 keys, of which one is timed.
BENCHMARK(BM_Paste32K)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
