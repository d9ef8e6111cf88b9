// A long stream of random keys (moving, typing, deleting, undeleting,
// selecting, cutting and pasting) on texts from empty to nearly full, with
// the text-model invariants and the screen checked after every key.
//
// The seed is fixed; KOVRA_RANDOM_SEED=n runs another stream, and a
// failure names the seed and the keys that led to it.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/main_loop.h"
#include "platform/bios.h"
#include "screen/display.h"
#include "screen/invariants.h"
#include "screen/window.h"
#include "tests/harness/harness.h"
#include "text/text_buffer.h"

namespace {

constexpr uint32_t DEFAULT_SEED = 20261221;

uint32_t seed_from_environment() {
  const char* text = std::getenv("KOVRA_RANDOM_SEED");
  if (!text || !*text) return DEFAULT_SEED;
  return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

// ---- Texts ----

// How lines end. In a mixed text, deleting what stands between a lone CR
// and a lone LF makes them one CR LF, with the cursor next to it.
enum class LineEnds { PC, MAC, UNIX, MIXED };  // CR LF; CR alone; LF alone (an ordinary byte); any of them

std::string random_text(std::mt19937& random, size_t size, LineEnds ends) {
  static const char* const words[] = {"the", "a", "quick", "fox", "x=1,", "y;", "tab:", "jumps", "over",
                                      "lazy", "dog", "0123456789", "abcdefghijklmnopqrstuvwxyz"};
  static const char odd[] = {0x1A, 0x01, 0x1B, 0x7F, '\x82', '\xDB', '\xFF', 0x00};
  static const char* const line_ends[] = {"\r\n", "\r", "\n"};
  std::string text;
  while (text.size() < size) {
    int shape = static_cast<int>(random() % 20);
    if (shape == 0) {
      text.append(300 + random() % 200, 'L');  // longer than a screen and than an undelete store
    } else if (shape != 1) {                   // shape 1: an empty line
      int count = static_cast<int>(random() % 14);
      for (int i = 0; i < count; ++i) {
        text += words[random() % std::size(words)];
        text += random() % 6 == 0 ? '\t' : ' ';
      }
    }
    if (random() % 8 == 0) text += odd[random() % sizeof odd];
    size_t kind = ends == LineEnds::MIXED ? random() % 3 : static_cast<size_t>(ends);
    text += line_ends[kind];
  }
  text.resize(size);
  return text;
}

// ---- Keys ----

struct KeyChoice {
  const char* name;  // as a script names it
  int weight;
};

// Keys of the movement, typing, delete and select tables; the function
// keys are those of set 0, which the generator keeps in force.
const KeyChoice movement_keys[] = {
    {"<Home>", 3},   {"<End>", 3},     {"<Up>", 8},      {"<Down>", 8},     {"<Left>", 8},
    {"<Right>", 8},  {"<PgUp>", 2},    {"<PgDn>", 2},    {"<C-Left>", 3},   {"<C-Right>", 3},
    {"<C-End>", 2},  {"<C-Home>", 2},  {"<C-PgUp>", 1},  {"<C-PgDn>", 1},   {"<M-1>", 1},
    {"<M-2>", 1},    {"<C-Up>", 1},    {"<C-Down>", 1},
};
const KeyChoice editing_keys[] = {
    {"a", 10},      {"Z", 3},        {" ", 8},         {"<Tab>", 3},      {",", 2},
    {"<Enter>", 5}, {"<C-m>", 1},    {"<C-j>", 1},     {"<Esc>", 1},      {"<C-a>", 1},
    {"\xE9", 1},    {"\xFF", 1},     {"<BS>", 6},      {"<C-BS>", 1},     {"<C-h>", 1},
    {"<Del>", 6},   {"<Ins>", 1},    {"<F1>", 3},      {"<F2>", 2},       {"<F3>", 2},
    {"<F5>", 2},    {"<F6>", 2},     {"<F7>", 2},      {"<F8>", 2},       {"<F9>", 2},
    {"<F10>", 2},   {"<Paste:pasted\nlines\r\nhere\r>", 1},
};
const KeyChoice idle_keys[] = {
    {"<S-F1>", 1}, {"<C-F5>", 1}, {"<M-x>", 1}, {"<0x0000>", 1}, {"<0x8500>", 1},
};

const char* pick(std::mt19937& random, const KeyChoice* choices, size_t count) {
  int total = 0;
  for (size_t i = 0; i < count; ++i) total += choices[i].weight;
  int r = static_cast<int>(random() % static_cast<uint32_t>(total));
  for (size_t i = 0; i < count; ++i) {
    if ((r -= choices[i].weight) < 0) return choices[i].name;
  }
  return choices[0].name;
}

// A script that starts by stepping to set 0 and, whenever it steps away
// (Alt, Alt-Fn), steps on round to set 0 before the next function key.
std::vector<std::string> random_keys(std::mt19937& random, int count, bool hook, bool resizes) {
  std::vector<std::string> keys = {"<M-F1>"};
  while (static_cast<int>(keys.size()) < count) {
    int kind = static_cast<int>(random() % 100);
    if (resizes && random() % 40 == 0) {
      keys.emplace_back("<Resize>");
    } else if (kind < 2) {
      std::string step = hook && random() % 2 ? "<Alt>" : "<M-F" + std::to_string(1 + random() % 10) + ">";
      keys.push_back(step);
      if (random() % 2) keys.push_back("<F1>");  // Select is F1 in set 1 as well
      keys.push_back(step);
      keys.push_back(step);
    } else if (kind < 40) {
      std::string key = pick(random, movement_keys, std::size(movement_keys));
      // Without the hook these are dropped unread, which would put the
      // failure report's key list out of step.
      if (!hook && (key == "<C-Up>" || key == "<C-Down>")) continue;
      keys.push_back(key);
    } else if (kind < 97) {
      std::string key = pick(random, editing_keys, std::size(editing_keys));
      keys.push_back(key);
    } else {
      keys.emplace_back(pick(random, idle_keys, std::size(idle_keys)));
    }
  }
  return keys;
}

// ---- Invariants: the editor's own check, with the numbers behind a failure ----

std::string state_problem() {
  Result r = check_invariants();
  if (r.ok) return {};
  std::ostringstream problem;
  problem << r.message << "; row " << int(cursor_row()) << ", column " << int(cursor_col());
  return problem.str();
}

// The window as shown, then as a fresh draw shows it. A window redraw the
// loop has put off (keys waiting) is served first: only then must they match.

std::string screen_problem() {
  if (window_draw.redraw_request & REDRAW_WINDOW) {
    draw_window();
    window_draw.redraw_request = 0;
    return {};
  }
  size_t columns = bios_screen_columns();
  size_t rows = static_cast<size_t>(display.last_text_row) + 1;
  std::vector<uint8_t> shown(bios_video_memory(), bios_video_memory() + rows * columns * 2);
  draw_window();
  const uint8_t* fresh = bios_video_memory();
  for (size_t row = 0; row < rows; ++row) {
    bool attributes_count = true;
    for (size_t col = 0; col < columns; ++col) {
      size_t i = (row * columns + col) * 2;
      if (shown[i] == fresh[i] && (shown[i + 1] == fresh[i + 1] || !attributes_count)) continue;
      // Characters, then the attributes as '.' normal, '#' inverse, '?' other.
      auto row_text = [&](const uint8_t* cells) {
        std::string text, marks;
        for (size_t c = 0; c < columns; ++c) {
          text += static_cast<char>(cells[(row * columns + c) * 2]);
          uint8_t a = cells[(row * columns + c) * 2 + 1];
          marks += a == display.normal_attr ? '.' : a == display.inverse_attr ? '#' : '?';
        }
        return text + "|\n         |" + marks;
      };
      std::ostringstream problem;
      problem << "window differs from a fresh draw at row " << row << " column " << col << "\n  shown: |"
              << row_text(shown.data()) << "|\n  fresh: |" << row_text(fresh) << "|";
      return problem.str();
    }
  }
  return {};
}

struct Stream {
  const char* label;
  size_t text_size;
  LineEnds ends;
  int rows, columns;
  bool hook;
  bool type_ahead;
  int keys;
  bool resizes = false;  // the terminal changes size now and then, down to 1 x 1
};

void run_stream(const Stream& s, uint32_t seed) {
  std::mt19937 random(seed ^ static_cast<uint32_t>(s.text_size * 2654435761u) ^ static_cast<uint32_t>(s.columns));
  std::vector<std::string> keys = random_keys(random, s.keys, s.hook, s.resizes);
  std::string script;
  for (const std::string& k : keys) script += k;

  RunSpec spec;
  spec.args = {"random.txt"};
  if (s.text_size > 0) spec.files = {{"random.txt", random_text(random, s.text_size, s.ends)}};
  spec.keys = script;
  spec.rows = s.rows;
  spec.columns = s.columns;
  spec.any_size = !s.resizes;
  if (s.resizes) {
    static const std::pair<int, int> sizes[] = {{1, 1},   {2, 40},  {24, 80}, {10, 3},  {50, 132},
                                                {25, 80}, {3, 200}, {255, 255}, {23, 80}, {40, 79}};
    for (int i = 0; i < s.keys; ++i) spec.resize_to.push_back(sizes[random() % std::size(sizes)]);
    // Keys typed while the screen is too small wait for it to grow: it
    // ends large, so that every key is read.
    size_t resizes = 0;
    for (const std::string& k : keys) resizes += k == "<Resize>";
    spec.resize_to.resize(std::min(resizes, spec.resize_to.size()));
    spec.resize_to.push_back({25, 80});
    spec.keys += "<Resize>";
  }
  spec.keyboard_hook = s.hook;
  spec.type_ahead = s.type_ahead;

  int reads = 0;
  std::string failure;
  auto describe = [&](const std::string& problem, int taken) {
    std::ostringstream report;
    report << problem << "\n  after " << taken << " keys; window_top " << edit.window_top << ", cursor "
           << edit.cursor_offset << ", text_end " << edit.text_end << ", scroll " << int(edit.scroll_columns)
           << "\n  last keys:";
    for (int i = std::max(0, taken - 12); i < taken && i < static_cast<int>(keys.size()); ++i) {
      report << ' ' << keys[static_cast<size_t>(i)];
    }
    return report.str();
  };
  spec.at_key_read = [&] {
    ++reads;
    if (!failure.empty()) return;
    std::string problem = state_problem();
    if (problem.empty()) problem = screen_problem();
    if (!problem.empty()) failure = describe(problem, reads - 1);
  };
  // The main loop's own check stops the process: the stream is told first.
  spec.at_abort = [&](const char*) {
    std::fprintf(stderr, "%s, seed %u: %s\n", s.label, seed, describe(state_problem(), reads).c_str());
  };
  RunResult r = run_editor(spec);
  EXPECT_EQ(failure, "") << s.label << ", seed " << seed;
  EXPECT_FALSE(r.ended) << s.label << ": the stream ended the editor";
  EXPECT_EQ(r.keys_left, 0) << s.label;
  EXPECT_GT(reads, 0) << s.label;
}

const Stream streams[] = {
    {"empty text, 80 columns", 0, LineEnds::PC, 25, 80, true, true, 2500},
    {"small text, 80 columns", 600, LineEnds::PC, 25, 80, true, false, 2500},
    {"medium text, 80 columns", 12000, LineEnds::PC, 25, 80, true, true, 2500},
    {"nearly full text, 80 columns", 65533, LineEnds::PC, 25, 80, true, true, 2500},
    {"lone CRs, 80 columns", 5000, LineEnds::MAC, 25, 80, true, false, 1500},
    {"lone LFs, 80 columns", 3000, LineEnds::UNIX, 25, 80, true, true, 1500},
    {"mixed line ends, 80 columns", 4000, LineEnds::MIXED, 25, 80, true, false, 2500},
    {"mixed line ends, narrow", 2000, LineEnds::MIXED, 12, 30, false, true, 2500},
    {"empty text, narrow", 0, LineEnds::PC, 12, 30, false, false, 2000},
    {"medium text, narrow", 8000, LineEnds::PC, 12, 30, false, true, 2000},
    {"nearly full text, narrow", 65400, LineEnds::PC, 12, 30, false, false, 2000},
    {"medium text, resized", 9000, LineEnds::PC, 25, 80, true, true, 1500, true},
    {"nearly full text, resized", 65000, LineEnds::PC, 25, 80, false, false, 1500, true},
};

void PrintTo(const Stream& s, std::ostream* out) { *out << s.label; }

class RandomKeys : public ::testing::TestWithParam<Stream> {};

TEST_P(RandomKeys, InvariantsAndScreenHoldAfterEveryKey) { run_stream(GetParam(), seed_from_environment()); }

std::string stream_name(const ::testing::TestParamInfo<Stream>& info) {
  std::string name;
  for (const char* c = info.param.label; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Streams, RandomKeys, ::testing::ValuesIn(streams), stream_name);

// Any size is survived, down to a single cell: the sanitizer build catches
// a write outside the screen.
TEST(RandomKeysOnTinyScreens, EverySizeIsSurvived) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 80}, {2, 2}, {3, 1}, {3, 10}, {4, 8}, {24, 1}, {255, 255}};
  for (auto [rows, columns] : sizes) {
    Stream s{"tiny", 3000, LineEnds::PC, rows, columns, true, true, 400};
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
    run_stream(s, seed_from_environment());
  }
}

}  // namespace
