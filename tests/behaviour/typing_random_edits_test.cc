// Long random streams of editing keys. Before every key the editor reads,
// the state must keep the text model's invariants and the window must be
// what a full redraw shows, so no command may forget a redraw it needs.
// The seed is fixed; KOVRA_SEED gives another by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/virtual/virtual_host.h"
#include "screen/display.h"
#include "screen/invariants.h"
#include "screen/window.h"
#include "tests/harness/harness.h"
#include "text/text_buffer.h"

namespace {

constexpr int STREAMS = 100;
constexpr int KEYS_PER_STREAM = 250;

const std::vector<std::string> KEYS = {
    "a", "b", "x", " ", " ", "<Tab>", "<Enter>", "<Enter>", "<BS>", "<BS>", "<Del>", "<Del>", "<Ins>",
    "<Left>", "<Right>", "<Up>", "<Down>", "<Home>", "<End>", "<PgUp>", "<PgDn>", "<C-Left>", "<C-Right>",
    "<C-PgUp>", "<C-PgDn>", "<C-End>", "<C-Home>", "<F1>", "<F2>", "<F3>", "<F5>", "<F6>", "<F7>", "<F8>",
    "<F9>", "<F10>", "<Paste:pasted\nlines\r\n>", "<Paste:one>"};

unsigned seed() {
  const char* given = std::getenv("KOVRA_SEED");
  return given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 20261221u;
}

std::string start_text(std::mt19937& random, int kind) {
  std::string s;
  switch (kind) {
    case 0:
      break;  // empty
    case 1:  // short lines, some with tabs, lone CRs and a stray LF
      for (int i = 0; i < 40; ++i) s += "w" + std::to_string(i) + (i % 5 ? " ab\tc" : "\r") + "\r\n";
      s += "x\ny";
      break;
    case 2:  // lines longer than the screen
      for (int i = 0; i < 12; ++i) s += std::string(60 + random() % 300, 'q') + " z\r\n";
      break;
    default:  // close to full, so insertions meet the limit
      while (s.size() < 65400) s += "full text line " + std::to_string(s.size()) + "\r\n";
      s.resize(65400);
      break;
  }
  return s;
}

// What is wrong with the state the editor waits in, or "".
std::string check_state() {
  const Result rules = check_invariants();
  if (!rules.ok) return rules.message;
  std::vector<uint8_t> before = virtual_host_cells();
  draw_window();
  std::vector<uint8_t> after = virtual_host_cells();
  int last_row = display.last_text_row;
  const int columns = display.screen_columns;
  for (int row = 0; row <= last_row; ++row) {
    const uint8_t* shown = before.data() + static_cast<size_t>(row) * columns * 2;
    const uint8_t* fresh = after.data() + static_cast<size_t>(row) * columns * 2;
    if (!std::equal(shown, shown + columns * 2, fresh)) {
      return "window row " + std::to_string(row) + " differs from a full redraw";
    }
  }
  return "";
}

TEST(RandomEdits, EveryKeyLeavesAConsistentStateAndWindow) {
  const unsigned base = seed();
  for (int stream = 0; stream < STREAMS; ++stream) {
    std::mt19937 random(base + stream);
    std::vector<std::string> script = {"<M-F1>"};  // the editing key set
    for (int k = 0; k < KEYS_PER_STREAM; ++k) script.push_back(KEYS[random() % KEYS.size()]);
    std::string keys;
    for (const std::string& key : script) keys += key;

    RunSpec spec;
    spec.files = {{"t.txt", start_text(random, stream % 4)}};
    spec.args = {stream % 2 ? "/W20" : "/W80", "t.txt"};
    spec.keys = keys;
    spec.type_ahead = false;  // every pass serves its redraws
    int reads = 0;
    std::string fault;
    spec.at_key_read = [&] {
      // The first read comes before the first key; the key that led here
      // is the one before this read.
      if (fault.empty()) {
        std::string wrong = check_state();
        if (!wrong.empty()) {
          fault = wrong + " after key " + std::to_string(reads) + " (" +
                  (reads > 0 ? script[reads - 1] : std::string("start")) + ")";
        }
      }
      ++reads;
    };
    RunResult result = run_editor(spec);
    EXPECT_EQ(fault, "") << "seed " << base + stream;
    EXPECT_FALSE(result.ended) << "seed " << base + stream;
  }
}

}  // namespace
