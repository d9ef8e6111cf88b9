// What the search costs on its own: a Find of a string that occurs only at
// the end of the text, against memmem over the same bytes, and Replace All
// of a 1-byte string occurring 10,000 times (either way), by 2 bytes (the text grows to
// the limit part way) and by nothing, on texts of 16, 32 and 65 KB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/find_replace.h"
#include "text/text_buffer.h"

namespace {

// size bytes of '.' with a 'q' every size / 10,000 bytes, ending in "needle".
std::vector<uint8_t> search_text_of(size_t size, bool with_hits) {
  std::vector<uint8_t> block(TEXT_BLOCK_SIZE, '.');
  if (with_hits) {
    const size_t step = size / 10000;
    for (size_t i = 0; i < 10000; ++i) block[i * step] = 'q';
  }
  std::memcpy(block.data() + size - 6, "needle", 6);
  return block;
}

void use_block(std::vector<uint8_t>& block, size_t size) {
  edit = EditState{};
  edit.text_block = block.data();
  edit.text_end = static_cast<Offset>(size);
}

void BM_FindAtTheEnd(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> block = search_text_of(size, false);
  use_block(block, size);
  for (auto _ : state) {
    const Found hit = search_forward("needle", 1);
    benchmark::DoNotOptimize(hit);
  }
  if (!search_forward("needle", 1).found) state.SkipWithError("not found");
  edit.text_block = nullptr;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_FindAtTheEnd)->Arg(16000)->Arg(32000)->Arg(65000);

void BM_MemmemAtTheEnd(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> block = search_text_of(size, false);
  for (auto _ : state) {
    const void* hit = memmem(block.data() + 1, size - 1, "needle", 6);
    benchmark::DoNotOptimize(hit);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_MemmemAtTheEnd)->Arg(16000)->Arg(32000)->Arg(65000);

// Replace All from the first occurrence (the last one, reverse); the text
// is laid out afresh before each pass.
void replace_all(benchmark::State& state, const char* new_string, bool reverse = false) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::vector<uint8_t> original = search_text_of(size, true);
  std::vector<uint8_t> block = original;
  uint16_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(block.data(), original.data(), size);
    use_block(block, size);
    if (reverse) edit.cursor_offset = static_cast<Offset>(size / 10000 * 9999);
    replace_state.replace_count = 0;
    state.ResumeTiming();
    const bool whole = reverse ? replace_rest_backward("q", new_string)
                               : replace_rest_forward("q", new_string);
    benchmark::DoNotOptimize(whole);
    count = replace_state.replace_count;
  }
  edit.text_block = nullptr;
  state.counters["replaced"] = count;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_ReplaceAllByTwoBytes(benchmark::State& state) { replace_all(state, "qq"); }
BENCHMARK(BM_ReplaceAllByTwoBytes)->Arg(16000)->Arg(32000)->Arg(65000);

void BM_ReplaceAllByNothing(benchmark::State& state) { replace_all(state, ""); }
BENCHMARK(BM_ReplaceAllByNothing)->Arg(16000)->Arg(32000)->Arg(65000);

void BM_ReplaceAllBackwardByTwoBytes(benchmark::State& state) { replace_all(state, "qq", true); }
BENCHMARK(BM_ReplaceAllBackwardByTwoBytes)->Arg(16000)->Arg(32000)->Arg(65000);

}  // namespace
