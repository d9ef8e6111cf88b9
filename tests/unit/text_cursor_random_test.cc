// Long random runs of the cursor commands over random texts, checking
// after every command what each of them must keep true. The seeds are
// fixed; KOVRA_SEED=n runs one seed of your choice instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "input/main_loop.h"
#include "screen/display.h"
#include "screen/window.h"
#include "text/text_buffer.h"

namespace {

// Pairs a cursor command with the name that failure messages print, so a random pick from the
// table can both run it and report it. Commands take no arguments and act on the global state,
// which check_invariants() inspects after each step.
struct NamedCommand {
  const char* name;
  Command run;
};

const NamedCommand kCommands[] = {
    {"Home", cursor_home},          {"Up", cursor_up},
    {"PgUp", page_up},              {"Left", cursor_left},
    {"Right", cursor_right},        {"End", cursor_end},
    {"Down", cursor_down},          {"PgDn", page_down},
    {"Ctrl-Left", word_left},       {"Ctrl-Right", word_right},
    {"Ctrl-End", shift_text_left},  {"Ctrl-PgDn", end_of_file},
    {"Ctrl-Home", shift_text_right}, {"top of window", top_of_window},
    {"bottom of window", bottom_of_window}, {"Ctrl-PgUp", top_of_file},
};

// Short words, separators, TABs, all three kinds of line break, and now
// and then a line far wider than the screen.
std::string random_text(std::mt19937& rng, size_t length) {
  std::string s;
  std::uniform_int_distribution<int> pick(0, 99);
  while (s.size() < length) {
    const int k = pick(rng);
    if (k < 50) {
      s += static_cast<char>('a' + k % 26);
    } else if (k < 60) {
      s += ' ';
    } else if (k < 65) {
      s += '\t';
    } else if (k < 68) {
      s += ",;:="[k % 4];
    } else if (k < 82) {
      s += "\r\n";
    } else if (k < 85) {
      s += '\r';
    } else if (k < 87) {
      s += '\n';
    } else if (k < 88) {
      s += std::string(300, 'w');
    } else {
      s += static_cast<char>('A' + k % 26);
    }
  }
  // The 300-character run and CR LF can overshoot the length. The cut may split a CR LF, leaving a
  // lone CR at the end, which is a valid break too.
  s.resize(length);
  return s;
}

// A failed ASSERT leaves just this function, so callers have to test HasFatalFailure() to stop
// their own loop.
void check_invariants(const std::vector<uint8_t>& block, const char* after) {
  SCOPED_TRACE(after);
  const Offset cursor = edit.cursor_offset;
  ASSERT_LE(cursor, edit.text_end);
  ASSERT_LE(edit.window_top, cursor);
  ASSERT_EQ(line_start(edit.window_top), edit.window_top) << "window_top is a line start";
  if (cursor > 0 && cursor < edit.text_end) {
    ASSERT_FALSE(block[cursor - 1] == CR && block[cursor] == LF) << "cursor between CR and LF";
  }
  int breaks = 0;
  // The row must equal the CRs between window_top and the cursor, whether or not an LF follows
  // them. In "a\r\nb\rc" with the window at 0, a cursor on c at offset 5 has passed two, so its
  // row is 2.
  for (Offset p = edit.window_top; p < cursor; ++p) {
    if (block[p] == CR) ++breaks;
  }
  ASSERT_EQ(cursor_row(), breaks);
  ASSERT_LE(cursor_row(), display.last_text_row);
  // Taken before cursor_column() runs, because that call stores its result; read afterwards, a
  // stale column would already be overwritten and go unnoticed.
  const ScreenPos stored = edit.cursor_pos;
  ASSERT_EQ(pos_col(stored), cursor_column()) << "the stored column is the cursor's";
  ASSERT_EQ(edit.cursor_pos, stored);
  ASSERT_EQ(edit.scroll_columns % SCROLL_STEP, 0);
  ASSERT_LE(edit.scroll_columns, MAX_SCROLL);
}

void random_run(uint32_t seed, uint8_t last_text_row, uint16_t columns, size_t length, int steps) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  // One generator makes the text and then picks the commands, so the seed fixes the whole run and
  // a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint8_t> block(TEXT_BLOCK_SIZE, 0);
  const std::string t = random_text(rng, length);
  std::copy(t.begin(), t.end(), block.begin());
  // Copies the whole block, so a write above text_end is caught as well as one inside the text.
  const std::vector<uint8_t> before = block;

  // The commands work on globals, so state left by an earlier run would make the result depend on
  // test order.
  edit = EditState{};
  display = DisplayState{};
  key_dispatch = KeyDispatch{};
  window_draw = WindowDrawState{};
  display.last_text_row = last_text_row;
  display.screen_columns = columns;
  edit.text_block = block.data();
  edit.text_end = static_cast<Offset>(t.size());

  std::uniform_int_distribution<size_t> pick(0, std::size(kCommands) - 1);
  for (int i = 0; i < steps; ++i) {
    const NamedCommand& c = kCommands[pick(rng)];
    c.run();
    check_invariants(block, c.name);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << "at step " << i;
      break;
    }
  }
  EXPECT_TRUE(block == before) << "a cursor command changed the text";
  // The block is local to this run, so the global pointer must not outlive it.
  edit.text_block = nullptr;
}

uint32_t seed_from_environment() {
  const char* s = std::getenv("KOVRA_SEED");
  // An unset variable, or one that does not begin with a number, gives 0, which the caller takes
  // as no choice; seed 0 therefore cannot be selected.
  return s != nullptr ? static_cast<uint32_t>(std::strtoul(s, nullptr, 10)) : 0;
}

TEST(CursorRandom, InvariantsHoldAfterEveryCommand) {
  if (const uint32_t seed = seed_from_environment(); seed != 0) {
    random_run(seed, 22, 80, 4000, 20000);
    return;
  }
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // Text lengths grow with the seed, from 200 to 2,400 bytes.
    random_run(seed, 22, 80, 200 * seed, 3000);
  }
}

TEST(CursorRandom, OtherScreenSizes) {
  random_run(101, 10, 40, 3000, 3000);  // a small window
  random_run(102, 48, 132, 6000, 3000);
  random_run(103, 5, 80, 1000, 2000);   // a page of no lines
}

TEST(CursorRandom, ANearlyFullText) { random_run(201, 22, 80, MAX_TEXT, 1500); }

TEST(CursorRandom, TextsOfOneKind) {
  // Extremes that mixed texts hardly reach: no text, 5,000 empty lines, one line of LFs, one whose
  // TABs run to column 24,000, and one long plain line.
  for (const std::string& t : {std::string(), std::string(5000, '\r'), std::string(5000, '\n'),
                               std::string(3000, '\t'), std::string(4000, 'x')}) {
    std::vector<uint8_t> block(TEXT_BLOCK_SIZE, 0);
    std::copy(t.begin(), t.end(), block.begin());
    edit = EditState{};
    // The screen keeps its default size here, unlike in random_run().
    display = DisplayState{};
    edit.text_block = block.data();
    edit.text_end = static_cast<Offset>(t.size());
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> pick(0, std::size(kCommands) - 1);
    // Stops at the first broken rule, as later steps would start from a bad state.
    for (int i = 0; i < 1000 && !::testing::Test::HasFatalFailure(); ++i) {
      const NamedCommand& c = kCommands[pick(rng)];
      c.run();
      check_invariants(block, c.name);
    }
    edit.text_block = nullptr;
  }
}

}  // namespace
