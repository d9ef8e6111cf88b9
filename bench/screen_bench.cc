// What drawing a whole window and taking a text's fingerprint cost: the two
// full passes the editor makes over a screen and over a whole text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "files/buffers.h"
#include "platform/virtual/virtual_host.h"
#include "screen/display.h"
#include "screen/output.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

// A full 80x25 screen of text lines (no line shorter than the window).
void BM_DrawWindowFullScreen(benchmark::State& state) {
  std::vector<uint8_t> block(TEXT_BLOCK_SIZE);
  std::string text;
  while (text.size() < 4000) text += std::string(78, 'a' + text.size() % 26) + "\r\n";
  std::copy(text.begin(), text.end(), block.begin());
  VirtualConfig config;
  virtual_host_begin(config);
  display = DisplayState{};
  output = OutputState{};
  edit = EditState{};
  if (!setup_display().ok) {
    state.SkipWithError("the display could not be set up");
    return;
  }
  edit.text_block = block.data();
  edit.text_end = static_cast<Offset>(text.size());
  for (auto _ : state) {
    draw_window();
    benchmark::ClobberMemory();
  }
  edit.text_block = nullptr;
}
BENCHMARK(BM_DrawWindowFullScreen);

void BM_TextFingerprint64K(benchmark::State& state) {
  std::vector<uint8_t> block(TEXT_BLOCK_SIZE);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 31 + 7);
  for (auto _ : state) {
    Fingerprint f = fingerprint_of(block.data(), 65535);
    benchmark::DoNotOptimize(f);
  }
  state.SetBytesProcessed(state.iterations() * 65535);
}
BENCHMARK(BM_TextFingerprint64K);

}  // namespace
